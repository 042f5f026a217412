// The meter set-up's tips page on the patient and system stores: the ten
// tips rule, what toggles a tip, the custom-tip commands and their dialog,
// the catalogue changing at once, and what a store carries.
#include "RecordingSetup.h"
#include "SetupPageFixture.h"

#include "app/meter/CDlgAddEditTip.h"
#include "app/meter/CDlgTips.h"
#include "app/shell/bars/MenuResource.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/Bstr.h"
#include "platform/grid/tests/GridClicks.h"
#include "platform/ui/MessageBox.h"
#include "VelUtilities/NotStored.h"
#include "platform/sys/FileFaults.h"
#include "testing/DatabaseFileFaults.h"
#include "testing/OtherDatabaseProgram.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <optional>

namespace {

using namespace meter_testing;
using platform::grid::grid_testing::ClickCell;
using T = CDlgTips;

// Shows the tips page offscreen, works it with clicks and keys as a user would, and compares three
// views of the outcome: the page's own count and ids, the rows of its grid, and the tip catalogue
// read through a separate object. The fixture opens that object itself, so a change counts as
// stored only when it can be read back without the page. Dialogs and messages are modal, so each
// test gives its replies to `answers` before the click that opens them, and then checks the
// recorded runs by their place in the sequence. A derived fixture makes the database refuse writes
// for a while, to show what survives a failed command. The remaining tests follow the chosen tips
// into another patient, into the saved patient, into pixels and into a recording meter.
class TipsPage : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it is checked here
        // before going on to create the catalogue.
        if (HasFatalFailure()) return;
        ASSERT_EQ(catalogue.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData), S_OK);
    }
    // Adds a custom tip to the catalogue as another user would have.
    void AddCustomTip(const std::string& text)
    {
        // The tip struct only borrows the string: `bstr` owns it and has to stay alive until
        // AddTip has returned.
        platform::com::Bstr bstr(text);
        VELORVIADATALib::_S_TIP_MSG tip{0, VELORVIADATALib::TIPMSGS_CUSTOM, bstr.Get()};
        ASSERT_EQ(catalogue->AddTip(&tip), S_OK);
    }
    // The catalogue's custom tips as stored now.
    std::vector<std::string> CustomTips()
    {
        // GetAllTips hands over an array that the caller owns, along with the string in each
        // element. The loop therefore frees the text of every tip, standard ones included, and
        // keeps a copy of the custom ones only; the array itself goes last, since the strings are
        // reached through it.
        VELORVIADATALib::_S_TIP_MSG* tips = nullptr;
        std::int16_t n = 0;
        EXPECT_EQ(catalogue->GetAllTips(&tips, &n), S_OK);
        std::vector<std::string> texts;
        for (std::int16_t i = 0; i < n; ++i) {
            if (tips[i].eTipMsg == VELORVIADATALib::TIPMSGS_CUSTOM) texts.push_back(platform::com::BstrToUtf8(tips[i].pszText));
            SysFreeString(tips[i].pszText);
        }
        CoTaskMemFree(tips);
        return texts;
    }
    // Double-clicks the row of the grid.
    static void Toggle(T& page, long row)
    {
        // The row may lie below the visible part of the grid, so it is scrolled into view before
        // the click is aimed at its cell.
        page.Grid()->ScrollRowIntoView(row);
        ClickCell(*page.Grid(), row, 1, Qt::LeftButton, {}, true);
    }
    // The first row whose tip is (not) chosen.
    static long RowChosen(T& page, bool chosen)
    {
        // Row 1 is a heading, so the search starts at 2. Later rows without a tip give a null
        // entry and are passed over. Rows count from 1, which leaves 0 free to mean that no row
        // matches.
        for (long row = 2; row <= page.Grid()->GetRowCount(); ++row)
            if (TipEntry* entry = page.Grid()->EntryOfRow(row); entry && entry->chosen == chosen) return row;
        return 0;
    }
    // Types into a masked edit as the keyboard would.
    static void Type(platform::ui::ControlSite* edit, const std::string& text)
    {
        QWidget* window = edit->ControlWidget();
        window->setFocus();
        for (QChar ch : QString::fromStdString(text)) {
            // The events carry the character as text with key code 0. Sending them one at a time
            // makes the edit judge each character as it arrives, which a text set in one go would
            // not show; the limit of fifty is tested this way.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, ch);
            QApplication::sendEvent(window, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, ch);
            QApplication::sendEvent(window, &release);
        }
    }

    platform::com::ComPtr<VELORVIADATALib::ITips> catalogue;
};

// The patient starts with ten chosen tips, and each case moves that number: "nine" unticks one,
// "eleven" ticks one more, and the swap does both and is back at ten. Turning tips off does not
// relax the rule or break it.
TEST_F(TipsPage, ExactlyTenChosenTipsAreValidWithTipsOnOrOff)
{
    struct Case {
        const char* what;
        int untick, tick; // how many chosen tips to untick and unchosen ones to tick
        bool tipsOff;
        bool valid;
    };
    const Case cases[] = {
        {"ten, tips on", 0, 0, false, true},
        {"ten, tips off", 0, 0, true, true},
        {"nine", 1, 0, false, false},
        {"eleven", 0, 1, false, false},
        {"ten after a swap", 1, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new page. None of them saves, so the toggles of one case do not reach
        // the next and every page opens with the stored ten.
        T& page = Show(std::make_unique<T>(&context));
        // The row is looked up again for each toggle, because a toggle changes which row is the
        // first match.
        for (int i = 0; i < c.untick; ++i) Toggle(page, RowChosen(page, true));
        for (int i = 0; i < c.tick; ++i) Toggle(page, RowChosen(page, false));
        if (c.tipsOff) Click(page, T::IDC_ENABLED);
        const std::size_t runs = answers->Runs().size();
        // Validate shows its message modally, so the answer has to be waiting before the call. A
        // valid case queues none and must leave the number of runs as it was.
        if (!c.valid) answers->Push(ModalAnswers::EndWith(kContinue));
        EXPECT_EQ(page.Validate(), c.valid ? S_OK : E_FAIL);
        if (c.valid) {
            EXPECT_EQ(answers->Runs().size(), runs);
            EXPECT_EQ(page.ChosenIds().size(), 10u);
            EXPECT_EQ(page.TipsEnabled(), !c.tipsOff);
        } else {
            ASSERT_EQ(answers->Runs().size(), runs + 1);
            EXPECT_EQ(answers->Runs().back().id, T::MSG_TIPS_INVALID);
            EXPECT_EQ(answers->Runs().back().type, 20u);
        }
    }
}

// Rows without a tip must ignore a double-click, while the space key works on the selected row.
// The custom tip counts like a standard one: from ten chosen, ticking it makes eleven, and the
// caption then reads "11 tips chosen (choose 10)".
TEST_F(TipsPage, HeadingsAndTheEmptyRowNeverToggleAndSpaceTogglesTheSelectedTip)
{
    AddCustomTip("Drink water");
    T& page = Show(std::make_unique<T>(&context));
    CTipsGridWnd& grid = *page.Grid();
    const long custom = grid.FirstCustomRow();
    const std::size_t chosen = page.ChosenCount();
    // The last standard tip is at `custom - 3`. The two rows between it and the first custom tip
    // carry no entry, and neither does row 1.
    for (long row : {1L, custom - 2, custom - 1}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid.EntryOfRow(row), nullptr);
        Toggle(page, row);
        // OnIdle is called by hand, as the test does not wait for the event loop to run idle.
        // Without it the check would miss a change the page makes only then.
        page.OnIdle();
        EXPECT_EQ(page.ChosenCount(), chosen);
    }
    grid.SelectRow(custom);
    QTest::keyClick(&grid.View(), Qt::Key_Space);
    page.OnIdle();
    EXPECT_TRUE(grid.EntryOfRow(custom)->chosen);
    EXPECT_EQ(page.ChosenCount(), chosen + 1);
    EXPECT_EQ(meter_dialogs::Caption(Site(page, T::IDC_COUNT)), std::to_string(chosen + 1) + " tips chosen (choose 10)");
}

TEST_F(TipsPage, EditAndDeleteOnlyOnCustomRows)
{
    AddCustomTip("Drink water");
    T& page = Show(std::make_unique<T>(&context));
    CTipsGridWnd& grid = *page.Grid();
    const long custom = grid.FirstCustomRow();
    // The rows are the first and last standard tips, the two rows without a tip that follow, and
    // the one custom tip. Only the last may enable Edit and Delete; Add stays enabled on all five.
    for (long row : {2L, custom - 3, custom - 2, custom - 1, custom}) {
        SCOPED_TRACE(row);
        grid.SelectRow(row);
        page.OnIdle();
        const bool expected = row == custom;
        EXPECT_EQ(Enabled(page, T::IDC_EDIT), expected);
        EXPECT_EQ(Enabled(page, T::IDC_DELETE), expected);
        EXPECT_TRUE(Enabled(page, T::IDC_ADD));
        // The menu is fetched anew for each selected row, so that its commands are compared with
        // the buttons for the same selection.
        QMenu* menu = grid.GetContextSubMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(FindMenuCommand(*menu, T::ID_EDIT_TIP)->isEnabled(), expected);
        EXPECT_EQ(FindMenuCommand(*menu, T::ID_DELETE_TIP)->isEnabled(), expected);
        EXPECT_TRUE(FindMenuCommand(*menu, T::ID_ADD_TIP)->isEnabled());
    }
    // A delete on a standard row changes nothing.
    grid.SelectRow(2);
    // The handler is called directly, because its button is disabled on this row. This shows that
    // OnDelete itself checks the row and does not rely on the button's state.
    page.OnDelete();
    EXPECT_EQ(CustomTips(), (std::vector<std::string>{"Drink water"}));
}

// Each case types into a fresh dialog and presses OK. An accepted text ends the dialog with IDOK;
// a refused one brings a message and leaves it open, so the test has to cancel it. With 51
// characters typed the last is dropped, and the first fifty are accepted without any message.
TEST_F(TipsPage, TheTipDialogTakesFiftyCharactersAndRefusesEmptyAndCommaTexts)
{
    struct Case {
        const char* what;
        std::string typed;
        std::uint32_t message; // 0: accepted
        std::string kept;      // the text the dialog ends with
    };
    const Case cases[] = {
        {"fifty", std::string(50, 'a'), 0, std::string(50, 'a')},
        {"a fifty-first not typed", std::string(51, 'b'), 0, std::string(50, 'b')},
        {"empty", "", CDlgAddEditTip::MSG_FIELD_REQUIRED, ""},
        {"comma", "Eat, drink", CDlgAddEditTip::MSG_TIP_COMMA_NOT_ALLOWED, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDlgAddEditTip dialog(&context, nullptr);
        dialog.SetCaption("Add Tip");
        const std::size_t runs = answers->Runs().size();
        // Answers given with On are matched by id, so the message raised while the tip dialog is
        // still open finds its own reply.
        if (c.message) answers->On(c.message, ModalAnswers::EndWith(kContinue));
        answers->On(CDlgAddEditTip::IDD, [&](QDialog& shown) {
            Type(Site(shown, CDlgAddEditTip::IDC_TEXT), c.typed);
            Click(shown, CDlgAddEditTip::IDC_OK);
            // A refused text keeps the dialog open.
            if (shown.isVisible()) Click(shown, CDlgAddEditTip::IDC_CANCEL);
        });
        // DoModal does not return until the answer above has closed the dialog, which is why a
        // refused text needs the extra Cancel.
        const int code = dialog.DoModal();
        EXPECT_EQ(code, c.message ? platform::ui::IDCANCEL : platform::ui::IDOK);
        if (!c.message) {
            EXPECT_EQ(dialog.GetTipText(), c.kept);
            continue;
        }
        // Two runs are added: the tip dialog at index `runs`, then the message it raised at `runs
        // + 1`.
        ASSERT_EQ(answers->Runs().size(), runs + 2);
        EXPECT_EQ(answers->Runs()[runs + 1].id, c.message);
        if (c.message == CDlgAddEditTip::MSG_FIELD_REQUIRED) {
            EXPECT_EQ(answers->Runs()[runs + 1].inserts, (std::vector<std::string>{"Tip Text"}));
        }
    }
}

// The commands are checked against the catalogue straight after each click, with no save in
// between. CustomRow counts from 0, so CustomRow(1) is the second custom tip.
TEST_F(TipsPage, AddEditAndDeleteReachTheCatalogueAtOnce)
{
    T& page = Show(std::make_unique<T>(&context));
    CTipsGridWnd& grid = *page.Grid();
    // The inner lambda copies `text`, because it runs only at the later click, when the argument
    // of this call is gone.
    auto answerWith = [this](const std::string& text) {
        answers->On(CDlgAddEditTip::IDD, [text](QDialog& shown) {
            meter_dialogs::SetText(meter_dialogs::Find(shown, CDlgAddEditTip::IDC_TEXT), text);
            Click(shown, CDlgAddEditTip::IDC_OK);
        });
    };
    answerWith("Drink water");
    Click(page, T::IDC_ADD);
    answerWith("Walk daily");
    Click(page, T::IDC_ADD);
    EXPECT_EQ(CustomTips(), (std::vector<std::string>{"Drink water", "Walk daily"}));
    // The new tip is selected, not chosen.
    EXPECT_EQ(grid.SelectedRow(), grid.CustomRow(1));
    EXPECT_FALSE(grid.EntryOfRow(grid.CustomRow(1))->chosen);
    EXPECT_EQ(answers->Titles().back().toStdString(), "Add Tip");

    grid.SelectRow(grid.CustomRow(0));
    // The selection was changed in code, so the page gets its idle pass before the button is
    // clicked; Edit is enabled only on a custom row.
    page.OnIdle();
    answerWith("Drink more water");
    Click(page, T::IDC_EDIT);
    EXPECT_EQ(answers->Titles().back().toStdString(), "Edit Tip");
    EXPECT_EQ(CustomTips(), (std::vector<std::string>{"Drink more water", "Walk daily"}));

    // Deleting the last custom tip selects the one before; the first selects
    // the last standard tip.
    grid.SelectRow(grid.CustomRow(1));
    page.OnIdle();
    Click(page, T::IDC_DELETE);
    EXPECT_EQ(CustomTips(), (std::vector<std::string>{"Drink more water"}));
    EXPECT_EQ(grid.SelectedRow(), grid.CustomRow(0));
    // The first delete moved the selection to the remaining custom tip. The idle pass lets the
    // page take that in before Delete is clicked again.
    page.OnIdle();
    Click(page, T::IDC_DELETE);
    EXPECT_TRUE(CustomTips().empty());
    EXPECT_EQ(grid.SelectedRow(), grid.FirstCustomRow() - 3);
    // Nothing of it waits for the sheet to be saved.
    sheet.reset();
    EXPECT_TRUE(CustomTips().empty());
}

// The tips page on a database whose writes can be refused: by another
// program holding it, or by its disk being full.
class TipsPageRefused : public TipsPage {
protected:
    void SetUp() override
    {
        // Before the database opens, so that its writes can fail.
        beacon::testing::UseFaultableDatabaseFiles();
        TipsPage::SetUp();
    }
    // Refuses the database's writes, for `cause`, until Allow.
    void Refuse(DWORD cause)
    {
        // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything. Until the
        // other program rolls back, no other connection can write to the database.
        if (cause == ERROR_SHARING_VIOLATION) {
            other.emplace(env.Database().DatabasePath());
            ASSERT_EQ((*other)("sql BEGIN IMMEDIATE"), "ok");
            return;
        }
        // The path is copied into the lambda, which stays installed after this function returns.
        // Matching by prefix also covers files whose names begin with the database's path, such as
        // SQLite's journal beside it. Operations other than writes, and writes to other files, go
        // through.
        const std::string database = env.Database().DatabasePath();
        full.emplace([database](platform::sys::FileOperation operation, const std::string& from,
                                const std::string&) -> DWORD {
            const bool written = operation == platform::sys::FileOperation::Write && from.rfind(database, 0) == 0;
            return written ? ERROR_DISK_FULL : ERROR_SUCCESS;
        });
    }
    // Lifts whichever cause is in force. The transaction is rolled back before the program holding
    // it is let go. Resetting an empty optional does nothing, so one function serves both causes.
    void Allow()
    {
        if (other) {
            EXPECT_EQ((*other)("sql ROLLBACK"), "ok");
        }
        other.reset();
        full.reset();
    }
    // Answers the tip dialog: keeps what it shows in `shown`, types `text`
    // and presses OK, or Cancel when `text` is null.
    static ModalAnswers::Answer Enter(std::string& shown, const char* text)
    {
        // `shown` is captured by reference and filled when the dialog runs, so the caller's string
        // must live until then. The text is read before the new one is set; otherwise it would
        // show what the test typed and not what the dialog opened with.
        return [&shown, text](QDialog& dialog) {
            shown = meter_dialogs::Text(meter_dialogs::Find(dialog, CDlgAddEditTip::IDC_TEXT));
            if (!text) return Click(dialog, CDlgAddEditTip::IDC_CANCEL);
            meter_dialogs::SetText(meter_dialogs::Find(dialog, CDlgAddEditTip::IDC_TEXT), text);
            Click(dialog, CDlgAddEditTip::IDC_OK);
        };
    }
    // The custom tips the grid shows.
    static std::vector<std::string> Shown(T& page)
    {
        std::vector<std::string> texts;
        // The custom tips are the last rows, so the first row without an entry ends the walk.
        for (long row = page.Grid()->FirstCustomRow(); TipEntry* entry = page.Grid()->EntryOfRow(row); ++row)
            texts.push_back(entry->text);
        return texts;
    }

    std::optional<beacon::testing::OtherDatabaseProgram> other;
    std::optional<platform::sys::ScopedFileFault> full;
};

// Add, Edit and Delete of a custom tip the database refuses: told with the
// cause; an added or edited text comes again as it was typed and, once the
// cause is gone, is stored once (or, cancelled, not at all); a refused
// delete leaves the tip in the catalogue and on the grid.
TEST_F(TipsPageRefused, EachCommandIsToldByItsCauseAndKeepsWhatWasTyped)
{
    // Each cause runs the same script against its own message. The nine lines of dialogs and
    // messages are not needed to follow it: Add makes three runs, Edit three and Delete one, seven
    // in all.
    const struct {
        const char* name;
        DWORD cause;
        std::uint32_t message;
    } causes[] = {
        {"held", ERROR_SHARING_VIOLATION, not_stored::MSG_CHANGE_DATABASE_HELD},
        {"disk full", ERROR_DISK_FULL, not_stored::MSG_CHANGE_DISK_FULL},
    };
    for (const auto& c : causes) {
        SCOPED_TRACE(c.name);
        T& page = Show(std::make_unique<T>(&context));
        // The expected lists are built on what the catalogue held at the start of the round, so a
        // round does not depend on the one before it.
        const std::vector<std::string> before = CustomTips();
        auto stored = [&](std::vector<std::string> added) {
            std::vector<std::string> all = before;
            all.insert(all.end(), added.begin(), added.end());
            return all;
        };
        std::string first, again;

        // Add: refused, then stored once the cause is gone.
        const std::size_t runs = answers->Runs().size();
        Refuse(c.cause);
        answers->Push(Enter(first, "Drink water"));
        answers->Push(ModalAnswers::EndWith(kContinue));
        // The cause is lifted while the reopened dialog is still up, before its OK is pressed, so
        // this second attempt is the one that gets stored.
        answers->Push([&](QDialog& dialog) {
            Allow();
            Enter(again, "Drink water")(dialog);
        });
        Click(page, T::IDC_ADD);
        // The three runs are the dialog at `runs`, the message at `runs + 1` and the reopened
        // dialog at `runs + 2`. The list compared below would show the tip twice if the refused
        // attempt had left a copy behind.
        ASSERT_EQ(answers->Runs().size(), runs + 3);
        EXPECT_EQ(answers->Runs()[runs + 1].id, c.message);
        EXPECT_EQ(again, "Drink water") << "what was typed is gone";
        EXPECT_EQ(CustomTips(), stored({"Drink water"}));
        EXPECT_EQ(Shown(page), stored({"Drink water"}));

        // Edit: refused, then cancelled: nothing changes.
        page.Grid()->SelectRow(page.Grid()->CustomRow(before.size()));
        page.OnIdle();
        Refuse(c.cause);
        answers->Push(Enter(first, "Drink more water"));
        answers->Push(ModalAnswers::EndWith(kContinue));
        // A null text presses Cancel, after `again` has recorded what the reopened dialog showed.
        answers->Push(Enter(again, nullptr));
        Click(page, T::IDC_EDIT);
        Allow();
        EXPECT_EQ(first, "Drink water");
        // Edit adds the dialog at `runs + 3`, the message at `runs + 4` and the second dialog at
        // `runs + 5`. The first opens with the stored text, the second with the refused one,
        // although the catalogue still holds the old text.
        EXPECT_EQ(answers->Runs()[runs + 4].id, c.message);
        EXPECT_EQ(again, "Drink more water") << "what was typed is gone";
        EXPECT_EQ(CustomTips(), stored({"Drink water"}));
        EXPECT_EQ(Shown(page), stored({"Drink water"}));

        // Delete: refused, the tip stays.
        Refuse(c.cause);
        answers->Push(ModalAnswers::EndWith(kContinue));
        Click(page, T::IDC_DELETE);
        Allow();
        // Delete asks nothing beforehand, so its message at `runs + 6` is the only new run and
        // brings the total to seven.
        ASSERT_EQ(answers->Runs().size(), runs + 7);
        EXPECT_EQ(answers->Runs()[runs + 6].id, c.message);
        EXPECT_EQ(CustomTips(), stored({"Drink water"}));
        EXPECT_EQ(Shown(page), stored({"Drink water"}));
        const std::vector<std::string> log = env.Log();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
            return line.find("[_com_error in CDlgTips::OnDelete]") != std::string::npos;
        })) << ::testing::PrintToString(log);

        // Tried again, it is deleted.
        Click(page, T::IDC_DELETE);
        EXPECT_EQ(CustomTips(), before);
        // The successful delete shows no message, so the total stays at seven, and no queued
        // answer may be left over.
        EXPECT_EQ(answers->Runs().size(), runs + 7);
        EXPECT_EQ(answers->Unanswered(), 0u);
    }
}

// Copying the page's choice into a second patient must not touch the open one; that changes only
// with SaveToPatient followed by the patient's own Save. One tip is dropped and one added, which
// keeps the ten that Validate asks for while making old and new choices distinguishable.
TEST_F(TipsPage, StoreIntoAnotherPatientCarriesTheChoiceAndLeavesTheOpenOneAlone)
{
    T& page = Show(std::make_unique<T>(&context));
    const long untick = RowChosen(page, true), tick = RowChosen(page, false);
    // The ids are noted before the toggles, while the two rows are still known by their state.
    const std::uint32_t dropped = std::uint32_t(page.Grid()->EntryOfRow(untick)->id);
    const std::uint32_t added = std::uint32_t(page.Grid()->EntryOfRow(tick)->id);
    Toggle(page, untick);
    Toggle(page, tick);
    Click(page, T::IDC_ENABLED);
    ASSERT_EQ(page.Validate(), S_OK);

    // Reads the tips back through the patient's interface. The status starts at -1, so a call that
    // leaves it unset cannot pass for off (0) or on (1). The ids are copied before the array is
    // freed, and sorted because only the set matters here.
    auto read = [](IUnknown* patient) {
        platform::com::ComPtr<VELMETAPATIENTLib::ITips> tips;
        EXPECT_EQ(patient->QueryInterface(VELMETAPATIENTLib::ITips::Iid, tips.ReleaseAndGetVoidAddress()), S_OK);
        std::uint32_t* ids = nullptr;
        std::int16_t n = 0;
        std::int32_t enabled = -1;
        EXPECT_EQ(tips->GetTips(&ids, &n), S_OK);
        EXPECT_EQ(tips->GetTipMsgsStatus(&enabled), S_OK);
        std::vector<std::uint32_t> list(ids, ids + n);
        CoTaskMemFree(ids);
        std::sort(list.begin(), list.end());
        return std::make_pair(list, enabled);
    };
    auto printed = NewPatient();
    page.CopyToPatient(platform::com::ComPtr<IUnknown>(printed.Get()));
    std::vector<std::uint32_t> expected = page.ChosenIds();
    std::sort(expected.begin(), expected.end());
    const auto [copyIds, copyEnabled] = read(printed.Get());
    EXPECT_EQ(copyIds, expected);
    EXPECT_EQ(copyEnabled, 0);
    EXPECT_TRUE(std::count(copyIds.begin(), copyIds.end(), added));
    EXPECT_FALSE(std::count(copyIds.begin(), copyIds.end(), dropped));
    // The reopened patient still has the dropped tip and tips switched on, so neither the toggles
    // nor the copy have reached the store.
    const auto [openIds, openEnabled] = read(Reopened().Get());
    EXPECT_TRUE(std::count(openIds.begin(), openIds.end(), dropped));
    EXPECT_EQ(openEnabled, 1);

    ASSERT_TRUE(page.SaveToPatient());
    ASSERT_EQ(env.patient->Save(), S_OK);
    EXPECT_EQ(read(Reopened().Get()).first, expected);
}

TEST_F(TipsPage, GrabShowsBoldHeadingsAndEachBoxAsItsValue)
{
    T& page = Show(std::make_unique<T>(&context));
    CTipsGridWnd& grid = *page.Grid();
    auto box = [&grid](long row) {
        // Only the box at the left of the cell is grabbed. The tip texts beside it differ from row
        // to row and would make any two pictures unequal.
        const QRect cell = grid.CellRect(row, 1);
        return grid.grab(QRect(cell.topLeft(), QSize(platform::grid::CellKinds::kBoxWidth, cell.height()))).toImage();
    };
    grid.ClearSelection(true);
    const long on = RowChosen(page, true), off = RowChosen(page, false);
    EXPECT_NE(box(on), box(off));
    Toggle(page, off);
    // Cleared again after the double-click, so that a selection colour cannot make the two boxes
    // differ.
    grid.ClearSelection(true);
    EXPECT_EQ(box(on), box(off));
    // The heading is painted at weight 700: more ink than the same text at 400.
    auto ink = [](const QImage& image) {
        // Counts the pixels darker than mid-grey, leaving out the last row and column of the
        // picture.
        int dark = 0;
        for (int y = 0; y < image.height() - 1; ++y)
            for (int x = 0; x < image.width() - 1; ++x) dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    // The bold heading has to be grabbed before the weight is taken away, as both pictures come
    // from the same cell.
    const QImage bold = grid.grab(grid.CellRect(1, 1)).toImage();
    grid.Kinds().SetBoldRow(1, false);
    grid.Redraw();
    EXPECT_GT(ink(bold), ink(grid.grab(grid.CellRect(1, 1)).toImage()));
}

} // namespace

namespace {

// The recording meter keeps the calls in order, so the test can require the status first and the
// messages second. The ten tips are sent even though tips are switched off, in the order of
// ChosenIds.
TEST_F(TipsPage, SendWritesTheStatusAndTheChosenTipsInTheMetersFirstFourTextLanguages)
{
    platform::com::ComPtr<VELMETAPATIENTLib::IMeterSetup> setup;
    ASSERT_EQ(env.patient.As(setup), S_OK);
    // German, English, Italian, French: the first four of five.
    VELMETAPATIENTLib::_E_METER_LANGUAGE languages[] = {
        VELMETAPATIENTLib::MTRLANG_GERMAN, VELMETAPATIENTLib::MTRLANG_ENGLISH, VELMETAPATIENTLib::MTRLANG_ITALIAN,
        VELMETAPATIENTLib::MTRLANG_FRENCH};
    ASSERT_EQ(setup->PutMeterTextLanguages(languages, 4), S_OK);
    T& page = Show(std::make_unique<T>(&context));
    Click(page, T::IDC_ENABLED);
    ASSERT_EQ(page.Validate(), S_OK);
    // The page is prepared before the meter is handed to it, and only SendToMeter receives the
    // meter.
    page.PrepareSend();
    auto meter = NewRecordingSetup();
    page.SendToMeter(meter.Get(), 4);
    EXPECT_EQ(meter->calls, (std::vector<std::string>{"PutMessagesStatus", "PutTextMessages"}));
    EXPECT_EQ(meter->messagesStatus, 0);
    ASSERT_EQ(meter->messages.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(std::uint32_t(meter->messages[i].first), page.ChosenIds()[i]);
    // Standard tip 1 ("Check your feet daily") is among a new patient's.
    const auto first = std::find_if(meter->messages.begin(), meter->messages.end(),
                                    [](const auto& message) { return message.first == 1; });
    ASSERT_NE(first, meter->messages.end());
    EXPECT_EQ(first->second[0], "Kontrollieren Sie täglich Ihre Füße");
    EXPECT_EQ(first->second[1], "Check your feet daily");
    // The texts follow the order of the languages set above: index 0 German, 1 English, 2 Italian,
    // 3 French. Requiring the last two to differ from the English text shows that it was not
    // simply used in their place.
    for (const std::string& text : first->second) EXPECT_FALSE(text.empty());
    EXPECT_NE(first->second[2], first->second[1]);
    EXPECT_NE(first->second[3], first->second[1]);
}

} // namespace
