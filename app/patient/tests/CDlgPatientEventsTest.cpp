// The patient record's events page on the real patient and system stores:
// what a stored patient shows, how the two lists move events, the buttons'
// states and the focus after each move, and what the page stores.
#include "LabelAboveList.h"
#include "PatientPageFixture.h"

#include "app/patient/CDlgPatientEvents.h"
#include "app/patient/CPatientInfoButtonsRight.h"
#include "app/patient/CPatientInfoEditor.h"
#include "app/patient/CPatientSetupButtonsRight.h"
#include "app/shell/sheets/COrvPropertySheetBase.h"
#include "app/shell/grids/CListBoxGrid.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/Variant.h"
#include "testing/TabWalk.h"

#include <QTest>
#include <QAbstractScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

using platform::ui::ControlSite;
using E = CDlgPatientEvents;
using VELMETAPATIENTLib::IMetaPatient;
using VELMETAPATIENTLib::IPatient;
using VELMETAPATIENTLib::IPatientEvents;
using VELORVIADATALib::_E_EVENT;

ControlSite* Site(const QWidget& dialog, int id) { return dialog.findChild<ControlSite*>(QString::number(id)); }

void Click(const QWidget& dialog, int id)
{
    QTest::mouseClick(Site(dialog, id)->ControlWidget(), Qt::LeftButton, {}, QPoint(5, 5));
}

bool Enabled(const QWidget& dialog, int id)
{
    const platform::com::Variant on = Site(dialog, id)->Driver().Get(PelControlsLib::PelStockDisp::Enabled);
    return Site(dialog, id)->isEnabled() && on.boolVal != VARIANT_FALSE;
}

bool HasFocus(const QWidget& page, int id)
{
    return page.focusWidget() && Site(page, id)->isAncestorOf(page.focusWidget());
}

// The rows of a list as the names they show.
std::vector<std::string> Rows(const CListBoxGrid& list)
{
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < list.Store().size(); ++i) rows.push_back(list.Store().Cell(i, 0));
    return rows;
}

long Selected(const CListBoxGrid& list)
{
    std::vector<unsigned> rows;
    list.GetSelectedRows(rows);
    return rows.empty() ? 0 : long(rows.front());
}

// The widget of a list that takes the mouse.
QWidget* Viewport(CListBoxGrid& list)
{
    QWidget* viewport = list.View().findChild<QWidget*>("qt_scrollarea_viewport");
    EXPECT_NE(viewport, nullptr);
    return viewport;
}

// Clicks a row as the user does: the list takes the focus and the row.
void ClickRow(CListBoxGrid& list, long row)
{
    QWidget* viewport = Viewport(list);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(&list, list.CellRect(row, 1).center()));
    QApplication::processEvents();
}

void DoubleClickRow(CListBoxGrid& list, long row)
{
    QWidget* viewport = Viewport(list);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(&list, list.CellRect(row, 1).center()));
    QApplication::processEvents();
}

// Makes the sheet's events page (the fifth: general, targets, insulins,
// time blocks, events, meters) the active one.
void ShowEventsPage(QDialog& sheet, COrvPropertySheetBase*& frame, E*& page)
{
    frame = dynamic_cast<COrvPropertySheetBase*>(&sheet);
    ASSERT_NE(frame, nullptr);
    constexpr int kEventsPage = 4;
    ASSERT_TRUE(frame->SetActivePage(kEventsPage));
    QApplication::processEvents();
    page = dynamic_cast<E*>(frame->GetPage(kEventsPage));
    ASSERT_NE(page, nullptr);
}

class EventsPage : public patient_testing::PatientPageFixture {
protected:
    struct Event {
        _E_EVENT id;
        std::string name;
    };

    void SetUp() override
    {
        PatientPageFixture::SetUp();
        if (HasFatalFailure()) return;
        platform::com::ComPtr<VELORVIADATALib::IEvents> events;
        ASSERT_EQ(systemData.As(events), S_OK);
        VELORVIADATALib::_S_EVENT* records = nullptr;
        std::int16_t count = 0;
        ASSERT_EQ(events->GetAllEvents(&records, &count), S_OK);
        for (std::int16_t i = 0; i < count; ++i) {
            if (records[i].eEvent != VELORVIADATALib::EVNT_NONE)
                catalogue.push_back({records[i].eEvent, platform::com::BstrToUtf8(records[i].pszEventName)});
            SysFreeString(records[i].pszEventName);
        }
        CoTaskMemFree(records);
        ASSERT_GT(catalogue.size(), E::kMaxEvents + 1);
    }
    // A stored patient recording the events; its id.
    std::uint32_t StoredPatient(std::vector<_E_EVENT> events)
    {
        return PatientPageFixture::StoredPatient([&events](IMetaPatient& patient) {
            platform::com::ComPtr<IPatientEvents> own;
            EXPECT_EQ(patient.QueryInterface(IPatientEvents::Iid, own.ReleaseAndGetVoidAddress()), S_OK);
            _E_EVENT none = VELORVIADATALib::EVNT_NONE;
            EXPECT_EQ(own->PutEvents(events.empty() ? &none : events.data(), std::int16_t(events.size())), S_OK);
        });
    }
    std::unique_ptr<E> Page(IMetaPatient* patient)
    {
        auto page = std::make_unique<E>(&context, patient, systemData.Get());
        EXPECT_TRUE(page->OnInitDialog());
        page->show();
        page->activateWindow();
        return page;
    }
    // The events stored for patient `id`, read through a fresh patient object.
    std::vector<_E_EVENT> StoredEvents(std::uint32_t id)
    {
        auto events = StoredPart<IPatientEvents>(id);
        _E_EVENT* ids = nullptr;
        std::int16_t count = 0;
        EXPECT_EQ(events->GetEvents(&ids, &count), S_OK);
        std::vector<_E_EVENT> list(ids, ids + count);
        CoTaskMemFree(ids);
        return list;
    }
    // The catalogue's events at the positions, in the order given.
    std::vector<_E_EVENT> Ids(std::initializer_list<std::size_t> positions) const
    {
        std::vector<_E_EVENT> ids;
        for (std::size_t p : positions) ids.push_back(catalogue.at(p).id);
        return ids;
    }
    std::vector<std::string> Names(const std::vector<_E_EVENT>& ids) const
    {
        std::vector<std::string> names;
        for (_E_EVENT id : ids)
            names.push_back(std::find_if(catalogue.begin(), catalogue.end(), [id](const Event& e) {
                                return e.id == id;
                            })->name);
        return names;
    }
    // The catalogue's names without the events given, in catalogue order.
    std::vector<std::string> AvailableWithout(const std::vector<_E_EVENT>& taken) const
    {
        std::vector<std::string> names;
        for (const Event& e : catalogue)
            if (std::find(taken.begin(), taken.end(), e.id) == taken.end()) names.push_back(e.name);
        return names;
    }
    std::vector<_E_EVENT> FirstEvents(std::size_t n) const
    {
        std::vector<_E_EVENT> ids;
        for (std::size_t i = 0; i < n; ++i) ids.push_back(catalogue.at(i).id);
        return ids;
    }

    std::vector<Event> catalogue; // without the empty event
};

// A stored patient's events on the right in the patient's order, the rest of
// the catalogue on the left in catalogue order; the empty event never shows.
TEST_F(EventsPage, AStoredPatientShowsItsEventsAndTheRestOfTheCatalogue)
{
    const struct {
        const char* name;
        std::vector<std::size_t> positions;
    } cases[] = {{"none", {}}, {"one", {0}}, {"out of catalogue order", {5, 1, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<_E_EVENT> ids;
        for (std::size_t p : c.positions) ids.push_back(catalogue.at(p).id);
        const std::uint32_t id = StoredPatient(ids);
        auto patient = Patient(id);
        auto page = Page(patient.Get());
        EXPECT_EQ(Rows(*page->PatientList()), Names(ids));
        EXPECT_EQ(Rows(*page->AvailableList()), AvailableWithout(ids));
        EXPECT_EQ(Selected(*page->AvailableList()), 1);
        EXPECT_EQ(Selected(*page->PatientList()), ids.empty() ? 0 : 1);
        EXPECT_EQ(Enabled(*page, E::IDC_REMOVE_ALL), !ids.empty());
        EXPECT_EQ(page->GetHelpId(), 1042);
    }
    EXPECT_EQ(ErrorLog(), "");
}

// A patient with fifteen events can add none, whichever list holds the
// selection and however the user asks.
TEST_F(EventsPage, AFullPatientCanAddNothing)
{
    const std::vector<_E_EVENT> full = FirstEvents(E::kMaxEvents);
    const std::uint32_t id = StoredPatient(full);
    auto patient = Patient(id);
    auto page = Page(patient.Get());
    EXPECT_FALSE(Enabled(*page, E::IDC_ADD)) << "at start";
    ClickRow(*page->PatientList(), 2);
    EXPECT_EQ(Selected(*page->PatientList()), 2);
    EXPECT_EQ(Selected(*page->AvailableList()), 0);
    EXPECT_FALSE(Enabled(*page, E::IDC_ADD)) << "right list";
    EXPECT_TRUE(Enabled(*page, E::IDC_REMOVE));
    ClickRow(*page->AvailableList(), 1);
    EXPECT_FALSE(Enabled(*page, E::IDC_ADD)) << "left list";
    EXPECT_FALSE(Enabled(*page, E::IDC_REMOVE));
    DoubleClickRow(*page->AvailableList(), 1);
    EXPECT_EQ(page->PatientEvents(), full);
    page->OnClickAdd();
    EXPECT_EQ(page->PatientEvents(), full);
}

// Each Add appends the selected event on the right and selects it; the
// fifteenth turns Add off, which hands the focus to the left list (never to
// Remove all, where the next Enter would empty the list).
TEST_F(EventsPage, AddingMovesTheSelectedEventAndTheFifteenthFocusesTheLeftList)
{
    const std::vector<_E_EVENT> fourteen = FirstEvents(E::kMaxEvents - 1);
    const std::uint32_t id = StoredPatient(fourteen);
    auto patient = Patient(id);
    auto page = Page(patient.Get());
    ClickRow(*page->AvailableList(), 2);
    const _E_EVENT chosen = _E_EVENT(page->AvailableList()->GetRowData(2));
    Click(*page, E::IDC_ADD);
    std::vector<_E_EVENT> expected = fourteen;
    expected.push_back(chosen);
    EXPECT_EQ(page->PatientEvents(), expected);
    EXPECT_EQ(Rows(*page->PatientList()), Names(expected));
    EXPECT_EQ(Rows(*page->AvailableList()), AvailableWithout(expected));
    EXPECT_EQ(Selected(*page->AvailableList()), 2); // the row that was selected
    EXPECT_FALSE(Enabled(*page, E::IDC_ADD));
    EXPECT_TRUE(page->AvailableList()->HasGridFocus());
    // The added event is the right list's row when the focus goes there.
    page->PatientList()->View().setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Selected(*page->PatientList()), long(E::kMaxEvents));
    EXPECT_TRUE(Enabled(*page, E::IDC_REMOVE));
}

// Tab runs over the page as it reads, left to right: the available events,
// the buttons between the lists from the top, then the patient's events;
// Shift+Tab runs back the same way. The button that acts on the other list
// is off while one list is in use, and Tab passes it by.
TEST_F(EventsPage, TabRunsFromTheLeftListOverTheButtonsToTheRightList)
{
    const std::uint32_t id = StoredPatient(Ids({6, 2, 9}));
    auto patient = Patient(id);
    auto page = Page(patient.Get());
    ClickRow(*page->PatientList(), 1);
    ClickRow(*page->AvailableList(), 1);
    const std::vector<beacon_testing::NamedStop> stops = {
        {"available", page->AvailableList()}, {"add", Site(*page, E::IDC_ADD)},
        {"remove", Site(*page, E::IDC_REMOVE)}, {"remove all", Site(*page, E::IDC_REMOVE_ALL)},
        {"patient's", page->PatientList()}};
    ASSERT_EQ(beacon_testing::FocusedStop(stops), "available");
    EXPECT_EQ(beacon_testing::TabWalk(stops, 3), (std::vector<std::string>{"add", "remove all", "patient's"}));
    EXPECT_EQ(beacon_testing::TabWalk(stops, 3, Qt::Key_Backtab, Qt::ShiftModifier),
              (std::vector<std::string>{"remove all", "remove", "available"}));
}

// Removing: the event returns to its catalogue place, selected; the right
// list keeps a selection; the last one leaves row 1 on the left and turns
// Remove off, which hands the focus to the emptied right list.
TEST_F(EventsPage, RemovingReturnsTheEventToItsCataloguePlace)
{
    const std::vector<_E_EVENT> stored = Ids({6, 2, 9});
    const std::uint32_t id = StoredPatient(stored);
    auto patient = Patient(id);
    auto page = Page(patient.Get());
    const struct {
        long row;                       // right list row removed
        std::vector<std::size_t> left;  // catalogue positions still with the patient
        long rightSelected;
        int focus;
    } steps[] = {{3, {6, 2}, 2, E::IDC_REMOVE}, {1, {2}, 1, E::IDC_REMOVE}, {1, {}, 0, E::IDC_PATIENT_EVENTS}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.row);
        ClickRow(*page->PatientList(), s.row);
        const auto leaving = _E_EVENT(page->PatientList()->GetRowData(s.row));
        Click(*page, E::IDC_REMOVE);
        std::vector<_E_EVENT> left;
        for (std::size_t p : s.left) left.push_back(catalogue.at(p).id);
        EXPECT_EQ(page->PatientEvents(), left);
        EXPECT_EQ(Rows(*page->AvailableList()), AvailableWithout(left));
        EXPECT_EQ(Selected(*page->PatientList()), s.rightSelected);
        if (left.empty()) {
            EXPECT_EQ(Selected(*page->AvailableList()), 1);
            EXPECT_TRUE(page->PatientList()->isEnabled());
        } else {
            EXPECT_EQ(_E_EVENT(page->AvailableList()->GetRowData(Selected(*page->AvailableList()))), leaving);
        }
        EXPECT_TRUE(s.focus == E::IDC_PATIENT_EVENTS ? page->PatientList()->HasGridFocus() : HasFocus(*page, s.focus));
    }
    EXPECT_FALSE(Enabled(*page, E::IDC_REMOVE_ALL));
}

// Remove all restores the whole catalogue in its order, whatever order the
// events were added in; the page then stores no events.
TEST_F(EventsPage, RemoveAllRestoresTheCatalogueOrder)
{
    const std::uint32_t id = StoredPatient(Ids({8, 0, 4}));
    auto patient = Patient(id);
    auto page = Page(patient.Get());
    ClickRow(*page->AvailableList(), 3);
    Click(*page, E::IDC_ADD);
    Click(*page, E::IDC_REMOVE_ALL);
    EXPECT_EQ(Rows(*page->AvailableList()), AvailableWithout({}));
    EXPECT_EQ(Selected(*page->AvailableList()), 1);
    EXPECT_TRUE(Rows(*page->PatientList()).empty());
    EXPECT_FALSE(page->PatientList()->isEnabled());
    EXPECT_FALSE(Enabled(*page, E::IDC_REMOVE_ALL));
    EXPECT_TRUE(Enabled(*page, E::IDC_ADD));
    page->ApplyToPatient();
    ASSERT_EQ(patient->Save(), S_OK);
    EXPECT_EQ(StoredEvents(id), std::vector<_E_EVENT>{});
}

// What OK stores is the right list's order, read back through a fresh
// patient object; double clicks move events like the buttons.
TEST_F(EventsPage, TheStoredOrderIsTheRightListsOrder)
{
    const std::uint32_t id = StoredPatient(Ids({3, 1}));
    auto patient = Patient(id);
    auto page = Page(patient.Get());
    DoubleClickRow(*page->PatientList(), 1); // removes catalogue event 3
    ClickRow(*page->AvailableList(), 1);     // catalogue event 0
    Click(*page, E::IDC_ADD);
    const _E_EVENT third = _E_EVENT(page->AvailableList()->GetRowData(3));
    DoubleClickRow(*page->AvailableList(), 3);
    const std::vector<_E_EVENT> expected{catalogue[1].id, catalogue[0].id, third};
    EXPECT_EQ(page->PatientEvents(), expected);
    EXPECT_EQ(StoredEvents(id), Ids({3, 1})); // nothing before the page is applied
    page->ApplyToPatient();
    ASSERT_EQ(patient->Save(), S_OK);
    EXPECT_EQ(StoredEvents(id), expected);
    EXPECT_EQ(ErrorLog(), "");
}

// By the keyboard alone: Tab from the left list lands on the right list,
// which takes the selection and turns Add off, so Add cannot be reached;
// Enter on a row moves it, as a double click does.
TEST_F(EventsPage, EnterOnARowMovesItAsADoubleClickDoes)
{
    const std::uint32_t id = StoredPatient(Ids({3, 1}));
    auto patient = Patient(id);
    auto page = Page(patient.Get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    CListBoxGrid& left = *page->AvailableList();
    CListBoxGrid& right = *page->PatientList();
    const auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };

    left.View().setFocus();
    key(Qt::Key_Down);
    ASSERT_EQ(Selected(left), 2);
    const auto chosen = _E_EVENT(left.GetRowData(2));
    key(Qt::Key_Return);
    EXPECT_EQ(page->PatientEvents(), (std::vector<_E_EVENT>{catalogue[3].id, catalogue[1].id, chosen}));

    right.View().setFocus();
    right.SelectRow(1);
    key(Qt::Key_Enter);
    EXPECT_EQ(page->PatientEvents(), (std::vector<_E_EVENT>{catalogue[1].id, chosen}));
}

// By the keyboard alone on a full list: Enter moves a patient's event out,
// Shift+Tab reaches the left list, Enter adds an event back. The full list
// turns Add off, whose focus stays on the left list and never goes to Remove all,
// so further Enters change nothing; a line says why Add is off, and goes
// once an event is removed.
TEST_F(EventsPage, EnterOnAFullListNeverRemovesEveryEvent)
{
    const std::vector<_E_EVENT> full = FirstEvents(E::kMaxEvents);
    auto patient = Patient(StoredPatient(full));
    auto page = Page(patient.Get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    const QWidget* note = page->findChild<QLabel*>("label1595");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible()) << "a new or full patient";
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
    };
    ClickRow(*page->PatientList(), 4);
    key(Qt::Key_Return);
    ASSERT_EQ(page->PatientEvents().size(), E::kMaxEvents - 1);
    EXPECT_FALSE(note->isVisible());
    for (int tab = 0; tab < 4 && !page->AvailableList()->HasGridFocus(); ++tab) key(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(page->AvailableList()->HasGridFocus());
    key(Qt::Key_Return);
    ASSERT_EQ(page->PatientEvents().size(), E::kMaxEvents);
    EXPECT_TRUE(page->AvailableList()->HasGridFocus());
    EXPECT_TRUE(note->isVisible());
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    EXPECT_EQ(page->PatientEvents().size(), E::kMaxEvents);
    EXPECT_EQ(Rows(*page->PatientList()).size(), E::kMaxEvents);
}

// In the real sheet: the events page is the fifth, and OK stores its
// events in the patient object.
TEST_F(EventsPage, TheSheetStoresTheEventsPage)
{
    const std::uint32_t id = StoredPatient(Ids({2}));
    auto patient = Patient(id);
    answers->Push([&](QDialog& sheet) {
        COrvPropertySheetBase* frame = nullptr;
        E* page = nullptr;
        ASSERT_NO_FATAL_FAILURE(ShowEventsPage(sheet, frame, page));
        ClickRow(*page->AvailableList(), 1);
        Click(*page, E::IDC_ADD);
        Click(*frame->GetRightPanel(), CPatientInfoButtonsRight::IDC_OK);
    });
    EXPECT_EQ(CPatientInfoEditor(&context).Edit(patient.Get(), systemData.Get(), TRUE), TRUE);
    ASSERT_EQ(patient->Save(), S_OK);
    EXPECT_EQ(StoredEvents(id), Ids({2, 0}));
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// Whether the whole of `widget` lies inside each of its parents up to `top`.
bool WhollyInside(const QWidget& widget, const QWidget& top)
{
    QRect rect = widget.rect();
    for (const QWidget* w = &widget; w != &top; w = w->parentWidget()) {
        rect.translate(w->pos());
        if (!w->parentWidget() || !w->parentWidget()->rect().contains(rect)) return false;
    }
    return true;
}

// Whether grid row `row` is wholly in view in the list's viewport.
bool RowWhollyShown(CListBoxGrid& list, long row)
{
    QWidget* viewport = Viewport(list);
    const QRect cell(viewport->mapFrom(&list, list.CellRect(row, 1).topLeft()), list.CellRect(row, 1).size());
    return !cell.isEmpty() && viewport->rect().contains(cell);
}

// Clicks the arrow at one end of the list's scroll bar until `row` is wholly
// in view; false when 50 clicks do not bring it.
bool ArrowTo(CListBoxGrid& list, long row, bool down)
{
    QScrollBar* bar = static_cast<QAbstractScrollArea&>(list.View()).verticalScrollBar();
    if (!bar->isVisible()) return false;
    const QPoint arrow(bar->width() / 2, down ? bar->height() - 3 : 3);
    for (int click = 0; click < 50 && !RowWhollyShown(list, row); ++click) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, arrow);
        QApplication::processEvents();
    }
    return RowWhollyShown(list, row);
}

// With a full patient both lists lie inside the page and the sheet, start
// with their first event at the top (no empty title row), show their rows
// whole beside their own scroll bar (no row under it, no bar below) and
// every event through the bar's arrows.
TEST_F(EventsPage, EveryEventOfBothListsCanBeSeenInTheSheet)
{
    const std::uint32_t id = StoredPatient(FirstEvents(E::kMaxEvents));
    auto patient = Patient(id);
    answers->Push([&](QDialog& sheet) {
        COrvPropertySheetBase* frame = nullptr;
        E* page = nullptr;
        ASSERT_NO_FATAL_FAILURE(ShowEventsPage(sheet, frame, page));
        for (CListBoxGrid* list : {page->AvailableList(), page->PatientList()}) {
            SCOPED_TRACE(list->objectName().toStdString());
            ASSERT_GT(list->GetRowCount(), 1);
            EXPECT_TRUE(WhollyInside(*list, sheet));
            QWidget* viewport = Viewport(*list);
            EXPECT_EQ(viewport->mapTo(list, QPoint(0, 0)).y(), list->View().mapTo(list, list->View().contentsRect().topLeft()).y());
            EXPECT_TRUE(RowWhollyShown(*list, 1));
            EXPECT_EQ(list->CellRect(1, 1).top(), viewport->mapTo(list, QPoint(0, 0)).y());
            EXPECT_TRUE(ArrowTo(*list, list->GetRowCount(), true));
            EXPECT_TRUE(ArrowTo(*list, 1, false));
        }
        Click(*frame->GetRightPanel(), CPatientInfoButtonsRight::IDC_OK);
    });
    EXPECT_EQ(CPatientInfoEditor(&context).Edit(patient.Get(), systemData.Get(), TRUE), TRUE);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// In the sheet, by mouse alone: a clicked event of either list enables the
// button that moves it, and that button moves it; a click on the other
// list's scroll arrow scrolls that list and changes no selection, so the
// button stays enabled.
TEST_F(EventsPage, AClickedEventCanBeAddedAndRemovedByMouse)
{
    const std::uint32_t id = StoredPatient(FirstEvents(E::kMaxEvents - 1));
    auto patient = Patient(id);
    answers->Push([&](QDialog& sheet) {
        COrvPropertySheetBase* frame = nullptr;
        E* page = nullptr;
        ASSERT_NO_FATAL_FAILURE(ShowEventsPage(sheet, frame, page));
        CListBoxGrid& left = *page->AvailableList();
        CListBoxGrid& right = *page->PatientList();
        ClickRow(right, 2);
        EXPECT_FALSE(Enabled(*page, E::IDC_ADD));
        ClickRow(left, 3);
        EXPECT_EQ(Selected(right), 0);
        EXPECT_TRUE(Enabled(*page, E::IDC_ADD));
        ASSERT_TRUE(ArrowTo(right, right.GetRowCount(), true));
        EXPECT_EQ(Selected(left), 3) << "after the right list's arrow";
        EXPECT_EQ(Selected(right), 0) << "after the right list's arrow";
        EXPECT_TRUE(Enabled(*page, E::IDC_ADD)) << "after the right list's arrow";
        const auto chosen = _E_EVENT(left.GetRowData(3));
        Click(*page, E::IDC_ADD);
        const std::vector<_E_EVENT> added = page->PatientEvents();
        ASSERT_EQ(added.size(), E::kMaxEvents);
        EXPECT_EQ(added.back(), chosen);
        // Adding scrolled the right list to its new last row.
        const long last = right.GetRowCount();
        ClickRow(right, last - 1);
        ASSERT_TRUE(ArrowTo(left, left.GetRowCount(), true));
        EXPECT_EQ(Selected(right), last - 1) << "after the left list's arrow";
        EXPECT_TRUE(Enabled(*page, E::IDC_REMOVE)) << "after the left list's arrow";
        Click(*page, E::IDC_REMOVE);
        std::vector<_E_EVENT> kept = added;
        kept.erase(kept.end() - 2);
        EXPECT_EQ(page->PatientEvents(), kept);
        Click(*frame->GetRightPanel(), CPatientInfoButtonsRight::IDC_OK);
    });
    EXPECT_EQ(CPatientInfoEditor(&context).Edit(patient.Get(), systemData.Get(), TRUE), TRUE);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// In the new-patient wizard the events page is the last, and
// Finish stores its events in the new patient object.
TEST_F(EventsPage, TheWizardStoresTheEventsPage)
{
    auto patient = NewPatient<IMetaPatient>();
    ASSERT_EQ(patient->OpenNew(), S_OK);
    answers->Push([&](QDialog& wizard) {
        Site(wizard, 1479)->Driver().Put(PelControlsLib::PelMEditDisp::_Text, platform::com::Variant("Wil"));
        Site(wizard, 1481)->Driver().Put(PelControlsLib::PelMEditDisp::_Text, platform::com::Variant("Ward"));
        auto* frame = dynamic_cast<COrvPropertySheetBase*>(&wizard);
        ASSERT_NE(frame, nullptr);
        for (int page = 1; page < frame->GetPageCount(); ++page) Click(wizard, CPatientSetupButtonsRight::IDC_NEXT);
        auto* page = dynamic_cast<E*>(frame->GetActivePage());
        ASSERT_NE(page, nullptr);
        Click(*page, E::IDC_REMOVE_ALL); // a new patient starts with the default events
        ClickRow(*page->AvailableList(), 2);
        Click(*page, E::IDC_ADD);
        Click(wizard, CPatientSetupButtonsRight::IDC_NEXT); // Finish
    });
    EXPECT_EQ(CPatientInfoEditor(&context).Edit(patient.Get(), systemData.Get(), FALSE), TRUE);
    platform::com::ComPtr<IPatientEvents> events;
    ASSERT_EQ(patient.As(events), S_OK);
    _E_EVENT* ids = nullptr;
    std::int16_t count = 0;
    ASSERT_EQ(events->GetEvents(&ids, &count), S_OK);
    EXPECT_EQ(std::vector<_E_EVENT>(ids, ids + count), Ids({1}));
    CoTaskMemFree(ids);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// Each list's label lies just above its list, in the patient sheet and in
// the new-patient wizard, where the page is taller than the lists need.
TEST_F(EventsPage, EachListsLabelLiesJustAboveIt)
{
    const auto expectLabels = [](const QWidget& page, CListBoxGrid* available, CListBoxGrid* chosen) {
        patient_testing::ExpectLabelJustAbove(page.findChild<QLabel*>("label1647"), available);
        patient_testing::ExpectLabelJustAbove(page.findChild<QLabel*>("label1173"), chosen);
    };
    {
        SCOPED_TRACE("patient sheet");
        auto patient = Patient(StoredPatient(FirstEvents(3)));
        answers->Push([&](QDialog& sheet) {
            COrvPropertySheetBase* frame = nullptr;
            E* page = nullptr;
            ASSERT_NO_FATAL_FAILURE(ShowEventsPage(sheet, frame, page));
            expectLabels(*page, page->AvailableList(), page->PatientList());
            Click(*frame->GetRightPanel(), CPatientInfoButtonsRight::IDC_CANCEL);
        });
        CPatientInfoEditor(&context).Edit(patient.Get(), systemData.Get(), TRUE);
        EXPECT_EQ(answers->Unanswered(), 0u);
    }
    {
        SCOPED_TRACE("new-patient wizard");
        auto patient = NewPatient<IMetaPatient>();
        ASSERT_EQ(patient->OpenNew(), S_OK);
        answers->Push([&](QDialog& wizard) {
            auto* frame = dynamic_cast<COrvPropertySheetBase*>(&wizard);
            ASSERT_NE(frame, nullptr);
            ASSERT_TRUE(frame->SetActivePage(frame->GetPageCount() - 1));
            QApplication::processEvents();
            auto* page = dynamic_cast<E*>(frame->GetActivePage());
            ASSERT_NE(page, nullptr);
            expectLabels(*page, page->AvailableList(), page->PatientList());
            Click(wizard, CPatientSetupButtonsRight::IDC_CANCEL);
        });
        CPatientInfoEditor(&context).Edit(patient.Get(), systemData.Get(), FALSE);
        EXPECT_EQ(answers->Unanswered(), 0u);
    }
}

} // namespace
