// The patient record's pages on a real X server: clicks, triple clicks and
// keys are real events sent through the X test extension, so the focus
// moves, scrolls and selects as it does for a user. Skipped on the
// offscreen platform.
#include "PageControls.h"
#include "PatientPageFixture.h"

#include "app/patient/CDlgPatientEvents.h"
#include "app/patient/CDlgPatientTimeBlocks.h"
#include "app/shell/grids/CListBoxGrid.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "testing/RealInput.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <string>
#include <vector>

namespace {

using namespace patient_testing;
using beacon::testing::RealClick;
using E = CDlgPatientEvents;
using VELMETAPATIENTLib::IMetaPatient;
using VELMETAPATIENTLib::IPatientEvents;
using VELORVIADATALib::_E_EVENT;

class PatientPagesOnX : public PatientPageFixture {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        if (!beacon::testing::OnX()) GTEST_SKIP() << "needs an X server (QT_QPA_PLATFORM=xcb)";
        PatientPageFixture::SetUp();
    }
    // A stored patient recording the catalogue's first `count` events.
    std::uint32_t PatientWithEvents(std::size_t count)
    {
        platform::com::ComPtr<VELORVIADATALib::IEvents> events;
        EXPECT_EQ(systemData.As(events), S_OK);
        VELORVIADATALib::_S_EVENT* records = nullptr;
        std::int16_t n = 0;
        EXPECT_EQ(events->GetAllEvents(&records, &n), S_OK);
        std::vector<_E_EVENT> ids;
        for (std::int16_t i = 0; i < n; ++i) {
            if (records[i].eEvent != VELORVIADATALib::EVNT_NONE && ids.size() < count) ids.push_back(records[i].eEvent);
            SysFreeString(records[i].pszEventName);
        }
        CoTaskMemFree(records);
        return StoredPatient([&ids](IMetaPatient& patient) {
            platform::com::ComPtr<IPatientEvents> own;
            EXPECT_EQ(patient.QueryInterface(IPatientEvents::Iid, own.ReleaseAndGetVoidAddress()), S_OK);
            _E_EVENT none = VELORVIADATALib::EVNT_NONE;
            EXPECT_EQ(own->PutEvents(ids.empty() ? &none : ids.data(), std::int16_t(ids.size())), S_OK);
        });
    }
};

long Selected(const CListBoxGrid& list)
{
    std::vector<unsigned> rows;
    list.GetSelectedRows(rows);
    return rows.empty() ? 0 : long(rows.front());
}

QWidget* Viewport(CListBoxGrid& list) { return list.View().findChild<QWidget*>("qt_scrollarea_viewport"); }

// Real clicks on the down arrow of the list's own scroll bar, one a row,
// until its last row shows; false when the list has no bar or they do not
// bring it.
bool ArrowToLastRow(CListBoxGrid& list)
{
    QScrollBar* bar = static_cast<QAbstractScrollArea&>(list.View()).verticalScrollBar();
    if (!bar->isVisible() || bar->value() == bar->maximum()) return false;
    RealClick(bar, QPoint(bar->width() / 2, bar->height() - 4), bar->maximum() - bar->value());
    return bar->value() == bar->maximum();
}

struct ScrolledListCase {
    const char* name;
    std::size_t patientEvents;
    bool left; // the list scrolled and clicked
};

void PrintTo(const ScrolledListCase& c, std::ostream* out) { *out << c.name; }

class ClickAfterScrolling : public PatientPagesOnX, public ::testing::WithParamInterface<ScrolledListCase> {};

// The list without the focus is scrolled down by its arrow, then its last
// row is clicked: that row is the one chosen, shown where it was clicked.
TEST_P(ClickAfterScrolling, TheClickedRowIsTheOneChosen)
{
    const ScrolledListCase& c = GetParam();
    auto patient = Patient(PatientWithEvents(c.patientEvents));
    auto page = ShownPage<E>(patient.Get(), systemData.Get());
    page->resize(page->sizeHint());
    CListBoxGrid& clicked = c.left ? *page->AvailableList() : *page->PatientList();
    CListBoxGrid& other = c.left ? *page->PatientList() : *page->AvailableList();
    RealClick(Viewport(other), other.GetRowCount() > 0 ? Viewport(other)->mapFrom(&other, other.CellRect(1, 1).center())
                                                       : Viewport(other)->rect().center());
    ASSERT_TRUE(other.HasGridFocus());
    ASSERT_TRUE(ArrowToLastRow(clicked));
    const long last = clicked.GetRowCount();
    const long top = clicked.GetTopRow();
    ASSERT_GT(top, 1);
    RealClick(Viewport(clicked), Viewport(clicked)->mapFrom(&clicked, clicked.CellRect(last, 1).center()));
    EXPECT_TRUE(clicked.HasGridFocus());
    EXPECT_EQ(Selected(clicked), last);
    EXPECT_EQ(Selected(other), 0);
    EXPECT_EQ(clicked.GetTopRow(), top);
    EXPECT_TRUE(Enabled(*page, c.left ? E::IDC_ADD : E::IDC_REMOVE));
}

INSTANTIATE_TEST_SUITE_P(EitherList, ClickAfterScrolling,
                         ::testing::Values(ScrolledListCase{"PatientsFullList", E::kMaxEvents, false},
                                           ScrolledListCase{"AvailableList", 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StartClickCase {
    const char* name;
    bool focusedBefore; // the start already holds the focus
    int clicks;         // 1 a click, 3 a triple click
};

void PrintTo(const StartClickCase& c, std::ostream* out) { *out << c.name; }

class TypedStart : public PatientPagesOnX, public ::testing::WithParamInterface<StartClickCase> {};

// A click that brings the focus into a time block's start selects it as Tab
// does, and a triple click selects it anywhere: digits typed then replace
// the time, and the page reads them as one.
TEST_P(TypedStart, DigitsTypedAfterTheClickReplaceTheTime)
{
    const StartClickCase& c = GetParam();
    auto patient = Patient(StoredPatient([](IMetaPatient&) {}));
    auto page = ShownPage<CDlgPatientTimeBlocks>(patient.Get());
    constexpr int kLunch = 3;
    QWidget* edit = Site(*page, CDlgPatientTimeBlocks::kStartIds[kLunch])->ControlWidget();
    QWidget* other = Site(*page, CDlgPatientTimeBlocks::kStartIds[0])->ControlWidget();
    const std::string before = EditText(*page, CDlgPatientTimeBlocks::kStartIds[kLunch]);
    ASSERT_FALSE(before.empty());
    (c.focusedBefore ? edit : other)->setFocus(Qt::TabFocusReason);
    if (c.focusedBefore) beacon::testing::RealKeys({"End"});
    RealClick(edit, QPoint(12, edit->height() / 2), c.clicks);
    beacon::testing::RealType("1000");
    EXPECT_EQ(EditText(*page, CDlgPatientTimeBlocks::kStartIds[kLunch]), "1000") << "was " << before;
}

INSTANTIATE_TEST_SUITE_P(WaysIn, TypedStart,
                         ::testing::Values(StartClickCase{"ClickFromAnotherField", false, 1},
                                           StartClickCase{"TripleClickInTheField", true, 3},
                                           StartClickCase{"TripleClickFromAnotherField", false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
