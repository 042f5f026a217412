// The patient record's meters page on the real patient store, with the
// add-meter operation's double: the sorted list and the buttons, adding,
// renaming and removing (each saved at once), what the store refuses or
// cannot save, and Cancel on the sheet after a rename.
#include "AddMeterDouble.h"
#include "PageControls.h"
#include "PatientPageFixture.h"

#include "app/meter/CDlgEditMeterName.h"
#include "app/patient/CAppListBoxGrid.h"
#include "app/patient/CDlgPatientMeters.h"
#include "app/patient/CDlgPatientTargets.h"
#include "app/patient/CPatientInfoButtonsRight.h"
#include "app/patient/CPatientInfoEditor.h"
#include "app/shell/bars/MenuResource.h"
#include "app/shell/sheets/COrvPropertySheetBase.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "testing/OtherDatabaseProgram.h"

#include <QMenu>
#include <QTest>

#include <optional>

namespace {

using namespace patient_testing;
using M = CDlgPatientMeters;
using VELMETAPATIENTLib::_S_METER_INFO;
using VELMETAPATIENTLib::IMetaPatient;
using VELMETAPATIENTLib::IPatientMeters;
using Names = std::vector<std::string>;

constexpr int kYes = 202, kNo = 204;

// Answers the meter name dialog: types `name` and confirms, or cancels.
auto AnswerName(std::string& shown, const std::string& name, bool ok = true)
{
    return [&shown, name, ok](QDialog& dialog) {
        shown = EditText(dialog, CDlgEditMeterName::IDC_NAME);
        SetEditText(dialog, CDlgEditMeterName::IDC_NAME, name);
        Click(dialog, ok ? CDlgEditMeterName::IDC_OK : CDlgEditMeterName::IDC_CANCEL);
    };
}

class MetersPage : public PatientPageFixture {
protected:
    void SetUp() override
    {
        PatientPageFixture::SetUp();
        AddMeterRuns() = {};
    }
    std::uint32_t StoredPatient(const Names& names)
    {
        return PatientPageFixture::StoredPatient([&](IMetaPatient& patient) {
            platform::com::ComPtr<IPatientMeters> meters;
            EXPECT_EQ(patient.QueryInterface(IPatientMeters::Iid, meters.ReleaseAndGetVoidAddress()), S_OK);
            int serial = 0;
            for (const std::string& name : names) {
                platform::com::Bstr text(name), model("AC01"), number("10000000" + std::to_string(++serial));
                _S_METER_INFO record{text.Get(), model.Get(), number.Get()};
                EXPECT_EQ(meters->AddMeter(&record), S_OK);
            }
        });
    }
    std::unique_ptr<M> Page(IMetaPatient* patient) { return ShownPage<M>(patient); }
    static Names Meters(IPatientMeters& meters)
    {
        _S_METER_INFO* records = nullptr;
        std::int16_t count = 0;
        EXPECT_EQ(meters.GetAssignedMeters(&records, &count), S_OK);
        Names names;
        for (std::int16_t i = 0; i < count; ++i) {
            names.push_back(platform::com::BstrToUtf8(records[i].pszMeterName));
            SysFreeString(records[i].pszMeterName);
            SysFreeString(records[i].pszModel);
            SysFreeString(records[i].pszSerialNo);
        }
        CoTaskMemFree(records);
        std::sort(names.begin(), names.end());
        return names;
    }
    // The meters stored for patient `id`, sorted, read through a fresh object.
    Names Stored(std::uint32_t id) { return Meters(*StoredPart<IPatientMeters>(id).Get()); }
    static Names Rows(const M& page)
    {
        Names rows;
        for (std::size_t i = 0; i < page.List()->Store().size(); ++i) rows.push_back(page.List()->Store().Cell(i, 0));
        return rows;
    }
    static long Selected(const M& page)
    {
        std::vector<unsigned> rows;
        page.List()->GetSelectedRows(rows);
        return rows.empty() ? 0 : long(rows.front());
    }
    static bool MenuItemOn(const M& page, unsigned command)
    {
        QMenu* menu = page.List()->GetContextSubMenu();
        QAction* item = menu ? FindMenuCommand(*menu, command) : nullptr;
        EXPECT_NE(item, nullptr) << command;
        return item && item->isEnabled();
    }
    static void ClickRow(M& page, long row)
    {
        CAppListBoxGrid& list = *page.List();
        QWidget* viewport = list.View().findChild<QWidget*>("qt_scrollarea_viewport");
        ASSERT_NE(viewport, nullptr);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(&list, list.CellRect(row, 1).center()));
        QApplication::processEvents();
    }
    // Every table of the database, as its rows.
    std::map<std::string, std::string> Snapshot()
    {
        std::map<std::string, std::string> tables;
        const std::string names = Scalar("SELECT group_concat(name, ' ') FROM sqlite_master WHERE type = 'table'");
        std::istringstream words(names);
        for (std::string table; words >> table;) tables[table] = TableRows(table);
        return tables;
    }
};

// A stored patient's meters sorted by name; which buttons and menu items are on.
TEST_F(MetersPage, AStoredPatientShowsItsMetersSorted)
{
    const struct {
        Names stored;
        Names shown;
        bool add;
    } cases[] = {
        {{}, {}, true},
        {{"Work", "Home"}, {"Home", "Work"}, true},
        {{"Zoo", "bedside", "Äpfel"}, {"Äpfel", "bedside", "Zoo"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.size());
        auto patient = Patient(StoredPatient(c.stored));
        auto page = Page(patient.Get());
        EXPECT_EQ(Rows(*page), c.shown);
        EXPECT_EQ(Selected(*page), c.shown.empty() ? 0 : 1);
        EXPECT_EQ(Enabled(*page, M::IDC_ADD), c.add);
        EXPECT_EQ(MenuItemOn(*page, M::ID_ADD_PATIENT_METER), c.add);
        for (int id : {int(M::IDC_RENAME), int(M::IDC_REMOVE)}) EXPECT_EQ(Enabled(*page, id), !c.shown.empty());
        EXPECT_EQ(page->GetHelpId(), 1045);
    }
    EXPECT_EQ(ErrorLog(), "");
}

// Add runs the add-meter operation; the meter it added is listed in its
// sorted place and selected. The third meter turns Add off; a run the user
// stopped changes nothing.
TEST_F(MetersPage, AddListsTheMeterTheOperationAdded)
{
    const std::uint32_t id = StoredPatient({"Work"});
    auto patient = Patient(id);
    auto page = Page(patient.Get());
    AddMeterRuns().meters = {{"Home", "AC02", "2000000001"}, {"Car", "AC03", "3000000001"}};
    Click(*page, M::IDC_ADD);
    EXPECT_EQ(Rows(*page), (Names{"Home", "Work"}));
    EXPECT_EQ(Selected(*page), 1);
    Click(*page, M::IDC_ADD);
    EXPECT_EQ(Rows(*page), (Names{"Car", "Home", "Work"}));
    EXPECT_EQ(Selected(*page), 1);
    EXPECT_FALSE(Enabled(*page, M::IDC_ADD));
    EXPECT_FALSE(MenuItemOn(*page, M::ID_ADD_PATIENT_METER));
    EXPECT_EQ(Stored(id), (Names{"Car", "Home", "Work"}));
    page->OnClickAddButton(); // the menu command while Add is off
    EXPECT_EQ(AddMeterRuns().runs, 2);

    const std::uint32_t other = StoredPatient({"Work"});
    auto stopped = Patient(other);
    auto second = Page(stopped.Get());
    Click(*second, M::IDC_ADD); // nothing scripted: the user stopped it
    EXPECT_EQ(Rows(*second), Names{"Work"});
    EXPECT_EQ(Stored(other), Names{"Work"});
    EXPECT_EQ(ErrorLog(), "");
}

// Removing asks first; Yes removes the selected meter at once and selects
// the row the place says, No changes nothing.
TEST_F(MetersPage, RemovingAsksAndSelectsTheRowBefore)
{
    const Names three{"Alpha", "Bravo", "Charlie"};
    const struct {
        long row;
        int answer;
        Names left;
        long selected;
    } cases[] = {
        {3, kYes, {"Alpha", "Bravo"}, 2},
        {2, kYes, {"Alpha", "Charlie"}, 1},
        {1, kYes, {"Bravo", "Charlie"}, 1},
        {3, kNo, three, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const std::uint32_t id = StoredPatient(three);
        auto patient = Patient(id);
        auto page = Page(patient.Get());
        ClickRow(*page, c.row);
        Told told;
        answers->Push(AnswerMessage(told, c.answer));
        Click(*page, M::IDC_REMOVE);
        EXPECT_EQ(told.text, "Do you want to remove the selected meter from this patient?");
        EXPECT_EQ(Rows(*page), c.left);
        EXPECT_EQ(Selected(*page), c.selected);
        EXPECT_EQ(Enabled(*page, M::IDC_ADD), c.left.size() < 3);
        EXPECT_EQ(Stored(id), c.left);
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// Renaming: the same name does nothing; a new one (any script) is saved at
// once, re-sorts the list and stays selected; another meter's name, in any
// case, is refused and nothing changes.
TEST_F(MetersPage, RenamingSavesAtOnceOrTellsWhyNot)
{
    const Names stored{"Alpha", "Bravo", "Charlie"};
    const struct {
        const char* name;
        long row;
        std::string typed;
        bool ok;
        Names after;
        long selected;
        std::string told;
    } cases[] = {
        {"same name", 1, "Alpha", true, stored, 1, ""},
        {"cancelled", 1, "Zulu", false, stored, 1, ""},
        {"new name", 1, "Zulu", true, {"Bravo", "Charlie", "Zulu"}, 3, ""},
        {"a name in other scripts", 3, "Küche 血糖", true, {"Alpha", "Bravo", "Küche 血糖"}, 3, ""},
        {"only its case", 2, "BRAVO", true, {"Alpha", "BRAVO", "Charlie"}, 2, ""},
        {"another meter's name", 1, "Charlie", true, stored, 1,
         "The name is already used by another meter of this patient. Please enter another name."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t id = StoredPatient(stored);
        auto patient = Patient(id);
        auto page = Page(patient.Get());
        ClickRow(*page, c.row);
        std::string shown;
        Told told;
        answers->Push(AnswerName(shown, c.typed, c.ok));
        if (!c.told.empty()) answers->Push(AnswerMessage(told));
        Click(*page, M::IDC_RENAME);
        EXPECT_EQ(shown, stored[std::size_t(c.row - 1)]);
        EXPECT_EQ(told.text, c.told);
        EXPECT_EQ(Rows(*page), c.after);
        EXPECT_EQ(Selected(*page), c.selected);
        Names sorted = c.after;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(Stored(id), sorted);
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// A rename the database cannot save (it refuses the row, or another
// program holds it) is logged and told with its cause, the list shows the
// patient's meters as stored, and the name dialog comes again with what was
// typed: cancelled, nothing changes; tried again once the fault is gone, the
// new name is stored once.
TEST_F(MetersPage, ARefusedRenameIsToldAndComesAgainWithWhatWasTyped)
{
    const std::string notStored = "The change could not be stored. Nothing of it was stored, and the screens show "
                                  "the data as stored. The error log has the details.";
    const std::string held = "The change could not be stored: the database is in use by another program. Nothing "
                             "of it was stored, and the screens show the data as stored.\n\nClose that program, "
                             "then try again.";
    const struct {
        const char* name;
        bool held; // else the database refuses the meter rows
        bool tryAgain;
        std::string told;
    } cases[] = {
        {"held, tried again", true, true, held},
        {"held, cancelled", true, false, held},
        {"refused, tried again", false, true, notStored},
        {"refused, cancelled", false, false, notStored},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t id = StoredPatient({"Alpha", "Bravo"});
        auto patient = Patient(id);
        auto page = Page(patient.Get());
        std::optional<beacon::testing::OtherDatabaseProgram> other;
        if (c.held) {
            other.emplace(installation.DatabasePath());
            ASSERT_EQ((*other)("sql BEGIN IMMEDIATE"), "ok");
        } else {
            RefuseInsertsInto("PATIENT_METER");
        }
        std::string shown, shownAgain;
        Told told;
        Names rowsWhenTold;
        answers->Push(AnswerName(shown, "Zulu"));
        answers->Push([&](QDialog& box) {
            rowsWhenTold = Rows(*page);
            AnswerMessage(told)(box);
        });
        answers->Push([&](QDialog& dialog) {
            if (other) {
                EXPECT_EQ((*other)("sql ROLLBACK"), "ok");
            }
            other.reset();
            if (!c.held) AllowInserts();
            AnswerName(shownAgain, "Zulu", c.tryAgain)(dialog);
        });
        Click(*page, M::IDC_RENAME);
        EXPECT_EQ(told.text, c.told);
        std::sort(rowsWhenTold.begin(), rowsWhenTold.end());
        EXPECT_EQ(rowsWhenTold, (Names{"Alpha", "Bravo"}));
        EXPECT_EQ(shownAgain, "Zulu") << "what was typed is gone";
        const Names stored = c.tryAgain ? Names{"Bravo", "Zulu"} : Names{"Alpha", "Bravo"};
        EXPECT_EQ(Stored(id), stored);
        Names rows = Rows(*page);
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, stored);
        EXPECT_NE(ErrorLog().find("CDlgPatientMeters::OnClickRenameButton"), std::string::npos) << ErrorLog();
        EXPECT_EQ(answers->Unanswered(), 0u);
    }
}

// In the real sheet the meters page comes last; Cancel keeps the rename,
// which was saved at once, and nothing else the pages held.
TEST_F(MetersPage, CancelOnTheSheetKeepsARenameAndNothingElse)
{
    const std::uint32_t id = StoredPatient({"Alpha", "Bravo"});
    Measurement();
    const std::map<std::string, std::string> before = Snapshot();
    auto patient = Patient(id);
    std::string shown;
    answers->Push([&](QDialog& sheet) {
        auto* frame = dynamic_cast<COrvPropertySheetBase*>(&sheet);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->GetPageCount(), 6);
        ASSERT_TRUE(frame->SetActivePage(1));
        auto* targets = dynamic_cast<CDlgPatientTargets*>(frame->GetPage(1));
        ASSERT_NE(targets, nullptr);
        SetEditText(*targets, CDlgPatientTargets::IDC_HIGH, "222");
        ASSERT_TRUE(frame->SetActivePage(5));
        auto* meters = dynamic_cast<M*>(frame->GetPage(5));
        ASSERT_NE(meters, nullptr);
        ClickRow(*meters, 2);
        answers->Push(AnswerName(shown, "Zulu"));
        Click(*meters, M::IDC_RENAME);
        Click(*frame->GetRightPanel(), CPatientInfoButtonsRight::IDC_CANCEL);
    });
    EXPECT_EQ(CPatientInfoEditor(&context).Edit(patient.Get(), systemData.Get(), TRUE), FALSE);
    std::map<std::string, std::string> after = Snapshot();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [table, rows] : before) {
        // The rename, saved at once: the meter rows, written anew, and their ids' counter.
        if (table == "PATIENT_METER" || table == "sqlite_sequence") continue;
        EXPECT_EQ(after[table], rows) << table;
    }
    EXPECT_EQ(Stored(id), (Names{"Alpha", "Zulu"}));
    EXPECT_EQ(answers->Unanswered(), 0u);
}

} // namespace
