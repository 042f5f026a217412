// What the patient record's pages paint, read from their grabs: the rows of
// both event lists and of the meters list, the insulin places greyed once
// the check box is cleared, the target levels with their decimals and unit,
// and each time block's end beside its start.
#include "GridCellInk.h"
#include "PageControls.h"
#include "PatientPageFixture.h"

#include "app/patient/CAppListBoxGrid.h"
#include "app/patient/CDlgPatientEvents.h"
#include "app/patient/CDlgPatientInsulins.h"
#include "app/patient/CDlgPatientMeters.h"
#include "app/patient/CDlgPatientTargets.h"
#include "app/patient/CDlgPatientTimeBlocks.h"
#include "app/shell/grids/CListBoxGrid.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "testing/ImageInk.h"
#include "testing/ScopedEnv.h"

namespace {

using namespace patient_testing;
using namespace VELMETAPATIENTLib;

// The painted text's box inside a control's grab, its border (and
// `rightPart` pixels on the right, where an edit's spin buttons are) left out.
QRect Ink(QWidget& control, int rightPart = 4)
{
    const QImage shot = control.grab().toImage();
    // The pixel just inside the border serves as the background colour. With the default margins a
    // grab of 100 by 20 pixels is searched over 93 by 13.
    return beacon_testing::InkBox(shot, shot.rect().adjusted(3, 3, -rightPart, -4), shot.pixel(3, 3));
}

// Given as `rightPart` for the target edits, so that their spin buttons are not measured as text.
constexpr int kSpinPart = 24;

// The cells' texts as the grid painted them.
void ExpectRows(CListBoxGrid& list, const std::vector<std::string>& rows)
{
    // Three rows, for example, make the list 60 + 24 * 3 = 132 pixels high.
    list.resize(260, 60 + 24 * int(list.GetRowCount())); // every row in sight: no scroll bar over the cells
    list.ClearSelection(true); // a selected row is filled across
    const QImage shot = list.grab().toImage();
    // The grid counts rows and columns from 1 and the vector from 0, so rows[0] is looked for in
    // row 1, column 1.
    for (std::size_t i = 0; i < rows.size(); ++i) ExpectCellText(shot, list, long(i + 1), 1, rows[i]);
}

class PagesPaint : public PatientPageFixture {
protected:
    void SetUp() override
    {
        PatientPageFixture::SetUp();
        user = std::make_unique<beacon::testing::ScopedEnv>("LC_ALL", "en_US.UTF-8");
    }
    std::unique_ptr<beacon::testing::ScopedEnv> user;
};

TEST_F(PagesPaint, BothEventListsShowTheirRows)
{
    // Two events are recorded so that the patient's own list has rows to compare.
    const std::uint32_t id = StoredPatient([](IMetaPatient& patient) {
        platform::com::ComPtr<IPatientEvents> events;
        ASSERT_EQ(patient.QueryInterface(IPatientEvents::Iid, events.ReleaseAndGetVoidAddress()), S_OK);
        VELORVIADATALib::_E_EVENT chosen[] = {VELORVIADATALib::_E_EVENT(3), VELORVIADATALib::_E_EVENT(1)};
        ASSERT_EQ(events->PutEvents(chosen, 2), S_OK);
    });
    auto patient = Patient(id);
    auto page = ShownPage<CDlgPatientEvents>(patient.Get(), systemData.Get());
    for (CListBoxGrid* list : {page->AvailableList(), page->PatientList()}) {
        std::vector<std::string> rows;
        // At most the first five rows are compared. The texts come from the list's own store, so
        // this checks the painting and not which events are listed or in what order.
        for (std::size_t i = 0; i < std::min<std::size_t>(list->Store().size(), 5); ++i)
            rows.push_back(list->Store().Cell(i, 0));
        ASSERT_FALSE(rows.empty());
        ExpectRows(*list, rows);
    }
}

TEST_F(PagesPaint, TheInsulinPlacesAreGreyedOnceTheCheckBoxIsCleared)
{
    auto patient = Patient(StoredPatient([](IMetaPatient&) {}));
    auto page = ShownPage<CDlgPatientInsulins>(patient.Get(), systemData.Get());
    // Ticks the box first if the page opened with it clear, so that the later click is sure to
    // clear it.
    if (Site(*page, CDlgPatientInsulins::IDC_USES_INSULIN)->Driver().Get(PelControlsLib::PelCheckDisp::Checked).boolVal ==
        VARIANT_FALSE)
        Click(*page, CDlgPatientInsulins::IDC_USES_INSULIN);
    // Grabbed while the box is ticked, in the order of the places, to be compared one by one after
    // it is cleared.
    std::vector<QImage> on;
    for (int id : CDlgPatientInsulins::kComboIds) on.push_back(Site(*page, id)->grab().toImage());
    Click(*page, CDlgPatientInsulins::IDC_USES_INSULIN);
    for (int place = 0; place < CDlgPatientInsulins::kPlaces; ++place)
        EXPECT_NE(Site(*page, CDlgPatientInsulins::kComboIds[place])->grab().toImage(), on[std::size_t(place)]) << place;
}

TEST_F(PagesPaint, TheTargetsShowTheirDecimalsAndUnit)
{
    // Set before the page is made, so that its levels are shown in mmol and have decimals to look
    // for.
    VELORVIADATALib::_S_MEAS_CATEGORY_UNIT put[] = {{VELORVIADATALib::PARAM_BG, VELORVIADATALib::UNIT_MMOL}};
    ASSERT_EQ(Measurement()->PutDisplayUnits(put, 1), S_OK);
    auto patient = Patient(StoredPatient([](IMetaPatient&) {}));
    auto page = ShownPage<CDlgPatientTargets>(patient.Get());
    // The labels are compared by the width of their ink, as the same unit paints equally wide. The
    // check against 0 keeps blank labels from passing as equal.
    const int units = Ink(*Site(*page, CDlgPatientTargets::IDC_UNIT_HIGH)).width();
    EXPECT_GT(units, 0);
    for (int id : CDlgPatientTargets::kUnitIds) EXPECT_EQ(Ink(*Site(*page, id)).width(), units) << id;
    for (int id : CDlgPatientTargets::kEditIds) {
        const std::string shown = EditText(*page, id);
        // Without a point the cut below would leave the text whole, and the two widths would be
        // the same.
        ASSERT_NE(shown.find('.'), std::string::npos) << shown;
        const int withDecimals = Ink(*Site(*page, id), kSpinPart).width();
        // Cuts the decimals off, so "10.5" would become "10". The ink must get narrower, which
        // shows that the decimals had been painted and not only held as text.
        SetEditText(*page, id, shown.substr(0, shown.find('.')));
        EXPECT_GT(withDecimals, Ink(*Site(*page, id), kSpinPart).width()) << shown;
    }
}

TEST_F(PagesPaint, EachTimeBlockShowsItsEndBesideItsStart)
{
    auto patient = Patient(StoredPatient([](IMetaPatient&) {}));
    auto page = ShownPage<CDlgPatientTimeBlocks>(patient.Get());
    page->resize(800, 400);
    for (int block = 0; block < CDlgPatientTimeBlocks::kBlocks; ++block) {
        QWidget* start = Site(*page, CDlgPatientTimeBlocks::kStartIds[block]);
        QWidget* end = Site(*page, CDlgPatientTimeBlocks::kEndIds[block]);
        EXPECT_GT(Ink(*start).width(), 0) << block;
        EXPECT_GT(Ink(*end).width(), 0) << block;
        // The end must begin to the right of the start's right edge, and their centres may differ
        // by at most 3 pixels in height, so the two stand on one line.
        EXPECT_GT(end->geometry().left(), start->geometry().right()) << block;
        EXPECT_LT(std::abs(end->geometry().center().y() - start->geometry().center().y()), 4) << block;
    }
}

TEST_F(PagesPaint, TheMeterNamesAreShownSorted)
{
    const std::uint32_t id = StoredPatient([](IMetaPatient& patient) {
        platform::com::ComPtr<IPatientMeters> meters;
        ASSERT_EQ(patient.QueryInterface(IPatientMeters::Iid, meters.ReleaseAndGetVoidAddress()), S_OK);
        int serial = 0;
        // Added in an order that is not alphabetical, so the sorted rows expected below cannot
        // come from the order of adding.
        for (const char* name : {"Work", "Bedside", "Car"}) {
            // The counter gives each meter a serial number of its own, from 200000001 to
            // 200000003. The strings must live until AddMeter returns, as the record only points
            // at them.
            platform::com::Bstr text(name), model("AC01"), number("20000000" + std::to_string(++serial));
            _S_METER_INFO record{text.Get(), model.Get(), number.Get()};
            ASSERT_EQ(meters->AddMeter(&record), S_OK);
        }
    });
    auto patient = Patient(id);
    auto page = ShownPage<CDlgPatientMeters>(patient.Get());
    ExpectRows(*page->List(), {"Bedside", "Car", "Work"});
}

} // namespace
