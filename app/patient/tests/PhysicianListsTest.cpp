// The physician list and the physician picker on the real catalogue: what
// they list and select, what adding, editing and deleting store, what the
// picker sends its parent, how store failures end, and what is painted.
#include "GridCellInk.h"
#include "PhysicianFixture.h"

#include "app/patient/CDlgPhysicianInfo.h"
#include "app/patient/CDlgPhysicianList.h"
#include "app/patient/CDlgSelectPhysician.h"
#include "app/patient/CPhysicianListBoxGrid.h"
#include "app/shell/bars/MenuResource.h"
#include "app/shell/tests/SchemeRgb.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/NotStored.h"
#include "platform/com/Variant.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/grid/tests/GridClicks.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowMessages.h"
#include "testing/ImageInk.h"
#include "testing/KeyAnswers.h"

#include <QPainter>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

using patient_testing::Physician;
using platform::ui::ControlSite;
using L = CDlgPhysicianList;
using P = CDlgSelectPhysician;

// Control ids of the Yes and No buttons in the message dialog, passed to Click when a test answers
// a question.
constexpr int kMessageYes = 202, kMessageNo = 204;

// Looks a control up by its object name, which is the decimal form of its id: id 202 is the child
// named "202". The result is null when the dialog has no such child, and the callers dereference
// it at once, so the id must belong to the dialog passed in.
ControlSite* Site(const QWidget& dialog, int id) { return dialog.findChild<ControlSite*>(QString::number(id)); }

void Click(const QWidget& dialog, int id)
{
    // The press goes to the widget inside the site, not to the site itself, five pixels in from
    // its top left corner. A modal dialog that the click opens runs within this call, so the tests
    // can read the outcome on the next line.
    QTest::mouseClick(Site(dialog, id)->ControlWidget(), Qt::LeftButton, {}, QPoint(5, 5));
}

bool Enabled(const QWidget& dialog, int id)
{
    // The enabled state is held twice, by the Qt site and by the control's own Enabled property.
    // Both have to agree that it is on, so a control switched off on one side alone counts as
    // disabled here.
    const platform::com::Variant on = Site(dialog, id)->Driver().Get(PelControlsLib::PelStockDisp::Enabled);
    return Site(dialog, id)->isEnabled() && on.boolVal != VARIANT_FALSE;
}

// The grid's rows as "cell|cell", in the order shown.
std::vector<std::string> Rows(const CPhysicianListBoxGrid& grid)
{
    // Store rows and cells count from 0, whereas SelectRow, CellRect and SelectedRow count from 1:
    // Cell(0, 0) here is the text at row 1, column 1 there. An empty second cell still leaves the
    // "|" at the end.
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < grid.Store().size(); ++i)
        rows.push_back(grid.Store().Cell(i, 0) + "|" + grid.Store().Cell(i, 1));
    return rows;
}

// The first selected row, counted from 1, which leaves 0 free to mean that nothing is selected.
long SelectedRow(const CPhysicianListBoxGrid& grid)
{
    std::vector<unsigned> rows;
    grid.GetSelectedRows(rows);
    return rows.empty() ? 0 : long(rows.front());
}

// Chooses a command of the grid's context menu, as the grid reports it.
void Command(QWidget& dialog, unsigned command)
{
    // The message is posted, not sent, so nothing happens until the events are processed below. A
    // dialog that the command opens runs inside that processing, and its answer must be queued
    // before this is called.
    platform::ui::PostMessage(platform::ui::WindowHandle(&dialog), CGridWnd::kCommandMessage, command, 0);
    QCoreApplication::processEvents();
}

// Shared by the list and picker tests. The answers are queued first and then the dialog is run:
// DoModal blocks, so whatever a test does inside a dialog has to be waiting in the queue
// beforehand.
class PhysicianLists : public patient_testing::PhysicianFixture {
protected:
    // The stored physician's id by last name; 0 when none.
    std::uint32_t IdOf(const std::string& last)
    {
        // The holder receives the array and its count and owns the records, so the id is copied
        // out before it goes out of scope.
        CRecordArrayHolder<VELORVIADATALib::_S_PHYSICIAN_INFO, FreePhysicianInfo> records;
        EXPECT_EQ(catalogue->GetAllPhysicians(records.Receive(), records.ReceiveCount()), S_OK);
        // The first match in the catalogue's order wins, so a test that uses this should give its
        // physicians distinct last names.
        for (const auto& r : records)
            if (platform::com::BstrToUtf8(r.pszLastName) == last) return r.orvyPhysicianID;
        return 0;
    }
    // Answers the next physician record dialog by entering the names and pressing OK.
    void AnswerRecord(const Physician& p)
    {
        // The physician is captured by value because the answer runs later, when the record dialog
        // opens, after this function has returned and the caller's temporary is gone.
        answers->Push([p](QDialog& record) {
            auto put = [&record](int id, const std::string& text) {
                Site(record, id)->Driver().Put(PelControlsLib::PelMEditDisp::_Text, platform::com::Variant(text));
            };
            // The three texts are put straight into the controls' text property, replacing what an
            // edited physician already had there, before OK is pressed.
            put(CDlgPhysicianInfo::IDC_TITLE, p.title);
            put(CDlgPhysicianInfo::IDC_FIRST_NAME, p.first);
            put(CDlgPhysicianInfo::IDC_LAST_NAME, p.last);
            Click(record, CDlgPhysicianInfo::IDC_OK);
        });
    }
    // Runs the physician list; `act` works in it while it is shown, then it
    // is closed. `inner` queues the answers of the dialogs `act` opens.
    int RunList(const std::function<void(L&)>& act, const std::function<void()>& inner = {})
    {
        // This answer belongs to the list itself, so it is queued before those of the dialogs
        // opened from within it.
        answers->Push([act](QDialog& shown) {
            auto& list = static_cast<L&>(shown);
            act(list);
            // `act` may have ended the list already; Close is pressed just when the list is still
            // showing, so that DoModal returns.
            if (list.isVisible()) Click(list, L::IDC_CLOSE);
        });
        // Queued after the list's own answer, since answers are taken in the order in which the
        // dialogs open: first the list, then its question or record dialog.
        if (inner) inner();
        return L(&context, nullptr).DoModal();
    }
};

// ---- the physician list

TEST_F(PhysicianLists, ListSortsByNameInTheApplicationLocale)
{
    // The names are stored out of order and chosen to tell a locale sort from a byte sort.
    // Comparing bytes would give Zeller, baker, Ärger, because capitals precede small letters and
    // Ä lies beyond ASCII; the expected order is Ärger, baker, Zeller.
    for (const Physician& p :
         {Physician{"Prof.", "Ann", "Zeller"}, Physician{"Dr.", "Eva", "Ärger"}, Physician{"Dr.", "Tom", "baker"}})
        ASSERT_NE(Store(p), 0u);
    std::vector<std::string> rows;
    // Starts at a value SelectedRow does not return for an empty or a filled list, so the check
    // fails if the lambda never runs.
    long selected = -1;
    bool edit = false, remove = false;
    EXPECT_EQ(RunList([&](L& list) {
                  rows = Rows(*list.Grid());
                  selected = SelectedRow(*list.Grid());
                  edit = Enabled(list, L::IDC_EDIT);
                  remove = Enabled(list, L::IDC_DELETE);
              }),
              1);
    EXPECT_EQ(rows, (std::vector<std::string>{"Ärger, Eva|Dr.", "baker, Tom|Dr.", "Zeller, Ann|Prof."}));
    // The list opens with its first row selected, which is also why Edit and Delete are on without
    // a click.
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(edit && remove);
    EXPECT_EQ(answers->Titles().front(), "Physician List");
}

// Adding and editing store through the catalogue and select the physician wherever it sorts.
struct ChangeCase {
    const char* name;
    // Counted from 1. For an edit it names the physician to be changed; for an addition it is just
    // the selection that the new row must take over.
    long selectFirst;              // the row selected before
    std::function<void(L&)> start; // how the change is asked for
    Physician entered;
    std::vector<std::string> rows; // afterwards
    // Counted from 1 in the order after the change, so it differs from selectFirst when the new
    // name sorts elsewhere.
    long selected;
};

// Lets the test framework print the case by its name instead of dumping the bytes of the struct.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class PhysicianListChanges : public PhysicianLists, public ::testing::WithParamInterface<ChangeCase> {};

// Each case starts from Baker in row 1 and Zeller in row 2, makes one change through the record
// dialog, and compares the grid with the catalogue read back separately, so a change that is shown
// but not stored fails as well.
TEST_P(PhysicianListChanges, StoreAndSelectTheChangedPhysician)
{
    const ChangeCase& c = GetParam();
    for (const Physician& p : {Physician{"Dr.", "Tom", "Baker"}, Physician{"Dr.", "Ann", "Zeller"}})
        ASSERT_NE(Store(p), 0u);
    std::vector<std::string> rows;
    long selected = 0;
    RunList(
        [&](L& list) {
            list.Grid()->SelectRow(c.selectFirst);
            c.start(list);
            // The change is complete here, because start returns after the record dialog has been
            // answered and closed.
            rows = Rows(*list.Grid());
            selected = SelectedRow(*list.Grid());
        },
        [&] { AnswerRecord(c.entered); });
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(selected, c.selected);
    // An answer left over would mean that the record dialog never opened.
    EXPECT_EQ(answers->Unanswered(), 0u);
    const std::vector<std::string> stored = Catalogue();
    // The count shows that an edit replaced its record instead of adding one: the edit cases
    // expect two physicians, the additions three. Where the record stands in the catalogue does
    // not matter to the search below.
    EXPECT_EQ(stored.size(), c.rows.size());
    const std::string name = c.entered.title + " " + c.entered.first + " " + c.entered.last;
    EXPECT_NE(std::find(stored.begin(), stored.end(), name), stored.end()) << name;
    EXPECT_EQ(ErrorLog(), "");
}

// The new names are picked so that the row moves or stays for a reason. Miller falls between Baker
// and Zeller and lands in row 2, Aaron goes before both into row 1, and Baker renamed to Young
// still precedes Zeller and keeps row 1, while renamed to Zz he drops to row 2.
INSTANTIATE_TEST_SUITE_P(Changes, PhysicianListChanges,
                         ::testing::Values(ChangeCase{"AddButton",
                                                      1,
                                                      [](L& l) { Click(l, L::IDC_ADD); },
                                                      {"Dr.", "Mia", "Miller"},
                                                      {"Baker, Tom|Dr.", "Miller, Mia|Dr.", "Zeller, Ann|Dr."},
                                                      2},
                                           ChangeCase{"AddCommand",
                                                      1,
                                                      [](L& l) { Command(l, L::ID_ADD_PHYSICIAN); },
                                                      {"Dr.", "Al", "Aaron"},
                                                      {"Aaron, Al|Dr.", "Baker, Tom|Dr.", "Zeller, Ann|Dr."},
                                                      1},
                                           ChangeCase{"EditButton",
                                                      1,
                                                      [](L& l) { Click(l, L::IDC_EDIT); },
                                                      {"Dr.", "Tom", "Young"},
                                                      {"Young, Tom|Dr.", "Zeller, Ann|Dr."},
                                                      1},
                                           ChangeCase{"EditCommand",
                                                      2,
                                                      [](L& l) { Command(l, L::ID_EDIT_PHYSICIAN); },
                                                      {"Dr.", "Ann", "Adams"},
                                                      {"Adams, Ann|Dr.", "Baker, Tom|Dr."},
                                                      1},
                                           ChangeCase{"EditDoubleClick",
                                                      1,
                                                      [](L& l) {
                                                          // The closing true makes this a double click, on row
                                                          // 1, column 1, which is the first physician and not
                                                          // the title row.
                                                          platform::grid::grid_testing::ClickCell(
                                                              *l.Grid(), 1, 1, Qt::LeftButton, {}, true);
                                                      },
                                                      {"Prof.", "Tom", "Zz"},
                                                      {"Zeller, Ann|Dr.", "Zz, Tom|Prof."},
                                                      2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Deleting asks first; only Yes deletes, and the row before is selected.
struct DeleteCase {
    const char* name;
    long row;
    int press; // in the question: Yes, No, 0 to close it, or kEnterAlone for Enter on the button it opens on
    std::vector<std::string> rows;
    // Counted from 1 among the rows that remain. Deleting row 3 selects 2 and deleting row 2
    // selects 1; row 1 has none before it, so the new first row is selected.
    long selected;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

// Negative so that it cannot be taken for a button id or for the 0 that closes the question.
constexpr int kEnterAlone = -100;

class PhysicianListDelete : public PhysicianLists, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(PhysicianListDelete, DeletesOnlyOnYes)
{
    const DeleteCase& c = GetParam();
    for (const char* last : {"Adams", "Baker", "Clark"}) ASSERT_NE(Store({"Dr.", "X", last}), 0u);
    bool helpOffered = false;
    std::vector<std::string> rows;
    long selected = 0;
    RunList(
        [&](L& list) {
            list.Grid()->SelectRow(c.row);
            // Returns after the question has been answered, so the rows read next already show the
            // outcome.
            Click(list, L::IDC_DELETE);
            rows = Rows(*list.Grid());
            selected = SelectedRow(*list.Grid());
        },
        [&] {
            answers->Push([&](QDialog& question) {
                // Read before the question is answered, since a closed dialog's controls no longer
                // count as visible.
                helpOffered = Site(question, 201)->isVisible();
                // The marker for Enter has to be tested first: it is not 0 either, and the next
                // branch would look for a button with that id.
                if (c.press == kEnterAlone)
                    beacon_testing::PressKey(Qt::Key_Return)(question);
                else if (c.press != 0)
                    Click(question, c.press);
                else
                    question.reject();
            });
        });
    // Index 0 is the list itself, which opened first; the question is the second dialog run.
    EXPECT_EQ(answers->Titles().at(1), "Delete Physician");
    EXPECT_EQ(answers->Runs().at(1).id, L::MSG_CONFIRM_DELETE_PHYSICIAN);
    EXPECT_EQ(answers->Runs().at(1).type, CDlgOrvMessage::DLG_YES | CDlgOrvMessage::DLG_NO | CDlgOrvMessage::DLG_HELP |
                                              CDlgOrvMessage::DLG_DEFAULT_NO);
    EXPECT_TRUE(helpOffered);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(selected, c.selected);
    // The grid could drop a row without the store doing so, so the number of stored physicians is
    // checked too.
    EXPECT_EQ(Catalogue().size(), c.rows.size());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PhysicianListDelete,
    ::testing::Values(DeleteCase{"YesOnTheLast", 3, kMessageYes, {"Adams, X|Dr.", "Baker, X|Dr."}, 2},
                      DeleteCase{"YesInTheMiddle", 2, kMessageYes, {"Adams, X|Dr.", "Clark, X|Dr."}, 1},
                      DeleteCase{"YesOnTheFirst", 1, kMessageYes, {"Baker, X|Dr.", "Clark, X|Dr."}, 1},
                      DeleteCase{"No", 2, kMessageNo, {"Adams, X|Dr.", "Baker, X|Dr.", "Clark, X|Dr."}, 2},
                      DeleteCase{"Closed", 2, 0, {"Adams, X|Dr.", "Baker, X|Dr.", "Clark, X|Dr."}, 2},
                      // The question opens on No: a hasty Enter deletes nothing.
                      DeleteCase{"EnterAlone", 2, kEnterAlone, {"Adams, X|Dr.", "Baker, X|Dr.", "Clark, X|Dr."}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Escape closes the list as closing its window does. The keyboard closes it
// from where the focus lands, the grid, also with Close: Tab passes Add and
// the Edit and Delete an empty list has turned off, and Space presses Close,
// as the menu walk on the virtual display does.
TEST_F(PhysicianLists, EscapeClosesTheListAsTheKeyboardDoesWithClose)
{
    bool focusInGrid = false, focusOnClose = false;
    answers->Push([&](QDialog& shown) {
        auto& list = static_cast<L&>(shown);
        list.activateWindow();
        if (!QTest::qWaitForWindowActive(&list)) return;
        // The focus sits on a widget within the grid, hence the ancestor test instead of a
        // comparison with the grid.
        focusInGrid = list.Grid()->isAncestorOf(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    // Escape ends the list with IDCANCEL, while Close in the second run ends it with IDOK; the two
    // results tell which way it was closed.
    EXPECT_EQ(L(&context, nullptr).DoModal(), platform::ui::IDCANCEL);
    answers->Push([&](QDialog& shown) {
        auto& list = static_cast<L&>(shown);
        list.activateWindow();
        if (!QTest::qWaitForWindowActive(&list)) return;
        // The focus widget is looked up again for each key, because Tab moves it between the
        // presses.
        auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
        // No physician is stored in this test, so two Tabs are enough: the first reaches Add, the
        // second skips the disabled Edit and Delete and reaches Close.
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        focusOnClose = Site(list, L::IDC_CLOSE)->isAncestorOf(QApplication::focusWidget());
        key(Qt::Key_Space);
    });
    EXPECT_EQ(L(&context, nullptr).DoModal(), platform::ui::IDOK);
    EXPECT_TRUE(focusInGrid);
    EXPECT_TRUE(focusOnClose);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// The darkest pixel inside a push button: its caption's colour.
int DarkestInside(ControlSite& button)
{
    const QImage image = button.grab().toImage();
    // Starts at white, the highest grey value, and the minimum is taken over the pixels. The
    // margin of five pixels keeps the button's border out, which could be darker than a greyed
    // caption.
    int darkest = 255;
    for (int y = 5; y < image.height() - 5; ++y)
        for (int x = 5; x < image.width() - 5; ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

TEST_F(PhysicianLists, DeletingTheOnlyPhysicianTurnsEditAndDeleteOffAndFocusesAdd)
{
    ASSERT_NE(Store({"Dr.", "Ann", "Smith"}), 0u);
    // Each flag starts at the opposite of what is expected, so a lambda that does not run cannot
    // pass the test.
    bool before = false, after = true, menuEdit = true, menuDelete = true, focusOnAdd = false;
    int inkBefore = 0, inkAfter = 0;
    RunList(
        [&](L& list) {
            before = Enabled(list, L::IDC_EDIT) && Enabled(list, L::IDC_DELETE);
            inkBefore = DarkestInside(*Site(list, L::IDC_DELETE));
            // Delete is about to be disabled while it holds the focus, which is the case where the
            // keyboard would be stranded unless the list moves the focus to Add.
            Site(list, L::IDC_DELETE)->ControlWidget()->setFocus();
            Click(list, L::IDC_DELETE);
            // Joined with "or", so that the later check for false requires both buttons to be off.
            after = Enabled(list, L::IDC_EDIT) || Enabled(list, L::IDC_DELETE);
            QMenu* menu = list.Grid()->GetContextSubMenu();
            menuEdit = FindMenuCommand(*menu, L::ID_EDIT_PHYSICIAN)->isEnabled();
            menuDelete = FindMenuCommand(*menu, L::ID_DELETE_PHYSICIAN)->isEnabled();
            // Asks the dialog for its own focus widget instead of the application's, so the answer
            // does not depend on the window being active.
            focusOnAdd = list.focusWidget() && Site(list, L::IDC_ADD)->isAncestorOf(list.focusWidget());
            inkAfter = DarkestInside(*Site(list, L::IDC_DELETE));
        },
        [&] { answers->Push([](QDialog& question) { Click(question, kMessageYes); }); });
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
    EXPECT_FALSE(menuEdit);
    EXPECT_FALSE(menuDelete);
    EXPECT_TRUE(focusOnAdd);
    // The disabled button's caption is painted grey, the enabled one's dark.
    EXPECT_LT(inkBefore, 0x50);
    // The two limits leave a gap between them, so a caption that merely changes by a shade does
    // not pass for a disabled one.
    EXPECT_GE(inkAfter, 0x70);
    EXPECT_TRUE(Catalogue().empty());
}

// A store call that fails is logged and told as not stored, and the list
// shows what is stored (here also a physician another user stored
// meanwhile); the record dialog comes again with what was typed, for the
// clinic to try again or cancel.
struct FailureCase {
    const char* name;
    const char* trigger; // refuses the change in the database
    std::function<void(L&)> start;
    // Decides the queue of answers: true starts it with Yes to the question, false with the filled
    // record dialog, which is then also expected a second time.
    bool asksFirst; // Delete's question, else the record dialog
    const char* logged;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class PhysicianListFailures : public PhysicianLists, public ::testing::WithParamInterface<FailureCase> {};

// Every case leaves the same two physicians, Adams and Baker: Baker because the change was
// refused, Adams because the list read the catalogue again after the failure.
TEST_P(PhysicianListFailures, AreLoggedAndTheListShowsWhatIsStored)
{
    const FailureCase& c = GetParam();
    ASSERT_NE(Store({"Dr.", "Tom", "Baker"}), 0u);
    std::vector<std::string> rows;
    std::string typedAgain;
    RunList(
        [&](L& list) {
            // Installed once the list is open and Baker is stored, so it meets just the change
            // under test.
            Execute(c.trigger);
            // The trigger for Add refuses the last name Miller alone, and the others act on
            // updates and deletions, so this insert still succeeds. The open list does not know of
            // Adams, who can appear in its rows only if they are loaded again.
            ASSERT_NE(Store({"Dr.", "Ann", "Adams"}), 0u); // stored behind the list's back
            c.start(list);
            rows = Rows(*list.Grid());
        },
        [&] {
            if (c.asksFirst)
                answers->Push([](QDialog& question) { Click(question, kMessageYes); });
            else
                AnswerRecord({"Dr.", "Mia", "Miller"});
            // The message that the change was not stored comes between the two record dialogs, so
            // its answer is queued between theirs. For Delete it is the last dialog.
            answers->Push(platform::ui::ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
            if (!c.asksFirst)
                answers->Push([&typedAgain](QDialog& record) {
                    const platform::com::Variant text = Site(record, CDlgPhysicianInfo::IDC_LAST_NAME)
                                                            ->Driver()
                                                            .Get(PelControlsLib::PelMEditDisp::_Text);
                    typedAgain = platform::com::BstrToUtf8(text.bstrVal);
                    // Gives up the second attempt; pressing OK would meet the same trigger again
                    // and open a further message with no answer queued.
                    record.reject();
                });
        });
    EXPECT_EQ(rows, (std::vector<std::string>{"Adams, Ann|Dr.", "Baker, Tom|Dr."}));
    EXPECT_NE(ErrorLog().find(c.logged), std::string::npos) << ErrorLog();
    const std::vector<std::uint32_t> told = answers->RunIds();
    // Searched for among the ids of the dialogs run, since its position depends on what else was
    // opened.
    EXPECT_NE(std::find(told.begin(), told.end(), not_stored::MSG_CHANGE_NOT_STORED), told.end());
    if (!c.asksFirst) {
        EXPECT_EQ(typedAgain, "Miller");
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// Each trigger aborts its statement with an SQLite error text, so the failure arises in the
// database and passes through the real catalogue on its way to the dialog. The logged text names
// the function that caught it.
INSTANTIATE_TEST_SUITE_P(
    Failures, PhysicianListFailures,
    ::testing::Values(
        FailureCase{"Add",
                    "CREATE TRIGGER refuse BEFORE INSERT ON PHYSICIAN WHEN NEW.LastName = 'Miller' "
                    "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END",
                    [](L& l) { Click(l, L::IDC_ADD); }, false, "[_com_error in patient_dialogs::AddPhysician]"},
        FailureCase{"Edit",
                    "CREATE TRIGGER refuse BEFORE UPDATE ON PHYSICIAN "
                    "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END",
                    [](L& l) { Click(l, L::IDC_EDIT); }, false, "[_com_error in patient_dialogs::EditPhysician]"},
        FailureCase{"Delete",
                    "CREATE TRIGGER refuse BEFORE DELETE ON PHYSICIAN "
                    "BEGIN SELECT RAISE(ABORT, 'database is locked'); END",
                    [](L& l) { Click(l, L::IDC_DELETE); }, true, "[_com_error in CDlgPhysicianList::OnClickDelete]"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the list paints: the column titles of the satellite, each row's
// texts, the selected row in the selection colours.
TEST_F(PhysicianLists, TheGridPaintsTitlesRowsAndTheSelection)
{
    ASSERT_NE(Store({"Prof.", "Eva", "Ärger"}), 0u);
    ASSERT_NE(Store({"Dr.", "Tom", "Baker"}), 0u);
    RunList([&](L& list) {
        // Ärger sorts before Baker although both were stored in that order anyway, so Baker is row
        // 2, the one selected below.
        CPhysicianListBoxGrid& grid = *list.Grid();
        list.resize(600, 400);
        grid.SelectRow(2);
        const QImage shot = grid.grab().toImage();
        // Row 0 is the title row and columns count from 1, unlike the store cells that Rows reads.
        struct Cell {
            long row;
            int col;
            std::string text;
        } cells[] = {{0, 1, "Physician"}, {0, 2, "Title"},      {1, 1, "Ärger, Eva"},
                     {1, 2, "Prof."},     {2, 1, "Baker, Tom"}, {2, 2, "Dr."}};
        for (const Cell& cell : cells) patient_testing::ExpectCellText(shot, grid, cell.row, cell.col, cell.text);
        // Two pixels in from the cell's corner lies background and not text, so the sample gives
        // the row's fill colour.
        const QRgb selected = shot.pixel(grid.CellRect(2, 1).topLeft() + QPoint(2, 2));
        const QRgb unselected = shot.pixel(grid.CellRect(1, 1).topLeft() + QPoint(2, 2));
        // The selection has one colour with the focus and another without, and whether the grid
        // has it depends on the window system, so the expected colour follows the grid's actual
        // state.
        EXPECT_EQ(selected, SchemeRgb(grid.HasGridFocus() ? COrvScheme::CLR_GRID_SELECT_ACTIVE
                                                          : COrvScheme::CLR_GRID_SELECT_INACTIVE));
        EXPECT_NE(unselected, selected);
    });
}

// A row is the satellite's printf-style pattern filled with last name,
// first name and title; a conversion the row has no text for stays as written.
TEST_F(PhysicianLists, RowTextsFillTheSatellitesPattern)
{
    auto rows = platform::locale::SatelliteBundle::Load(PHYSICIAN_ROWS_BUNDLE);
    ASSERT_NE(rows, nullptr);
    // The context keeps a plain pointer, so the bundle must outlive the grids that read their
    // patterns through it.
    context.hResources = rows.get();
    const struct {
        std::uint32_t pattern;
        // A pattern that yields a single cell is written without "|". In the second, last name,
        // first name and title are used up and the remaining %s stays; in the fourth, the percent
        // sign is text.
        const char* row; // its cells, "|" between them
    } cases[] = {{1, "Smith, Ann|Dr."}, {2, "Smith Ann Dr. %s"}, {3, "%d: Ann"}, {4, "100% Smith"}, {5, "Smith"}};
    // The record borrows these strings' pointers, so they are kept in variables that live as long
    // as it does.
    platform::com::Bstr title("Dr."), first("Ann"), last("Smith");
    VELORVIADATALib::_S_PHYSICIAN_INFO record{};
    record.orvyPhysicianID = 9;
    record.pszTitle = title.Get();
    record.pszFirstName = first.Get();
    record.pszLastName = last.Get();
    for (const auto& c : cases) {
        QWidget parent;
        CPhysicianListBoxGrid grid(&context);
        grid.Initialize(1644, &parent, CPhysicianListBoxGrid::IDS_PHYSICIAN_COLUMNS, 0, 0);
        ASSERT_TRUE(grid.AddPhysician(record, c.pattern));
        // Rows puts a "|" after the first cell even when the second is empty, so it is added to
        // the expected text where missing: "Smith" is compared as "Smith|".
        EXPECT_EQ(Rows(grid).front(),
                  std::string(c.row) + (std::string(c.row).find('|') == std::string::npos ? "|" : ""))
            << c.pattern;
        // The row carries the physician's id as its data, which is how a selected row leads back
        // to the stored record.
        EXPECT_EQ(grid.GetRowData(1), 9u);
        // The grid lives on the stack, so it is taken from its parent before both are destroyed
        // and the parent has no child to delete.
        grid.setParent(nullptr);
    }
}

// ---- the physician picker

class PhysicianPicker : public PhysicianLists {
protected:
    // Runs the picker over `parent`; `act` works in it while it is shown.
    int RunPicker(QWidget* parent, const std::vector<std::uint32_t>& excluded, const std::function<void(P&)>& act,
                  const std::function<void()>& inner = {})
    {
        // Queued before `inner` for the same reason as in RunList, but a picker still open
        // afterwards is cancelled, so that closing it does not itself make a choice.
        answers->Push([act](QDialog& shown) {
            auto& picker = static_cast<P&>(shown);
            act(picker);
            if (picker.isVisible()) Click(picker, P::IDC_CANCEL);
        });
        if (inner) inner();
        P picker(&context, parent, catalogue.Get());
        // Exclusions are added before the picker is run, in the given order, which matters because
        // a fifth one is ignored.
        for (std::uint32_t id : excluded) picker.AddExcludedPhysician(id);
        return picker.DoModal();
    }
};

TEST_F(PhysicianPicker, NeverListsTheExcludedAndIgnoresAFifth)
{
    std::vector<std::uint32_t> ids;
    for (const char* last : {"Ames", "Bell", "Cole", "Dunn", "Eads", "Ford"}) ids.push_back(Store({"Dr.", "X", last}));
    std::vector<std::string> rows;
    // Ames, Cole, Dunn and Ford fill the four places. Bell comes fifth and has no effect, so Bell
    // is listed along with Eads, who was never excluded.
    RunPicker(nullptr, {ids[0], ids[2], ids[3], ids[5], ids[1]}, [&](P& picker) { rows = Rows(*picker.Grid()); });
    EXPECT_EQ(rows, (std::vector<std::string>{"Bell, X|Dr.", "Eads, X|Dr."}));
}

TEST_F(PhysicianPicker, WithoutRowsSelectAndEditAreOff)
{
    // The one physician is listed in the first case and excluded in the second, so the picker is
    // empty although the catalogue is not.
    const std::uint32_t only = Store({"Dr.", "X", "Ames"});
    struct Case {
        std::vector<std::uint32_t> excluded;
        bool on;
    } cases[] = {{{}, true}, {{only}, false}};
    for (const Case& c : cases) {
        // Set to the opposite of the expected state, so the check fails if the picker is never
        // shown.
        bool select = !c.on, edit = !c.on;
        RunPicker(nullptr, c.excluded, [&](P& picker) {
            select = Enabled(picker, P::IDC_SELECT);
            edit = Enabled(picker, P::IDC_EDIT);
        });
        EXPECT_EQ(select, c.on);
        EXPECT_EQ(edit, c.on);
    }
}

// The page that receives the choice, noting whether the picker had ended by then.
class ChoiceReceiver : public QWidget {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != platform::ui::NotifyEvent::EventType()) return QWidget::event(e);
        // The header is stored by value, since the event is gone once it has been delivered.
        choices.push_back(static_cast<platform::ui::NotifyEvent*>(e)->Header());
        // The picker is found as a child of this page, its parent, and its state is noted during
        // delivery; after RunPicker returns it would be too late to tell the order.
        auto* picker = findChild<P*>();
        pickerOpen.push_back(picker && picker->isVisible());
        return true;
    }
    std::vector<platform::ui::NotifyHeader> choices;
    // Runs parallel to choices: entry i tells whether the picker was visible when choice i
    // arrived.
    std::vector<bool> pickerOpen;
};

TEST_F(PhysicianPicker, SelectDoubleClickAndEnterSendTheChoiceBeforeEnding)
{
    Store({"Dr.", "X", "Ames"});
    // Bell sorts after Ames into row 2, so receiving this id proves that the selected row was sent
    // and not the first one.
    const std::uint32_t bell = Store({"Dr.", "X", "Bell"});
    const std::function<void(P&)> routes[] = {
        [](P& p) { Click(p, P::IDC_SELECT); },
        [](P& p) { platform::grid::grid_testing::ClickCell(*p.Grid(), 2, 1, Qt::LeftButton, {}, true); },
        // Enter on the list, where the picker opens with the focus, as Select.
        [](P& p) {
            // Keys go to the application's focus widget, which needs an active window, so the
            // picker is activated before the grid is given the focus.
            p.activateWindow();
            if (!QTest::qWaitForWindowActive(&p)) return;
            p.Grid()->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        },
    };
    for (const auto& route : routes) {
        // A new page for each route, so that the count of one below refers to that route alone and
        // a choice sent twice is noticed.
        ChoiceReceiver page;
        const int result = RunPicker(&page, {}, [&](P& picker) {
            picker.Grid()->SelectRow(2);
            route(picker);
        });
        EXPECT_EQ(result, 1);
        // Stops the test before the indexing below when nothing arrived.
        ASSERT_EQ(page.choices.size(), 1u);
        EXPECT_EQ(page.choices[0].idFrom, 1037u);
        // The notification's code field carries the id of the chosen physician.
        EXPECT_EQ(page.choices[0].code, bell);
        EXPECT_TRUE(page.pickerOpen[0]);
    }
}

TEST_F(PhysicianPicker, APhysicianCreatedInThePickerIsListedAndSelected)
{
    // Ames is excluded to show that the exclusion still holds when the picker fills its rows again
    // after the new physician is stored.
    const std::uint32_t ames = Store({"Dr.", "X", "Ames"});
    Store({"Dr.", "X", "Cole"});
    std::vector<std::string> rows;
    std::uint32_t selected = 0;
    RunPicker(
        nullptr, {ames},
        [&](P& picker) {
            Click(picker, P::IDC_NEW);
            rows = Rows(*picker.Grid());
            // Read as an id and not as a row number, so it holds wherever the new physician was
            // sorted in.
            selected = picker.Grid()->GetSelectedPhysicianId();
        },
        [&] {
            AnswerRecord({"Dr.", "Y", "Bell"});
        });
    EXPECT_EQ(rows, (std::vector<std::string>{"Bell, Y|Dr.", "Cole, X|Dr."})); // in the catalogue's order
    // The record was created inside the picker, which does not hand its id to the test, so the id
    // is looked up by last name.
    EXPECT_EQ(selected, IdOf("Bell"));
}

} // namespace
