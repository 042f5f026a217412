// The property sheets' keyboard protocol between pages, panels and the tab
// control, page help, validation before a tab change, the tab control's
// geometry and the small-screen rule, on plain and tabbed sheets offscreen.
#include "app/shell/sheets/COrvPropertySheet.h"

#include "PdfPrintAnswer.h"
#include "PelControlsRegistration.h"
#include "ShellFixture.h"
#include "TestReportControl.h"
#include "VelBeaconBundle.h"

#include "app/shell/views/RecordHolder.h"

#include "VelUtilities/PelControls.h"
#include "platform/help/HelpRecorder.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalAnswers.h"
#include "testing/TempDir.h"
#include "testing/WidgetApplication.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using platform::com::Variant;
namespace Tabs = PelControlsLib::PelTabsDisp;

// A page of two edits that validates as it is told and counts its error displays.
class TestPage : public COrvPropertyPage {
public:
    // The edits are made in tab order, so `first` and `last` are the page's two ends for Tab and
    // Shift+Tab. The template id also serves as the help id.
    TestPage(unsigned templateId, const char* title) : COrvPropertyPage(templateId, nullptr, 1033)
    {
        setWindowTitle(title);
        first = new QLineEdit(this);
        first->setGeometry(10, 10, 120, 22);
        last = new QLineEdit(this);
        last->setGeometry(10, 40, 120, 22);
        resize(220, 120);
    }
    // A negative answer refuses to leave the page, 0 lets it go.
    int ValidatePage() override { return validation; }
    void ShowValidationError() override { ++errorsShown; }
    int GetHelpId() override { return int(GetTemplateId()); }
    // What the page's first edit held at each idle pass.
    void OnIdlePass() override { idleTexts.push_back(first->text()); }

    // Children of the page, which deletes them. They have no initialiser and are set in the
    // constructor.
    QLineEdit* first;
    QLineEdit* last;
    int validation = 0;
    int errorsShown = 0;
    QStringList idleTexts;
};

// A button panel with two buttons, or none.
class Panel : public CDlgOrvContained {
public:
    // The size is set before the early return, so a panel without buttons still has its place in
    // the layout. Its two pointers then stay null.
    Panel(bool withButtons, int height) : CDlgOrvContained(nullptr, 1033, 0, nullptr)
    {
        resize(100, height);
        if (!withButtons) return;
        first = new QPushButton("A", this);
        first->setGeometry(4, 4, 40, 20);
        last = new QPushButton("B", this);
        last->setGeometry(50, 4, 40, 20);
    }
    QPushButton* first = nullptr;
    QPushButton* last = nullptr;
};

// The sheets with the desktop size a test gives.
template <class Sheet>
class Sized : public Sheet {
public:
    using Sheet::Sheet;
    // Larger than 800 by 600 by default, so the small-screen rule stays out of the tests that do
    // not set it.
    QSize desktop{1024, 768};

protected:
    QSize DesktopSize() const override { return desktop; }
};
using PlainSheet = Sized<COrvPropertySheetBase>;
using TabbedSheet = Sized<COrvPropertySheet>;

// A tabbed sheet whose second page cannot be activated.
class StuckSheet : public COrvPropertySheet {
public:
    using COrvPropertySheet::COrvPropertySheet;
    // Refuses page 1 before the base class is called, so the base still has the old page active
    // when the caller sees false.
    bool SetActivePage(int index) override { return index != 1 && COrvPropertySheet::SetActivePage(index); }
};

class NoTabsSheet : public COrvPropertySheet {
public:
    using COrvPropertySheet::COrvPropertySheet;

protected:
    // Fails as COM does for a class that is not registered, without touching the site.
    HRESULT CreateTabControl(platform::ui::ControlSite&) override { return REGDB_E_CLASSNOTREG; }
};

// Builds sheets against a main window of known position. Make() creates a sheet with its pages and
// panels, Open() initialises and activates it, and Key() then sends keys to a chosen widget. The
// page and panel pointers belong to the sheet made last.
class SheetTest : public shell_testing::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Qt needs the application object before the first widget, and the controls are registered
        // before a sheet can ask for its tab control.
        beacon_testing::EnsureWidgetApplication();
        shell_testing::RegisterControls();
        mainWindow = std::make_unique<QWidget>();
        // The small-screen test reads the y of this window as its target.
        mainWindow->setGeometry(40, 30, 900, 700);
    }

    // A sheet of two pages (the first validating as `validation`) and two panels.
    template <class Sheet>
    std::unique_ptr<Sheet> Make(bool leftButtons = true, bool rightButtons = true, int leftHeight = 30)
    {
        // The main window is the sheet's parent, but the caller holds the unique_ptr. As a local
        // of the test it is gone before the fixture's main window, so the parent never deletes it
        // a second time.
        auto sheet = std::make_unique<Sheet>("Sheet", nullptr, 1033, mainWindow.get(), 0);
        // Every call overwrites these members. A test that makes two sheets must read what it
        // needs of the first page before making the second.
        page0 = new TestPage(300, "General");
        page1 = new TestPage(301, "More");
        sheet->AddPage(page0);
        sheet->AddPage(page1);
        left = new Panel(leftButtons, leftHeight);
        right = new Panel(rightButtons, 30);
        left->Create(sheet.get(), 0, 1);
        right->Create(sheet.get(), 0, 2);
        sheet->SetLeftPanel(left);
        sheet->SetRightPanel(right);
        return sheet;
    }
    template <class Sheet>
    void Open(Sheet& sheet, bool plainPlaced = true)
    {
        // The sheet is initialised directly and not through DoModal, so no modal loop runs and the
        // test keeps control.
        ASSERT_TRUE(sheet.OnInitDialog());
        // A plain sheet has its standard buttons hidden and its panels placed by these calls. A
        // tabbed one has done both by the end of OnInitDialog, so its tests pass false.
        if (plainPlaced) {
            sheet.HideStandardButtons();
            sheet.PlaceLeftButtons();
            sheet.PlaceRightButtons();
        }
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    }
    // The focus is set and checked first, so a key is not sent to a widget that could not take it.
    // A failing ASSERT leaves only this helper; the test itself goes on.
    static void Key(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        QTest::keyClick(focus, key, modifiers);
    }
    // Needs a sheet whose OnInitDialog has succeeded, since GetTabs() is null when the tab control
    // could not be created.
    static QWidget* TabWidget(const COrvPropertySheet& sheet) { return sheet.GetTabs()->ControlWidget(); }

    std::unique_ptr<QWidget> mainWindow;
    TestPage* page0 = nullptr;
    TestPage* page1 = nullptr;
    Panel* left = nullptr;
    Panel* right = nullptr;
};

// Names instead of pointers, because the widgets of a case do not exist until its sheet is made.
enum class Target { LeftFirst, LeftLast, RightFirst, RightLast, PageFirst, PageLast, TabControl };

struct FocusCase {
    const char* name;
    bool tabbed;
    bool leftButtons;
    bool rightButtons;
    bool shiftTab; // from the page's first stop; Tab goes from its last
    Target expected;
};

TEST_F(SheetTest, TabAndShiftTabAtThePagesEnds)
{
    // Tab from the page's last edit tries the left panel, then the right one, then goes round to
    // the page's first edit. Shift+Tab from the first edit goes to the tab control on a tabbed
    // sheet. On a plain sheet it tries the right panel, then the left one, then goes round to the
    // page's last edit.
    const FocusCase cases[] = {
        {"tabbed Tab, both panels", true, true, true, false, Target::LeftFirst},
        {"tabbed Tab, right panel only", true, false, true, false, Target::RightFirst},
        {"tabbed Tab, no panel", true, false, false, false, Target::PageFirst},
        {"tabbed Shift+Tab", true, true, true, true, Target::TabControl},
        {"tabbed Shift+Tab, no panel", true, false, false, true, Target::TabControl},
        {"plain Tab, both panels", false, true, true, false, Target::LeftFirst},
        {"plain Tab, right panel only", false, false, true, false, Target::RightFirst},
        {"plain Tab, no panel", false, false, false, false, Target::PageFirst},
        {"plain Shift+Tab, both panels", false, true, true, true, Target::RightLast},
        {"plain Shift+Tab, left panel only", false, true, false, true, Target::LeftLast},
        {"plain Shift+Tab, no panel", false, false, false, true, Target::PageLast},
    };
    for (const FocusCase& c : cases) {
        std::unique_ptr<COrvPropertySheetBase> sheet;
        if (c.tabbed) {
            sheet = Make<TabbedSheet>(c.leftButtons, c.rightButtons);
            Open(*sheet, false);
        } else {
            sheet = Make<PlainSheet>(c.leftButtons, c.rightButtons);
            Open(*sheet);
        }
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so it is sent that way.
        if (c.shiftTab)
            Key(page0->first, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            Key(page0->last, Qt::Key_Tab);
        QWidget* expected = nullptr;
        // Resolved after Make(), which has just set the pointers to this case's widgets.
        switch (c.expected) {
        case Target::LeftFirst: expected = left->first; break;
        case Target::LeftLast: expected = left->last; break;
        case Target::RightFirst: expected = right->first; break;
        case Target::RightLast: expected = right->last; break;
        case Target::PageFirst: expected = page0->first; break;
        case Target::PageLast: expected = page0->last; break;
        // The cast holds because only the tabbed rows of the table expect the tab control.
        case Target::TabControl: expected = TabWidget(static_cast<COrvPropertySheet&>(*sheet)); break;
        }
        EXPECT_EQ(QApplication::focusWidget(), expected) << c.name;
    }
}

TEST_F(SheetTest, TabOnTheTabControlGoesToThePageAndShiftTabToTheRightPanel)
{
    auto sheet = Make<TabbedSheet>();
    Open(*sheet, false);
    Key(TabWidget(*sheet), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page0->first);
    Key(TabWidget(*sheet), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), right->last);
    // Ctrl+Tab on the tab control changes the page, as SheetPageKeys shows, but the focus has to
    // stay on the tab control.
    Key(TabWidget(*sheet), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), TabWidget(*sheet));
}

TEST_F(SheetTest, EscapeKeepsTheSheetOpenAndEnterReachesTheFocusedControl)
{
    auto sheet = Make<TabbedSheet>();
    Open(*sheet, false);
    // A tabbed sheet hides its standard buttons. This one is shown and made the default, so that
    // Enter would have a button to press if the sheet did not leave the key to the edit.
    QPushButton* ok = sheet->Frame().GetButton(1);
    ok->show();
    ok->setDefault(true);
    int okClicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++okClicks; });
    int returns = 0;
    QObject::connect(page0->first, &QLineEdit::returnPressed, [&] { ++returns; });

    // Escape is tried from a page's edit and from the tab control, as the two get their keys in
    // different windows.
    for (QWidget* focus : {static_cast<QWidget*>(page0->first), TabWidget(*sheet)}) {
        Key(focus, Qt::Key_Escape);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->result(), 0);
    }
    // The edit must see Enter exactly once and the default button not at all.
    Key(page0->first, Qt::Key_Return);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(okClicks, 0);
    EXPECT_TRUE(sheet->isVisible());
}

TEST_F(SheetTest, F1OpensTheActivePagesHelpFromThePageAndFromTheSheet)
{
    // Has to exist before the first F1, as it collects the help calls.
    platform::help::HelpRecorder recorder;
    auto sheet = Make<TabbedSheet>();
    Open(*sheet, false);
    Key(page0->last, Qt::Key_F1);
    Key(TabWidget(*sheet), Qt::Key_F1);
    sheet->SetActivePage(1);
    Key(page1->first, Qt::Key_F1);
    // Stops here on a wrong count, since the loop below indexes three entries.
    ASSERT_EQ(recorder.Calls().size(), 3u);
    // The context is 0x20000 plus the page's help id: 131072 + 300 = 131372 for the first page,
    // 131373 for the second. The second entry comes from the tab control and still names the
    // active page.
    const std::uint32_t expected[] = {0x20000 + 300, 0x20000 + 300, 0x20000 + 301};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(recorder.Calls()[i].command, platform::help::HelpCommand::Context);
        EXPECT_EQ(recorder.Calls()[i].context, expected[i]);
    }
}

TEST_F(SheetTest, APageThatFailsValidationKeepsItsTabAndShowsItsError)
{
    struct Case {
        int validation;
        int selected;
        int errorsShown;
    };
    // With -1 the Right key leads back to tab 0 and one error is shown; with 0 tab 1 stays
    // selected and no error appears.
    for (const Case c : {Case{-1, 0, 1}, Case{0, 1, 0}}) {
        auto sheet = Make<TabbedSheet>();
        Open(*sheet, false);
        page0->validation = c.validation;
        Key(TabWidget(*sheet), Qt::Key_Right);
        // The control's selection and the sheet's active page are separate states, so both are
        // checked along with what is visible.
        EXPECT_EQ(sheet->GetTabs()->Driver().Get(Tabs::SelectedTab).iVal, c.selected) << c.validation;
        EXPECT_EQ(sheet->GetActiveIndex(), c.selected) << c.validation;
        EXPECT_EQ(page1->isVisible(), c.selected == 1) << c.validation;
        EXPECT_EQ(page0->isVisible(), c.selected == 0) << c.validation;
        EXPECT_EQ(page0->errorsShown, c.errorsShown) << c.validation;
        EXPECT_EQ(sheet->ValidatePages(), c.validation >= 0);
    }
}

TEST_F(SheetTest, IdlePassesReachTheActivePageOnly)
{
    for (const bool tabbed : {true, false}) {
        std::unique_ptr<COrvPropertySheetBase> sheet;
        if (tabbed) {
            sheet = Make<TabbedSheet>();
            Open(*sheet, false);
        } else {
            sheet = Make<PlainSheet>();
            Open(*sheet);
        }
        // Opening the sheet may already have caused idle passes, so counting starts afresh here.
        page0->idleTexts.clear();
        page1->first->setText("second");
        Key(page0->first, Qt::Key_Z);
        // One key click is a press and a release. Two passes are expected, both with the letter
        // already in the edit, so idle work runs after the key has been handled.
        EXPECT_EQ(page0->idleTexts, (QStringList{"z", "z"})) << tabbed;
        EXPECT_TRUE(page1->idleTexts.empty()) << tabbed;

        // A plain sheet has no tab control to press a key on, so its page is set directly. The
        // Shift key on a panel button then changes nothing but brings an idle pass.
        if (tabbed) {
            Key(TabWidget(static_cast<COrvPropertySheet&>(*sheet)), Qt::Key_Right);
        } else {
            sheet->SetActivePage(1);
            Key(right->first, Qt::Key_Shift);
        }
        ASSERT_EQ(sheet->GetActiveIndex(), 1) << tabbed;
        EXPECT_EQ(page0->idleTexts, (QStringList{"z", "z"})) << tabbed;
        // back() must not be called on an empty list.
        ASSERT_FALSE(page1->idleTexts.empty()) << tabbed;
        EXPECT_EQ(page1->idleTexts.back(), "second") << tabbed;
    }
}

// Ctrl with Tab or Page Down/Up on a sheet of three pages, from a control of
// the shown page or from the tab control.
struct PageKeyCase {
    const char* name;
    int start;                       // the page shown first
    bool fromTabs;                   // the key is pressed on the tab control, else on the page's last edit
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int validation;                  // what the shown page answers when asked
    int expected;                    // the page shown after the key
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its bytes; it has
// to stay in the namespace of PageKeyCase.
void PrintTo(const PageKeyCase& c, std::ostream* os) { *os << c.name; }

class SheetPageKeys : public SheetTest, public ::testing::WithParamInterface<PageKeyCase> {};

TEST_P(SheetPageKeys, ChangeThePageAsAClickOnItsTabWould)
{
    const PageKeyCase& c = GetParam();
    auto sheet = Make<TabbedSheet>();
    auto* page2 = new TestPage(302, "Last");
    // Three pages, because with two the next and the previous page would be the same. Added before
    // Open(), so that the tab control starts with all three tabs.
    sheet->AddPage(page2);
    Open(*sheet, false);
    // Page and tab are both put on the start index, as the test compares both afterwards. The
    // page's answer is set only later, so a refusal cannot disturb this preparation.
    sheet->SetActivePage(c.start);
    sheet->GetTabs()->Driver().Put(Tabs::SelectedTab, Variant(SHORT(c.start)));
    // In the order of the tabs, so an index of the table picks its page.
    TestPage* pages[] = {page0, page1, page2};
    pages[c.start]->validation = c.validation;
    Key(c.fromTabs ? TabWidget(*sheet) : static_cast<QWidget*>(pages[c.start]->last), c.key, c.modifiers);

    EXPECT_EQ(sheet->GetActiveIndex(), c.expected);
    EXPECT_EQ(sheet->GetTabs()->Driver().Get(Tabs::SelectedTab).iVal, c.expected);
    // Exactly one page may be visible, whichever way the key went.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pages[i]->isVisible(), i == c.expected) << i;
    EXPECT_EQ(pages[c.start]->errorsShown, c.validation < 0 ? 1 : 0);
    // The tab control keeps the focus; a page's control hands it to the page shown.
    QWidget* focus = c.fromTabs ? TabWidget(*sheet)
                     : c.expected == c.start ? static_cast<QWidget*>(pages[c.start]->last)
                                             : static_cast<QWidget*>(pages[c.expected]->first);
    EXPECT_EQ(QApplication::focusWidget(), focus);
}

// Ctrl+Shift+Tab arrives as Key_Backtab with both modifiers, so the table pairs kCtrlShift with
// that key.
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier, kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, SheetPageKeys, ::testing::Values(
    PageKeyCase{"CtrlTabOnThePage", 0, false, Qt::Key_Tab, kCtrl, 0, 1},
    PageKeyCase{"CtrlTabOnTheTabs", 1, true, Qt::Key_Tab, kCtrl, 0, 2},
    PageKeyCase{"CtrlTabRoundFromTheLast", 2, false, Qt::Key_Tab, kCtrl, 0, 0},
    PageKeyCase{"CtrlShiftTabRoundFromTheFirst", 0, false, Qt::Key_Backtab, kCtrlShift, 0, 2},
    PageKeyCase{"CtrlShiftTabOnTheTabs", 2, true, Qt::Key_Backtab, kCtrlShift, 0, 1},
    PageKeyCase{"CtrlPageDown", 1, false, Qt::Key_PageDown, kCtrl, 0, 2},
    PageKeyCase{"CtrlPageDownRound", 2, true, Qt::Key_PageDown, kCtrl, 0, 0},
    PageKeyCase{"CtrlPageUpRound", 0, false, Qt::Key_PageUp, kCtrl, 0, 2},
    PageKeyCase{"CtrlPageUp", 2, false, Qt::Key_PageUp, kCtrl, 0, 1},
    PageKeyCase{"ARefusingPageKeepsItsTabAndShowsItsError", 0, false, Qt::Key_Tab, kCtrl, -1, 0},
    PageKeyCase{"ARefusingPageKeepsItsTabOnPageUp", 1, true, Qt::Key_PageUp, kCtrl, -1, 1},
    PageKeyCase{"CtrlAltTabIsNoPageKey", 0, false, Qt::Key_Tab, kCtrl | Qt::AltModifier, 0, 0},
    PageKeyCase{"PageDownAloneIsNoPageKey", 0, false, Qt::Key_PageDown, Qt::NoModifier, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A control that takes every key while it has the focus (a dropped list)
// keeps Ctrl+Tab: the page stays.
TEST_F(SheetTest, ADroppedListKeepsCtrlTab)
{
    auto sheet = Make<TabbedSheet>();
    Open(*sheet, false);
    // Marks the edit as a control that wants all keys, standing in for the dropped list.
    platform::ui::SetWantsAllKeys(page0->first, true);
    Key(page0->first, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), page0->first);
    // The same key on the same edit now changes the page, which proves that the mark alone held it
    // back before.
    platform::ui::SetWantsAllKeys(page0->first, false);
    Key(page0->first, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
}

TEST_F(SheetTest, ATabWhosePageCannotBeShownGivesWayToTheOldTab)
{
    auto sheet = Make<StuckSheet>();
    Open(*sheet, false);
    // Page 0 validates, so the change fails only at SetActivePage(1). The tab control has to
    // return to tab 0 to match the page still shown.
    Key(TabWidget(*sheet), Qt::Key_Right);
    EXPECT_EQ(sheet->GetTabs()->Driver().Get(Tabs::SelectedTab).iVal, 0);
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    EXPECT_TRUE(page0->isVisible());
    // The same for Ctrl+Tab from the page: the focus stays where it was.
    Key(page0->first, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(sheet->GetTabs()->Driver().Get(Tabs::SelectedTab).iVal, 0);
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    EXPECT_TRUE(page0->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), page0->first);
}

TEST_F(SheetTest, ATabControlThatCannotBeCreatedEndsTheSheetWithCancel)
{
    platform::ui::ScopedModalAnswers answers;
    // Would end the dialog with OK if its modal loop ran. The test therefore has two signs that it
    // did not: the result is Cancel and the answer is still waiting.
    answers->Push(platform::ui::ModalAnswers::EndWith(platform::ui::IDOK));
    NoTabsSheet sheet("Sheet", nullptr, 1033, mainWindow.get(), 0);
    sheet.AddPage(new TestPage(300, "General"));
    EXPECT_EQ(sheet.DoModal(), platform::ui::IDCANCEL);
    EXPECT_EQ(answers->Waiting(), 1u); // never run
    EXPECT_EQ(sheet.GetTabs(), nullptr);
}

TEST_F(SheetTest, TheTabControlTakesTheStandardStripsPlaceMovedAndTheSheetGrows)
{
    struct Case {
        int leftHeight;
        bool grownForPanel;
    };
    for (const Case c : {Case{30, false}, Case{120, true}}) {
        // The plain sheet is the measure: its strip, page position and size are read and the
        // tabbed sheet is compared with them.
        auto plain = Make<PlainSheet>(true, true, c.leftHeight);
        ASSERT_TRUE(plain->OnInitDialog());
        const QRect strip = plain->Frame().GetTabControl()->geometry();
        // Read now, because the next Make() points page0 at the other sheet's page.
        const QPoint pagePos = page0->pos();
        const QSize size = plain->size();

        auto sheet = Make<TabbedSheet>(true, true, c.leftHeight);
        ASSERT_TRUE(sheet->OnInitDialog());
        QTabBar* standard = sheet->Frame().GetTabControl();
        // isHidden() and not isVisible(): the sheet is never shown here, so isVisible() would be
        // false for every child.
        EXPECT_TRUE(standard->isHidden());
        EXPECT_EQ(standard->geometry(), strip.translated(7, 16));
        EXPECT_EQ(sheet->GetTabs()->geometry(), strip.translated(7, 16));
        EXPECT_EQ(sheet->GetTabs()->objectName(), "123");
        // One pixel further down than the strip itself, which moves by 16.
        EXPECT_EQ(page0->pos(), pagePos + QPoint(7, 17));
        EXPECT_EQ(sheet->width(), size.width() + 7);
        // QRect::bottom() is the last row inside, so 1 is added for the edge and 16 for the move.
        // A strip from y 10 with height 100 has bottom() 109 and gives 126; a left panel of 120
        // would then make the sheet 246 high.
        const int stripBottom = strip.bottom() + 1 + 16;
        EXPECT_EQ(sheet->height(), c.grownForPanel ? stripBottom + c.leftHeight : size.height() + 16) << c.leftHeight;

        const platform::com::DispatchDriver tabs = sheet->GetTabs()->Driver();
        EXPECT_EQ(tabs.Get(Tabs::TabHeight).iVal, 22 - 5);
        EXPECT_EQ(tabs.Get(Tabs::NumTabs).iVal, 2);
        EXPECT_EQ(tabs.Get(Tabs::SelectedTab).iVal, 0);
        for (int id : {1, 2, 0x3021, 9}) EXPECT_TRUE(sheet->Frame().GetButton(id)->isHidden()) << id;
        // Both panels stand on the bottom edge with their own heights, left and right. With a left
        // panel of 120 its top is 90 above that of the right one.
        EXPECT_EQ(left->geometry(), QRect(0, sheet->height() - c.leftHeight, 100, c.leftHeight));
        EXPECT_EQ(right->geometry(), QRect(sheet->width() - 100, sheet->height() - 30, 100, 30));
        EXPECT_FALSE(left->isHidden());

        // The next page shown takes the moved page's place.
        sheet->SetActivePage(1);
        EXPECT_EQ(page1->pos(), pagePos + QPoint(7, 17));
    }
}

TEST(SheetTabText, PageTitlesAreCutTo102Characters)
{
    // One character short of the limit, so the rows below decide on the 102nd and 103rd character.
    const std::string x101(101, 'x');
    const std::string smile = "\xF0\x9F\x98\x80"; // one character, two UTF-16 units
    std::string umlauts;
    // 102 characters of two bytes each, 204 bytes in all. A limit counted in bytes would cut the
    // text after 51 of them.
    for (int i = 0; i < 102; ++i) umlauts += "\xC3\xA4";
    struct Case {
        std::string title;
        std::string tab;
    } cases[] = {
        {"General", "General"},
        {"", ""},
        {x101 + "y", x101 + "y"},
        {x101 + "yz", x101 + "y"},
        {x101 + smile + "z", x101 + smile},
        {umlauts + "b", umlauts},
    };
    // With the smile as the 102nd character the text has 103 UTF-16 units. It must stay whole
    // while the z after it goes, which a cut by units would get wrong.
    for (const Case& c : cases)
        EXPECT_EQ(COrvPropertySheet::TabText(QString::fromStdString(c.title)), c.tab) << c.title;
}

TEST_F(SheetTest, FitToSmallScreenAlignsWithTheMainWindowOnlyUpTo800By600)
{
    struct Case {
        QSize desktop;
        bool moved;
    };
    // Both sides have to be within the limit: 801 by 600 and 800 by 601 each exceed it by one
    // pixel on one side and leave the window alone.
    for (const Case c : {Case{{800, 600}, true}, Case{{801, 600}, false}, Case{{800, 601}, false},
                         Case{{640, 480}, true}}) {
        PlainSheet sheet("Sheet", nullptr, 1033, mainWindow.get(), 0);
        sheet.desktop = c.desktop;
        // Has no parent, so its position is in screen coordinates, like that of the main window.
        QWidget window;
        window.setGeometry(100, 200, 300, 250);
        const QPoint before = window.pos();
        sheet.FitToSmallScreen(&window);
        // Only y is taken from the main window; x and the size stay.
        EXPECT_EQ(window.pos(), c.moved ? QPoint(before.x(), mainWindow->y()) : before) << c.desktop.width();
        EXPECT_EQ(window.size(), QSize(300, 250));
    }
}

TEST_F(SheetTest, TheBackgroundBitmapIsDrawnOnePixelLeftOverTheBackColour)
{
    // Kept outside the lambda, so the resources outlive the sheet that is given a bare pointer to
    // them.
    const auto bundle = shell_testing::LoadVelBeaconBundle("ENU");
    ASSERT_NE(bundle, nullptr);
    // The resources are set before OnInitDialog, and the sheet is made 600 wide so that the back
    // colour shows to the right of the 480 wide bitmap. The checks in here are EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    const auto grab = [&](bool withSatellite) {
        PlainSheet sheet("Sheet", nullptr, 1033, mainWindow.get(), 0);
        sheet.SetResources(withSatellite ? bundle.get() : nullptr);
        EXPECT_TRUE(sheet.OnInitDialog());
        sheet.resize(600, 200);
        return std::pair(sheet.grab().toImage().convertToFormat(QImage::Format_RGB32), sheet.GetBackground());
    };
    const auto [plain, none] = grab(false);
    EXPECT_TRUE(none.isNull());
    // Taken from the sheet without a bitmap, at a column which the bitmap would not reach either.
    const QRgb back = plain.pixel(500, 0);
    EXPECT_EQ(plain.pixel(0, 0), back);

    const auto [drawn, bitmap] = grab(true);
    ASSERT_EQ(bitmap.size(), QSize(480, 36));
    // The bitmap must differ from the back colour at the start, or drawing nothing there would
    // look the same.
    EXPECT_NE(bitmap.pixel(1, 0), back);
    for (int y : {0, 3}) {
        int shifted = 0; // columns not showing the bitmap's next column
        // Column x shows the bitmap's column x + 1: 0 shows 1, and 478 shows 479, the last one.
        // Each mismatch adds 1, so a failure reports how many columns are wrong.
        for (int x = 0; x < 479; ++x) shifted += drawn.pixel(x, y) != bitmap.pixel(x + 1, y);
        EXPECT_EQ(shifted, 0) << y;
    }
    EXPECT_EQ(drawn.pixel(479, 0), back); // past the bitmap's last column
    EXPECT_EQ(drawn.pixel(500, 0), back);
}

} // namespace

namespace {

// `raised` is empty when no error may come out, and `calls` is the whole expected log of the
// control, its entries divided by bars.
struct ProfileCase {
    const char* name;
    bool patientOverride;
    std::optional<HRESULT> raised;
    const char* calls;
    bool printed;
};

// Prints the name of the case in GoogleTest's messages, as for PageKeyCase.
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }

class SheetProfile : public SheetTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(SheetProfile, PrintsTheUnsavedRecordThroughTheProfileControl)
{
    const ProfileCase& c = GetParam();
    // Set up before printing, so that the control created for this class id follows the script of
    // the case.
    shell_testing::ScopedReportScript script(VELOTHERREPORTSLib::CLSID_CoPatientProfileReport);
    script->patientOverride = c.patientOverride;
    // Never initialised or shown: printing a profile needs only the sheet object.
    auto sheet = Make<COrvPropertySheet>();
    sheet->SetResources(context.hErrorModule);
    beacon::testing::TempDir files;
    const std::string pdf = files.File("profile.pdf");
    platform::ui::ScopedModalAnswers answers;
    // Queued beforehand, because the print dialog would otherwise wait for a user in the middle of
    // the call.
    answers->Push(shell_testing::PrintToPdf(pdf));
    CPatientInfoHolder record;
    record->pszFirstName = platform::com::AllocBstr("Anna");
    record->pszLastName = platform::com::AllocBstr("Berg");

    // Counted before printing, so the comparison at the end shows that no site stays behind, also
    // when an error was raised.
    const auto sites = sheet->findChildren<platform::ui::ControlSite*>().size();
    std::optional<HRESULT> raised;
    // The error is kept and not let through, so that the checks on the log, the file and the
    // cleanup run for both cases.
    try {
        sheet->PrintPatientProfile(nullptr, &record.Get());
    } catch (const platform::com::ComError& error) {
        raised = error.Code();
    }
    EXPECT_EQ(raised, c.raised);
    // The whole log is compared, so a missing, extra or misplaced call fails.
    EXPECT_EQ(shell_testing::CallLog(), c.calls);
    EXPECT_EQ(QFile::exists(QString::fromStdString(pdf)), c.printed);
    // The control went with the printing.
    EXPECT_EQ(shell_testing::Calls().live, 0);
    EXPECT_EQ(sheet->findChildren<platform::ui::ControlSite*>().size(), sites);
}

// In the second case the control has no override: E_NOINTERFACE comes out right after MetaPatient,
// before PreparePrinting, so no file is written. In the first the names of the record reach the
// control before printing is prepared.
INSTANTIATE_TEST_SUITE_P(
    Table, SheetProfile,
    ::testing::Values(ProfileCase{"Printed", true, std::nullopt,
                                  "MetaPatient none|OverridePatientInfo Anna Berg #0|PreparePrinting continue=1 "
                                  "template=1538|BeginPrinting|Print|EndPrinting",
                                  true},
                      ProfileCase{"WithoutOverride", false, E_NOINTERFACE, "MetaPatient none", false}),
    [](const auto& info) { return info.param.name; });

} // namespace
