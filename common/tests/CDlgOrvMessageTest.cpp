/*
 * Runs the message dialogs through DoModal and checks what they show and which number they return.
 * A test first registers a callback in answers; DoModal then opens the dialog, the callback
 * inspects and ends it, and DoModal returns the matching answer. So the callback must be in place
 * before the call. Controls are reached through sites named by their numeric ids. The dialogs need
 * the control library registered and a locale loaded, which the fixture does before each of its
 * tests; one test leaves the registration out to check the failure answer.
 */
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/CDlgOrvValidate.h"
#include "VelUtilities/HelpMissing.h"
#include "VelUtilities/Locale.h"
#include "VelUtilities/PelControls.h"

#include "platform/com/Activation.h"
#include "platform/help/HelpRecorder.h"
#include "platform/oleobjects/OlePicture.h"
#include "platform/sys/Library.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/ModalAnswers.h"

#include "testing/ImageInk.h"
#include "testing/TempRegistry.h"
#include "testing/WidgetApplication.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace PelControlsLib;
using platform::help::HelpCommand;
using platform::help::HelpRecorder;
using platform::ui::ControlSite;
using platform::ui::ScopedModalAnswers;
using Dlg = CDlgOrvMessage;

namespace {

constexpr std::uint32_t kRequiredField = 0x4F2F001F;   // "Required Field\n%1 must be filled in."
constexpr std::uint32_t kValueOutOfRange = 0x4F2F0022; // "...\nPlease enter a value between %1 and %2 %3."
constexpr std::uint32_t kMissing = 0x4F2F7FFF;
constexpr int kFrame = 208, kText = 206, kYes = 202, kNo = 204, kContinue = 203, kCancel = 209, kHelp = 201;
constexpr int kButtonIds[] = {kYes, kNo, kContinue, kCancel, kHelp};

// Sites carry their numeric id as object name. findChild gives null for an unknown id and the
// callers use the result directly, so the id must exist in the dialog.
ControlSite* Site(QDialog& dialog, int id) { return dialog.findChild<ControlSite*>(QString::number(id)); }
// Searches for any QWidget, not just a ControlSite, because it is also used for the places 210 to
// 213 that buttons are laid out on.
QRect Place(QDialog& dialog, int id) { return dialog.findChild<QWidget*>(QString::number(id))->geometry(); }
std::string Caption(QDialog& dialog, int id)
{
    return platform::com::BstrToUtf8(Site(dialog, id)->Driver().Get(PelStockDisp::Caption).bstrVal);
}
void Click(QDialog& dialog, int id)
{
    QTest::mouseClick(Site(dialog, id)->ControlWidget(), Qt::LeftButton, {}, {8, 8});
}
// The placed buttons as Tab reaches them from the leftmost one.
std::vector<int> TabOrder(QDialog& dialog)
{
    // The first loop holds at most one id and replaces it when a visible button lies further left.
    // With Yes at 211, No at 212 and Help at 213 it ends with Yes, whatever the order of
    // kButtonIds.
    std::vector<int> order;
    for (int id : kButtonIds) {
        QWidget* control = Site(dialog, id)->ControlWidget();
        if (!Site(dialog, id)->isVisible() || !control) continue;
        // Start at the leftmost button; follow the chain once round.
        if (!order.empty() && Site(dialog, id)->x() >= Site(dialog, order.front())->x()) continue;
        order = {id};
    }
    if (order.empty()) return order;
    QWidget* start = Site(dialog, order.front())->ControlWidget();
    // Qt's focus chain is a ring, so the walk ends when it is back at start. Widgets that are not
    // visible buttons of this dialog are passed over; the example above gives Yes, No, Help.
    for (QWidget* w = start->nextInFocusChain(); w != start; w = w->nextInFocusChain())
        for (int id : kButtonIds)
            if (Site(dialog, id)->isVisible() && Site(dialog, id)->ControlWidget() == w) order.push_back(id);
    return order;
}
// The placed buttons by their places, left to right (place 210 is leftmost).
std::vector<int> LeftToRight(QDialog& dialog, std::vector<std::pair<int, int>> placed)
{
    // Sorts by the x of the place, not by its number. Help at 213, No at 212 and Yes at 211 become
    // Yes, No, Help, ready to compare with TabOrder.
    std::sort(placed.begin(), placed.end(), [&dialog](auto a, auto b) {
        return Place(dialog, a.second).x() < Place(dialog, b.second).x();
    });
    std::vector<int> ids;
    for (const auto& [id, place] : placed) ids.push_back(id);
    return ids;
}
void Activate(QDialog& dialog)
{
    // Key presses sent to QApplication::focusWidget() need an active window, as that pointer is
    // null without one.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}
// The colour in the middle of the frame's picture (null colour without one).
QColor IconColour(QDialog& dialog)
{
    const platform::com::Variant picture = Site(dialog, kFrame)->Driver().Get(PelFrameDisp::Picture);
    platform::com::ComPtr<IPicture> p;
    // A missing picture, or one without IPicture or a bitmap, yields an invalid QColor. That
    // equals the QColor() which the button test expects for rows without an icon.
    if (picture.vt != VT_DISPATCH || !picture.pdispVal ||
        FAILED(picture.pdispVal->QueryInterface(IPicture::Iid, p.ReleaseAndGetVoidAddress())))
        return {};
    platform::gdi::HBITMAP bitmap = nullptr;
    if (FAILED(p->get_Handle(&bitmap)) || !bitmap) return {};
    const QImage image = platform::gdi::ImageFromBitmap(bitmap);
    return image.pixelColor(image.width() / 2, image.height() * 2 / 3);
}

// PelControls registered into a registry of the test's own, the message
// dialogs' language loaded, modal runs and help calls recorded.
class MessageDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        ASSERT_TRUE(VelUtilities::SetLocale(1033));
        // Static, so the library is loaded by the first test and stays loaded for later ones.
        // Loading needs BEACON_BIN_DIR in the environment.
        static platform::sys::Library controls;
        if (!controls.IsLoaded()) {
            ASSERT_EQ(controls.Load(std::string(std::getenv("BEACON_BIN_DIR")) + "/PelControls.so"), 0u);
        }
        auto reg = controls.Function<DllRegisterServerFn>("DllRegisterServer");
        ASSERT_NE(reg, nullptr);
        // Registration is repeated although the library stays loaded, because each test gets its
        // own registry object. That member is constructed before SetUp runs, so the entries go
        // there.
        ASSERT_EQ(reg(), S_OK);
    }

    beacon::testing::TempRegistry registry;
    ScopedModalAnswers answers;
    HelpRecorder help;
};

// One row of the button table. The answers are 2 for Cancel or closing the window, 3 for Continue,
// 4 for Yes and 5 for No. Icon 204 is the warning picture and has nothing to do with the No
// button, whose id happens to be the same number.
struct ButtonCase {
    const char* name;
    std::uint32_t type;                      // with kValidate: DLG_HELP asks for Help
    bool validate;                           // shown by CDlgOrvValidate
    std::vector<std::pair<int, int>> placed; // button, place
    int focus;
    int icon;  // 204, 205 or 0
    int press; // button clicked, 0 to close the window
    int expected;
};

// Lets gtest print a failing row by its name instead of its raw bytes. It is found through the
// type's namespace, so it must stay beside ButtonCase.
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class MessageDialogButtons : public MessageDialog, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(MessageDialogButtons, PlacedFocusedIconAndAnswer)
{
    const ButtonCase& c = GetParam();
    answers->Push([&](QDialog& dialog) {
        for (int id : kButtonIds) {
            // A button absent from placed must be hidden; a listed one must cover exactly the
            // rectangle of its place.
            const auto placed = std::find_if(c.placed.begin(), c.placed.end(), [id](auto p) { return p.first == id; });
            ASSERT_EQ(Site(dialog, id)->isVisible(), placed != c.placed.end()) << id;
            if (placed != c.placed.end()) {
                EXPECT_EQ(Site(dialog, id)->geometry(), Place(dialog, placed->second)) << id;
            }
        }
        // dialog.focusWidget() is the dialog's own record of its focus and doesn't need an active
        // window, so no Activate call comes first.
        EXPECT_EQ(dialog.focusWidget(), Site(dialog, c.focus)->ControlWidget());
        EXPECT_EQ(TabOrder(dialog), LeftToRight(dialog, c.placed));
        EXPECT_EQ(Site(dialog, kFrame)->isVisible(), c.icon != 0);
        const QColor expectedIcon = c.icon == 204 ? QColor(255, 204, 0) : c.icon == 205 ? QColor(220, 0, 0) : QColor();
        EXPECT_EQ(IconColour(dialog), expectedIcon);
        // Without an icon the text starts at the icon's left edge.
        const QRect frame = Site(dialog, kFrame)->geometry(), text = Site(dialog, kText)->geometry();
        if (c.icon != 0) {
            EXPECT_GT(text.left(), frame.right());
        } else {
            EXPECT_EQ(text.left(), frame.left());
        }
        if (c.press)
            Click(dialog, c.press);
        else
            dialog.close();
    });
    // The validate rows pass on just the help bit of type. Their expected Continue button and
    // warning icon therefore come from CDlgOrvValidate itself.
    const int result = c.validate ? CDlgOrvValidate().DoModal(kRequiredField, c.type & Dlg::DLG_HELP, {"Name"})
                                  : CDlgOrvMessage().DoModal(kRequiredField, c.type, {"Name"});
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_TRUE(help.Calls().empty());
}

// The rows below fill the places from 213 leftwards in the order Help, Cancel, Continue, No, Yes.
// There are four places, so 0x1F, which asks for all five buttons, drops Yes and puts No at 210.
// Focus starts on the leftmost button unless DLG_DEFAULT_NO is set and No is shown.
constexpr std::uint32_t kYesNoWarning = Dlg::DLG_YES | Dlg::DLG_NO | Dlg::DLG_ICON_WARNING;
// clang-format off
const ButtonCase kButtonCases[] = {
    // name, type, validate, placed, focus, icon, press, expected
    {"YesNoWarningYes", kYesNoWarning, false, {{kNo, 213}, {kYes, 212}}, kYes, 204, kYes, 4},
    {"YesNoWarningNo", kYesNoWarning, false, {{kNo, 213}, {kYes, 212}}, kYes, 204, kNo, 5},
    // The delete question: Tab runs Yes, No, Help as they read.
    {"YesNoHelpNo", kYesNoWarning | Dlg::DLG_HELP, false, {{kHelp, 213}, {kNo, 212}, {kYes, 211}}, kYes, 204, kNo, 5},
    {"ContinueAloneClosed", Dlg::DLG_CONTINUE, false, {{kContinue, 213}}, kContinue, 0, 0, 2},
    {"CancelHelp", Dlg::DLG_CANCEL | Dlg::DLG_HELP, false, {{kHelp, 213}, {kCancel, 212}}, kCancel, 0, kCancel, 2},
    {"AllFiveShowFourNoYes", 0x1F, false, {{kHelp, 213}, {kCancel, 212}, {kContinue, 211}, {kNo, 210}}, kNo, 0,
     kContinue, 3},
    {"ContinueError", Dlg::DLG_CONTINUE | Dlg::DLG_ICON_ERROR, false, {{kContinue, 213}}, kContinue, 205, kContinue, 3},
    {"WarningBeatsError", Dlg::DLG_CONTINUE | Dlg::DLG_ICON_WARNING | Dlg::DLG_ICON_ERROR, false, {{kContinue, 213}},
     kContinue, 204, kContinue, 3},
    {"ValidateWithHelp", Dlg::DLG_HELP, true, {{kHelp, 213}, {kContinue, 212}}, kContinue, 204, kContinue, 3},
    {"ValidateClosed", 0, true, {{kContinue, 213}}, kContinue, 204, 0, 2},
    // No as the default keeps its place; only the focus moves to it.
    {"YesNoDefaultNo", kYesNoWarning | Dlg::DLG_DEFAULT_NO, false, {{kNo, 213}, {kYes, 212}}, kNo, 204, kYes, 4},
    {"AllFiveDefaultNo", 0x1F | Dlg::DLG_DEFAULT_NO, false,
     {{kHelp, 213}, {kCancel, 212}, {kContinue, 211}, {kNo, 210}}, kNo, 0, kNo, 5},
    {"DefaultNoWithoutNo", Dlg::DLG_CONTINUE | Dlg::DLG_DEFAULT_NO, false, {{kContinue, 213}}, kContinue, 0, kContinue,
     3},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Table, MessageDialogButtons, ::testing::ValuesIn(kButtonCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first line of a message becomes the window title and the rest the text, in which %1, %2 and
// so on are replaced by the inserts in order.
struct TextCase {
    const char* name;
    std::uint32_t id;
    std::vector<std::string> inserts;
    std::string title, text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class MessageDialogTexts : public MessageDialog, public ::testing::WithParamInterface<TextCase> {};

TEST_P(MessageDialogTexts, TitleAndTextFromTheMessageTable)
{
    const TextCase& c = GetParam();
    answers->Push([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), c.title);
        EXPECT_EQ(Caption(dialog, kText), c.text);
        EXPECT_EQ(Caption(dialog, kContinue), "Continue");
        Click(dialog, kContinue);
    });
    EXPECT_EQ(CDlgOrvMessage().DoModal(c.id, Dlg::DLG_CONTINUE, c.inserts), 3);
}

// Surplus inserts are ignored, and markers without an insert stay in the text: with just x,
// "between %1 and %2 %3" reads "between x and %2 %3". An id missing from the table still opens a
// dialog, with both texts empty, that can be answered with 3.
const TextCase kTextCases[] = {
    {"InsertFilledIn", kRequiredField, {"x"}, "Required Field", "x must be filled in."},
    {"ExtraInsertsUnused", kRequiredField, {"x", "y", "z"}, "Required Field", "x must be filled in."},
    {"MissingInsertsStayAsWritten",
     kValueOutOfRange,
     {"x"},
     "Value Out of Range",
     "Please enter a value between x and %2 %3."},
    {"NoInsertsAtAll", kRequiredField, {}, "Required Field", "%1 must be filled in."},
    {"MissingIdShowsEmptyTexts", kMissing, {"x"}, "", ""},
};
INSTANTIATE_TEST_SUITE_P(Table, MessageDialogTexts, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageDialog, HelpOpensTheMessagesDiagnosticsTopicAndLeavesTheDialogOpen)
{
    answers->Push([&](QDialog& dialog) {
        // Help doesn't end the dialog, so its effect can be checked while the dialog is still
        // open. The message's own id serves as the help context.
        Click(dialog, kHelp);
        ASSERT_EQ(help.Calls().size(), 1u);
        EXPECT_EQ(help.Calls()[0].command, HelpCommand::Context);
        EXPECT_EQ(help.Calls()[0].context, kRequiredField);
        EXPECT_TRUE(help.Calls()[0].file.ends_with("/VelBeaconDiagENU.hlp")) << help.Calls()[0].file;
        EXPECT_TRUE(dialog.isVisible());
        Activate(dialog);
        // F1 acts like the Help button because this message offers Help; the count rises from 1 to
        // 2.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        EXPECT_EQ(help.Calls().size(), 2u);
        Click(dialog, kCancel);
    });
    EXPECT_EQ(CDlgOrvMessage().DoModal(kRequiredField, Dlg::DLG_CANCEL | Dlg::DLG_HELP, {"x"}), 2);
}

TEST_F(MessageDialog, KeysEscapeStaysF1WithoutHelpNothingEnterPressesTheFocusedButton)
{
    answers->Push([&](QDialog& dialog) {
        Activate(dialog);
        ASSERT_EQ(QApplication::focusWidget(), Site(dialog, kYes)->ControlWidget());
        // Without a Cancel button Escape must not pick an answer to a Yes or No question. Return
        // comes last since it presses the focused Yes and ends the dialog with 4.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(help.Calls().empty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(CDlgOrvMessage().DoModal(kRequiredField, Dlg::DLG_YES | Dlg::DLG_NO, {"x"}), 4);
}

// Escape answers Cancel where the message offers it, and the only answer of
// a message with one button; a question without Cancel stays (above).
TEST_F(MessageDialog, EscapeAnswersCancelOrTheOnlyButton)
{
    // Help doesn't count as an answer: Continue with Help still has one way to answer, so Escape
    // gives 3. Where Cancel is among the buttons, Escape gives 2.
    const struct {
        std::uint32_t type;
        int answer;
    } cases[] = {{Dlg::DLG_ICON_WARNING | Dlg::DLG_CONTINUE, 3},
                 {Dlg::DLG_ICON_ERROR | Dlg::DLG_CONTINUE | Dlg::DLG_HELP, 3},
                 {Dlg::DLG_CONTINUE | Dlg::DLG_CANCEL, 2},
                 {Dlg::DLG_YES | Dlg::DLG_NO | Dlg::DLG_CANCEL, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        answers->Push([&](QDialog& dialog) {
            Activate(dialog);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_FALSE(dialog.isVisible());
            // Keeps a failed check from leaving DoModal waiting. The dialog ends with -2, which
            // matches none of the expected answers, so the comparison below fails as well.
            if (dialog.isVisible()) dialog.done(-2);
        });
        EXPECT_EQ(CDlgOrvMessage().DoModal(kRequiredField, c.type, {"x"}), c.answer);
    }
}

// The refusal that names the workstation holding the database, with inserts
// a clinic meets: every word of it shows inside its box, none below.
TEST_F(MessageDialog, TheHeldDatabaseMessageShowsWholeInsideItsBox)
{
    constexpr std::uint32_t kHeldElsewhere = 0x4F2F008A;
    const std::vector<std::vector<std::string>> inserts = {
        {"/home/reception/.local/share/beacon/Data/Beacon.mdb", "FRONT-DESK", "2026-12-17 08:30", "2026-12-17 16:45",
         "/home/reception/.local/share/beacon/Data/Beacon.lock.holder"},
        {"/mnt/praxis/Beacon/Data/Beacon.mdb", "Empfang", "2026-12-17 08:30", "2026-12-17 08:31",
         "/mnt/praxis/Beacon/Data/Beacon.lock.holder"},
        {"/srv/clinic-share/beacon/Data/Beacon.mdb", "EXAM-ROOM-2-WEST-WING", "2026-12-01 07:05", "2026-12-17 23:59",
         "/srv/clinic-share/beacon/Data/Beacon.lock.holder"},
    };
    for (const auto& values : inserts) {
        SCOPED_TRACE(values[1]);
        answers->Push([&](QDialog& dialog) {
            ControlSite* text = Site(dialog, kText);
            // Keeps the size the dialog gave the control, before it is enlarged. The width stays
            // the same afterwards so that the lines wrap at the same points.
            const QSize box = text->size();
            // The same control, given all the room it could use.
            text->resize(box.width(), 2000);
            const QImage room = text->grab().toImage();
            const QRect ink = beacon_testing::InkBox(room, room.rect(), room.pixel(room.width() - 1, room.height() - 1));
            // An empty box would have its bottom above the control and pass the next check with no
            // text drawn at all.
            EXPECT_FALSE(ink.isEmpty());
            // Rows count from 0: in a box 60 high the last ink row may be 59, and the text then
            // needs 60 rows.
            EXPECT_LT(ink.bottom(), box.height()) << "the text needs " << ink.bottom() + 1 << " of " << box.height();
            Click(dialog, kContinue);
        });
        EXPECT_EQ(CDlgOrvMessage().DoModal(kHeldElsewhere, Dlg::DLG_ICON_WARNING | Dlg::DLG_CONTINUE, values), 3);
    }
}

TEST_F(MessageDialog, EnterAnswersNoWhereNoIsTheDefault)
{
    answers->Push([&](QDialog& dialog) {
        Activate(dialog);
        ASSERT_EQ(QApplication::focusWidget(), Site(dialog, kNo)->ControlWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(CDlgOrvMessage().DoModal(kRequiredField, Dlg::DLG_YES | Dlg::DLG_NO | Dlg::DLG_DEFAULT_NO, {"x"}), 5);
}

TEST_F(MessageDialog, AVeryLongTextIsCutWithAnEllipsisAndTheDialogStaysOnScreenSized)
{
    std::string word;
    for (int i = 0; i < 20000; ++i) word += "word ";
    answers->Push([&](QDialog& dialog) {
        // Counted as a QString because the ellipsis takes three bytes in UTF-8 but one unit here:
        // 2000 characters of text plus the ellipsis make 2001.
        const QString shown = QString::fromStdString(Caption(dialog, kText));
        EXPECT_EQ(shown.size(), 2001);
        EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
        EXPECT_LT(dialog.height(), 500);
        Click(dialog, kContinue);
    });
    EXPECT_EQ(CDlgOrvMessage().DoModal(kRequiredField, Dlg::DLG_CONTINUE, {word}), 3);
}

TEST_F(MessageDialog, TheTextAndTheIconSitOnTheDialogsOwnBackground)
{
    answers->Push([&](QDialog& dialog) {
        const QImage shot = dialog.grab().toImage();
        const QColor back = shot.pixelColor(2, 2); // the dialog's own background, outside every control
        for (int id : {kText, kFrame}) {
            const QRect place = Site(dialog, id)->geometry();
            // Inside a corner of the control, where neither text nor icon lies.
            EXPECT_EQ(shot.pixelColor(place.right() - 3, place.bottom() - 3), back) << id;
        }
        Click(dialog, kContinue);
    });
    // The warning icon is requested so that the frame is visible and its background can be sampled
    // too.
    EXPECT_EQ(CDlgOrvMessage().DoModal(kRequiredField, Dlg::DLG_CONTINUE | Dlg::DLG_ICON_WARNING, {"Name"}), 3);
}

TEST_F(MessageDialog, AWorkerThreadsCallRunsOnTheGuiThreadAndGetsTheButtonPressed)
{
    QThread* answeredOn = nullptr;
    answers->On(kRequiredField, [&](QDialog& dialog) {
        answeredOn = QThread::currentThread();
        Click(dialog, kNo);
    });
    // Set last by the worker, after result. The loop below polls it while handling events: the
    // dialog has to run on this thread, so calling join() straight away would leave both threads
    // waiting for each other.
    std::atomic<bool> done{false};
    int result = 0;
    Qt::HANDLE workerId = nullptr;
    std::thread worker([&] {
        workerId = QThread::currentThreadId();
        result = CDlgOrvMessage().DoModal(kRequiredField, Dlg::DLG_YES | Dlg::DLG_NO, {"x"});
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(result, 5);
    EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread());
    // The run is recorded with the message, its inserts and the worker that asked.
    ASSERT_EQ(answers->Runs().size(), 1u);
    const auto& run = answers->Runs()[0];
    EXPECT_EQ(run.id, kRequiredField);
    EXPECT_EQ(run.type, std::uint32_t(Dlg::DLG_YES | Dlg::DLG_NO));
    EXPECT_EQ(run.inserts, std::vector<std::string>{"x"});
    EXPECT_EQ(run.thread, workerId);
    EXPECT_NE(run.thread, QThread::currentThreadId());
}

// A plain TEST, because the MessageDialog fixture would register the controls. The locale is
// loaded as usual, so the missing registration is what brings the -1, a value that no button
// returns.
TEST(MessageDialogWithoutControls, DoModalAnswersMinusOneAndShowsNothing)
{
    beacon_testing::EnsureWidgetApplication();
    ASSERT_TRUE(VelUtilities::SetLocale(1033));
    beacon::testing::TempRegistry empty; // PelControls not registered
    ScopedModalAnswers answers;
    EXPECT_EQ(CDlgOrvMessage().DoModal(kRequiredField, Dlg::DLG_CONTINUE, {"x"}), -1);
    EXPECT_EQ(CDlgOrvValidate().DoModal(kRequiredField, true, {"x"}), -1);
    EXPECT_TRUE(answers->Titles().empty());
}

} // namespace

// Help asked for without a help file installed says so, naming the topic
// or the contents and the file, instead of doing nothing.
TEST_F(MessageDialog, MissingHelpIsToldWithItsTopicAndFile)
{
    // The handlers replaced here are kept and put back before the test ends. The fixture's
    // recorder has to step aside, since it would take the calls before the default handler could
    // find the file missing.
    platform::help::HelpHandler previous = platform::help::SetMissingHelpHandler(&VelUtilities::ShowHelpMissing);
    platform::help::HelpHandler recorder = platform::help::SetHelpHandler({}); // the default handler
    std::vector<std::string> texts;
    for (int i = 0; i < 2; ++i)
        answers->Push([&](QDialog& dialog) {
            texts.push_back(Caption(dialog, kText));
            EXPECT_EQ(Site(dialog, kFrame)->isVisible(), true); // the warning icon
            dialog.done(Dlg::kContinue);
        });
    beacon::testing::TempDir folder;
    platform::help::ShowTopic(folder.File("VelBeaconENU.hlp"), 138087);
    platform::help::ShowContents(folder.File("VelBeaconENU.hlp"));
    platform::help::SetHelpHandler(std::move(recorder));
    platform::help::SetMissingHelpHandler(std::move(previous));

    EXPECT_EQ(answers->Titles(), (std::vector<QString>{QStringLiteral("Help"), QStringLiteral("Help")}));
    // The texts name the file without its folder, so they don't depend on the temporary path.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "No help is installed for topic 138087 of the help file VelBeaconENU.hlp. Help files are "
                         "not shipped with this version of the program.",
                         "No help is installed: the contents of the help file VelBeaconENU.hlp cannot be shown. Help "
                         "files are not shipped with this version of the program."}));
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_TRUE(help.Calls().empty());
}
