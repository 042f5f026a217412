/*
 * Exercises the masked edit control as its user and its container do. Keys, clicks, pasted and
 * input-method text go to its window, properties go through the dispatch driver, and the results
 * are read from the text property, the fired events and the dialog's record of bound notices. The
 * fixture puts a plain line edit beside the control so that focus can leave and return, and logs
 * events with the time of a virtual clock, which moves only when a test advances it. Parameterised
 * tables cover typing under masks, what each way into the field selects, and older saved states.
 */
#include "PelControlsFixture.h"
#include "PelHostDialog.h"
#include "PelTestValues.h"

#include "PelControls/PelControlsIds.h"
#include "platform/com/ComError.h"
#include "platform/com/PropertyBag.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/Timers.h"
#include "platform/ui/VirtualTimerClock.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace platform;
using namespace PelControlsLib;

namespace {

class PelMEditTest : public PelControlsFixture {
protected:
    void SetUp() override
    {
        PelControlsFixture::SetUp();
        dialog.resize(240, 120);
        site = new ui::ControlSite(&dialog, 1001);
        site->setGeometry(10, 10, 120, 22);
        ASSERT_EQ(site->Create("PelControls.PelMEdit.1"), S_OK);
        other = new QLineEdit(&dialog);
        other->setGeometry(10, 60, 100, 22);
        dialog.show();
        dialog.activateWindow();
        // Qt gives keyboard focus only inside the active window, so Focus and Leave depend on this
        // wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        edit = site->Driver();
        // Attached after the window is up, so the log starts with what the test itself causes. The
        // stock key events are logged in order to show that they do not arrive.
        site->Events()
            .On(PelMEditDisp::ClickDrop, [this] { Log("ClickDrop"); })
            .On(PelMEditDisp::ClickSpin, [this](SHORT button) { Log("ClickSpin(" + std::to_string(button) + ")"); })
            .On(PelMEditDisp::Change, [this] { Log("Change"); })
            .On(PelStockDisp::KeyDown, [this](SHORT*, SHORT) { Log("KeyDown"); })
            .On(PelStockDisp::KeyPress, [this](SHORT*) { Log("KeyPress"); })
            .On(PelStockDisp::KeyUp, [this](SHORT*, SHORT) { Log("KeyUp"); });
    }
    void Log(std::string what) { log.emplace_back(clock->NowMs(), std::move(what)); }
    // The names without their times, for tests in which only the order matters.
    std::vector<std::string> Events() const
    {
        std::vector<std::string> names;
        for (const auto& [at, name] : log) names.push_back(name);
        return names;
    }
    QWidget* Window() const { return site->ControlWidget(); }
    std::string Text() const { return TextOf(edit.Get("text")); }
    // Types each character as the keyboard would (QTest knows no keys for non-ASCII characters).
    void Type(const char* utf8)
    {
        for (QChar ch : QString::fromUtf8(utf8)) {
            // Only digits get a key code, 7 becoming Key_0 + 7, which is Key_7. Other characters
            // have code 0 and travel in the event's text alone.
            QKeyEvent press(QEvent::KeyPress, ch.isDigit() ? Qt::Key_0 + ch.digitValue() : 0, Qt::NoModifier, ch);
            // sendEvent delivers at once and does not take the event over, so a local object will
            // do and the text is up to date when Type returns.
            QApplication::sendEvent(Window(), &press);
            QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, ch);
            QApplication::sendEvent(Window(), &release);
        }
    }
    void Focus()
    {
        Window()->setFocus();
        // Lets work queued by the focus change finish before the test goes on.
        QApplication::processEvents();
    }
    // Moves the focus to the line edit, which is what makes the control treat its entry as
    // finished.
    void Leave()
    {
        other->setFocus();
        QApplication::processEvents();
    }
    com::IPersistBag* Persist()
    {
        // Asked for once and then kept; a failed query leaves null and is tried again on the next
        // call.
        if (!persist) site->Control()->QueryInterface(com::IPersistBag::Iid, persist.ReleaseAndGetVoidAddress());
        return persist.Get();
    }

    // The clock and its scope are declared before the dialog: the virtual clock is in place before
    // the control exists and is withdrawn only after the dialog is gone.
    std::shared_ptr<ui::VirtualTimerClock> clock = std::make_shared<ui::VirtualTimerClock>();
    ui::ScopedTimerClock scoped{clock};
    PelHostDialog dialog;
    ui::ControlSite* site = nullptr;
    QLineEdit* other = nullptr;
    com::DispatchDriver edit;
    com::ComPtr<com::IPersistBag> persist;
    std::vector<std::pair<std::uint64_t, std::string>> log;
};

// What typing gives under a mask: each placeholder kind, a full mask, free text.
struct TypingCase {
    const char* mask;
    // When false, the mask is ignored and any text is taken, as ab is under ##/##.
    bool useMaskChars;
    const char* typed;
    // The text property afterwards, with the fixed characters in it.
    const char* text;
};

class PelMEditTyping : public PelMEditTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(PelMEditTyping, TypedCharactersFitTheMaskOrAreRefused)
{
    const TypingCase& c = GetParam();
    // The mask goes in before the typing, so every character is checked against it.
    edit.Put("EditMask", com::Variant(c.mask));
    edit.Put("UseMaskChars", com::Variant(c.useMaskChars));
    Focus();
    Type(c.typed);
    EXPECT_EQ(Text(), c.text);
    // The keys and characters are the control's own: the stock key events never arise.
    for (const std::string& e : Events()) EXPECT_TRUE(e == "Change") << e;
}

// A fixed character belongs to the text even if it was not typed: 123 leaves 12/, because the
// slash follows the filled places and the 3 does not fit there. The cases are named by index,
// since gtest allows only letters, digits and underscores in a test name and the masks hold
// others.
INSTANTIATE_TEST_SUITE_P(
    Masks, PelMEditTyping,
    ::testing::Values(TypingCase{"##/##", true, "12ab/34", "12/34"}, // letters refused, the slash stepped over
                      TypingCase{"##/##", false, "ab", "ab"},        // free text without the mask
                      TypingCase{"##/##", true, "12/3456", "12/34"}, // a full mask takes no more
                      TypingCase{"##/##", true, "123", "12/"},       // a digit where the slash belongs is refused
                      TypingCase{"XX", true, "a\xC3\xA9!", "a\xC3\xA9"},      // any character, up to the mask's length
                      TypingCase{"D-#", true, "x7-y8", "7-8"},       // digits only, no letters
                      TypingCase{"YY-##", true, "ab-12", "ab-12"},   // anything but the fixed character, stepped over
                      TypingCase{"#", true, "\xC3\xA9", ""},         // a non-ASCII letter is no digit
                      TypingCase{"", true, "free text", "free text"}),
    [](const auto& info) { return std::to_string(info.index); });

// Whether typing replaces the text or goes in at the caret, by how the user
// came into the field: Tab selects the text; a click that brings the focus
// selects a value (a number, or any text its spin buttons step, such as a
// time; free text keeps the caret where it was clicked); a click in the
// focused field places the caret; Ctrl+A selects everything.
enum class Reach { Tab, Click, ClickAgain, ClickThenCtrlA };

struct ReplaceCase {
    // Becomes part of the test's name, so it may hold only letters and digits.
    const char* name;
    const char* mask;
    // Put into SelectOnFocus; when false, a click leaves just the caret, even in a number.
    bool selectOnFocus;
    bool spin; // spin buttons beside the text
    const char* text;
    // How the focus gets into the control before typing starts.
    Reach reach;
    const char* typed;
    const char* result;
};

// gtest finds this function by the argument's type and prints the name in a failure, not the raw
// bytes of the structure.
void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.name; }

class PelMEditReplacing : public PelMEditTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(PelMEditReplacing, TypingReplacesWhatTheWayInSelected)
{
    const ReplaceCase& c = GetParam();
    edit.Put("EditMask", com::Variant(c.mask));
    edit.Put("SelectOnFocus", com::Variant(c.selectOnFocus));
    edit.Put("SpinButton", com::Variant(c.spin));
    edit.Put("text", com::Variant(c.text));
    // The focus must start outside, or the first click would already count as one in the focused
    // field.
    Leave();
    const QPoint end(90, 11); // past the text, left of the spin buttons
    switch (c.reach) {
    // The key goes to the line edit, from which Tab moves on to the control.
    case Reach::Tab: QTest::keyClick(other, Qt::Key_Tab); break;
    case Reach::Click: QTest::mouseClick(Window(), Qt::LeftButton, {}, end); break;
    case Reach::ClickAgain:
    case Reach::ClickThenCtrlA:
        // This click brings the focus and may select; the next one finds the focus there and only
        // places the caret.
        QTest::mouseClick(Window(), Qt::LeftButton, {}, end);
        QTest::mouseClick(Window(), Qt::LeftButton, {}, end);
        break;
    }
    // Typed events are sent straight to the window, so a wrong focus would otherwise go unnoticed.
    ASSERT_EQ(QApplication::focusWidget(), Window());
    if (c.reach == Reach::ClickThenCtrlA) QTest::keyClick(Window(), Qt::Key_A, Qt::ControlModifier);
    Type(c.typed);
    EXPECT_EQ(Text(), c.result);
}

// A replaced text leaves only what was typed; a caret behind the text appends. So 0.0 and a typed
// 4 give 4 when selected and 0.04 with SelectOnFocus off, and a second click turns 12.5 and 1 into
// 12.51. A D or # mask is enough to make the text a value, with or without spin buttons; under X
// it takes the spin buttons, so 9:30 PM is replaced while ab becomes abc.
INSTANTIATE_TEST_SUITE_P(
    WaysIn, PelMEditReplacing,
    ::testing::Values(ReplaceCase{"NumberByTab", "DDDDD", true, true, "0.0", Reach::Tab, "4", "4"},
                      ReplaceCase{"NumberByClick", "DDDDD", true, true, "0.0", Reach::Click, "4", "4"},
                      ReplaceCase{"NumberWithoutSpinByClick", "DDDDD", true, false, "0.0", Reach::Click, "4", "4"},
                      ReplaceCase{"WholeNumberByClick", "###", true, true, "120", Reach::Click, "7", "7"},
                      ReplaceCase{"NumberClickedAgain", "DDDDD", true, true, "12.5", Reach::ClickAgain, "1", "12.51"},
                      ReplaceCase{"FreeTextByClick", "XXXXXX", true, false, "ab", Reach::Click, "c", "abc"},
                      ReplaceCase{"SpunTimeByClick", "XXXXXXXXXX", true, true, "9:30 PM", Reach::Click, "1000", "1000"},
                      ReplaceCase{"SpunTimeClickedAgain", "XXXXXXXXXX", true, true, "9:30", Reach::ClickAgain, "5",
                                  "9:305"},
                      ReplaceCase{"NumberWithoutSelectOnFocus", "DDDDD", false, true, "0.0", Reach::Click, "4", "0.04"},
                      ReplaceCase{"NumberCtrlA", "DDDDD", true, true, "12.5", Reach::ClickThenCtrlA, "3", "3"},
                      ReplaceCase{"FreeTextCtrlA", "XXXXXX", true, false, "ab", Reach::ClickThenCtrlA, "z", "z"},
                      ReplaceCase{"UnmaskedCtrlA", "", true, false, "free", Reach::ClickThenCtrlA, "x", "x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PelMEditTest, TheTextHoldsTypedAndFixedCharactersNeverPlaceholders)
{
    edit.Put("EditMask", com::Variant("##/##"));
    // The empty second place leaves no blank or placeholder behind, yet the slash after it is
    // kept.
    edit.Put("text", com::Variant("1"));
    EXPECT_EQ(Text(), "1/");
    // A put text is fitted like a typed one: the a is dropped, the slash matches the fixed one,
    // and 56 finds no place left.
    edit.Put("text", com::Variant("1a2/3456"));
    EXPECT_EQ(Text(), "12/34");
}

TEST_F(PelMEditTest, AtDesignTimeTheControlShowsItsMaskAndTellsATextChangeOnce)
{
    PelHostDialog design;
    // Set before the control is created, so it starts out in design mode.
    design.userMode = false;
    ui::ControlSite designed(&design, 3);
    ASSERT_EQ(designed.Create("PelControls.PelMEdit.1"), S_OK);
    std::vector<std::string> seen;
    designed.Events().On(PelMEditDisp::Change, [&] { seen.push_back("Change"); });
    designed.Driver().Put("EditMask", com::Variant("##/##"));
    EXPECT_EQ(TextOf(designed.Driver().Get("text")), "##/##");
    designed.Driver().Put("text", com::Variant("12/34"));
    // The handler was attached before the mask was put, so this single entry covers both puts:
    // showing the mask tells no change of its own. At run time a new text tells it twice.
    EXPECT_EQ(seen, std::vector<std::string>{"Change"});
}

TEST_F(PelMEditTest, PastingAndInputMethodTextMustFitTheMask)
{
    edit.Put("EditMask", com::Variant("##"));
    Focus();
    ui::SetClipboardText("ab");
    // The paste goes through the control's own key handling, with letters that a # mask refuses.
    QTest::keyClick(Window(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(), "");
    QInputMethodEvent letters;
    // A commit string arrives whole and not key by key, so the mask has to be applied to several
    // characters in one event.
    letters.setCommitString("x\xC3\xA9");
    QApplication::sendEvent(Window(), &letters);
    EXPECT_EQ(Text(), "");
    QInputMethodEvent digits;
    digits.setCommitString("42");
    // Both digits fit, so one event fills the mask.
    QApplication::sendEvent(Window(), &digits);
    EXPECT_EQ(Text(), "42");
}

TEST_F(PelMEditTest, UpAndDownGoToTheContainerOnlyWithSpinButtons)
{
    edit.Put("text", com::Variant("keep"));
    // Putting the text has already told a change; clearing leaves only what the keys cause.
    log.clear();
    Focus();
    QTest::keyClick(Window(), Qt::Key_Up);
    QTest::keyClick(Window(), Qt::Key_Down);
    EXPECT_TRUE(Events().empty());
    edit.Put("SpinButton", com::Variant(true));
    QTest::keyClick(Window(), Qt::Key_Up);
    QTest::keyClick(Window(), Qt::Key_Down);
    // 0 stands for up and 1 for down.
    EXPECT_EQ(Events(), (std::vector<std::string>{"ClickSpin(0)", "ClickSpin(1)"}));
    // The control only reports the step; changing the value is left to the container.
    EXPECT_EQ(Text(), "keep");
}

TEST_F(PelMEditTest, AHeldSpinButtonRepeatsAfterTheDelayThenAtTheRateAndTheDropButtonClicksOnRelease)
{
    edit.Put("SpinButton", com::Variant(true));
    // The control is 120 wide, so the inside ends at 120 - 2 = 118. Each button takes 16 from
    // there: the spin buttons start at 102 and the drop button, to their left, at 86.
    edit.Put("DropButton", com::Variant(true));
    // Inside the sunken border (2): spin buttons 102..118, the drop button 86..102.
    QTest::mousePress(Window(), Qt::LeftButton, {}, QPoint(110, 4));
    // Long enough for the press, the delay and two repeats, and short of the next one at 350.
    clock->Advance(320);
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, QPoint(110, 4));
    // More time after the release must add nothing to the log.
    clock->Advance(200);
    using Log = std::vector<std::pair<std::uint64_t, std::string>>;
    // The press counts at once, at 0. The first repeat follows after 200 and the others every 50,
    // at 250 and 300. Log is the local alias here and hides the fixture's method.
    EXPECT_EQ(log, (Log{{0, "ClickSpin(0)"}, {200, "ClickSpin(0)"}, {250, "ClickSpin(0)"}, {300, "ClickSpin(0)"}}));
    log.clear();
    // The inside runs from 2 to 20 in height, so 17 lies in the lower button and 4, used above, in
    // the upper one.
    QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(110, 17));
    QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(94, 10));
    EXPECT_EQ(Events(), (std::vector<std::string>{"ClickSpin(1)", "ClickDrop"}));
}

TEST_F(PelMEditTest, LeavingTrimsBlanksWithChangeOnlyWhenTrimmingIsAsked)
{
    const struct {
        bool trim;
        const char* after;
    } cases[] = {{true, "a b"}, {false, "  a   b  "}};
    for (const auto& c : cases) {
        for (const char* name : {"RemoveLeadingSpaces", "RemoveTrailingSpaces", "CollapseMultipleSpaces"})
            edit.Put(name, com::Variant(c.trim));
        // Empties the field, so that the second pass does not type after the text of the first.
        edit.Put("text", com::Variant(""));
        Focus();
        Type("  a   b  ");
        // Typing tells changes too; both records are cleared so that only those caused by leaving
        // are counted.
        log.clear();
        dialog.changed.clear();
        Leave();
        // All three flags work together on the typed text: the outer blanks go and the three inner
        // ones become one, which gives "a b".
        EXPECT_EQ(Text(), c.after);
        EXPECT_EQ(!Events().empty(), c.trim) << c.trim;
        // The bound notice must go with the event: both come when the text was trimmed, neither
        // when it was not.
        EXPECT_EQ(!dialog.changed.empty(), c.trim) << c.trim;
    }
}

TEST_F(PelMEditTest, SetTextKeepsItsBlanksUntilTheFocusLeavesAndTellsTheChangeEachTime)
{
    edit.Put("text", com::Variant(" x "));
    edit.Put("text", com::Variant(" x "));
    EXPECT_EQ(Text(), " x ");
    // A new text: once directly and once through the text's change report; the same text once.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Change", "Change", "Change"}));
    // The container's notices match the events: two for the new text and one for the same text
    // again.
    EXPECT_EQ(std::count(dialog.changed.begin(), dialog.changed.end(), PelStockDisp::Text), 3);
    // The control had no focus while the text was put. It has to gain the focus before it can lose
    // it, and losing it is what trims.
    Focus();
    Leave();
    EXPECT_EQ(Text(), "x");
}

TEST_F(PelMEditTest, ADisabledDirectEntryRefusesTypingAtOnce)
{
    Focus();
    Type("ab");
    // Put while the control has the focus, so the flag must work without the field being entered
    // again.
    edit.Put("DisableDirectEntry", com::Variant(true));
    Type("cd");
    EXPECT_EQ(Text(), "ab");
}

TEST_F(PelMEditTest, OverLongTextIsRefusedAndTheTextKept)
{
    edit.Put("text", com::Variant("kept"));
    const std::string tooLong(40000, 'x');
    // The put must fail as a whole; a text cut to fit would show up in the next line.
    EXPECT_THROW(edit.Put("text", com::Variant(tooLong.c_str())), com::ComError);
    EXPECT_EQ(Text(), "kept");
}

TEST_F(PelMEditTest, ValuesOutOfRangeAreReplaced)
{
    // As in the frame, each property has a fixed replacement and not a nearest limit: Alignment 5
    // becomes 0 although 2 is valid, and BorderType gives 3 for both 4 and -1. The valid pairs,
    // Alignment 2 and RepeatRate 60, show that good values pass unchanged.
    const struct {
        const char* name;
        SHORT put, stored;
    } clamps[] = {{"DropWidth", 0, 2},     {"SpinWidth", -4, 2},    {"Alignment", 5, 0},   {"Alignment", 2, 2},
                  {"ArrowSize", 2, 0},     {"BorderType", 4, 3},    {"BorderType", -1, 3}, {"InitialDelay", 3, 10},
                  {"RepeatRate", 9, 10},   {"RepeatRate", 60, 60}};
    for (const auto& c : clamps) {
        edit.Put(c.name, com::Variant(c.put));
        EXPECT_EQ(edit.Get(c.name).iVal, c.stored) << c.name << " " << c.put;
    }
}

TEST_F(PelMEditTest, TheBagKeepsEveryPropertyButTheText)
{
    const std::vector<std::pair<const char*, com::Variant>> values{
        {"DisabledBackColor", com::Variant(LONG(0x010101))}, {"BorderColor", com::Variant(LONG(0x020202))},
        {"DropBackColor", com::Variant(LONG(0x030303))},     {"DropForeColor", com::Variant(LONG(0x040404))},
        {"SpinBackColor", com::Variant(LONG(0x050505))},     {"SpinForeColor", com::Variant(LONG(0x060606))},
        {"TransparentColor", com::Variant(LONG(0x070707))},  {"ArrowSize", com::Variant(SHORT(1))},
        {"BorderType", com::Variant(SHORT(1))},              {"DropButton", com::Variant(true)},
        {"DropWidth", com::Variant(SHORT(20))},              {"SpinButton", com::Variant(true)},
        {"SpinWidth", com::Variant(SHORT(12))},              {"InitialDelay", com::Variant(SHORT(300))},
        {"RepeatRate", com::Variant(SHORT(40))},             {"EditMask", com::Variant("##-##")},
        {"Alignment", com::Variant(SHORT(2))},               {"UseMaskChars", com::Variant(false)},
        {"SelectOnFocus", com::Variant(false)},              {"UseAmbientFont", com::Variant(false)},
        {"RemoveLeadingSpaces", com::Variant(false)},        {"RemoveTrailingSpaces", com::Variant(false)},
        {"CollapseMultipleSpaces", com::Variant(false)},     {"DisableDirectEntry", com::Variant(true)},
        {"SelectOnSetText", com::Variant(false)},
    };
    for (const auto& [name, value] : values) edit.Put(name, value);
    // Put so that there is a text which could be saved; the bag must not hold it, and the copy
    // must come up empty.
    edit.Put("text", com::Variant("12-34"));
    com::PropertyBag saved;
    ASSERT_EQ(Persist()->SaveToBag(saved), S_OK);
    EXPECT_EQ(saved.Find("text"), nullptr);
    ui::ControlSite copy(&dialog, 2);
    ASSERT_EQ(copy.Create("PelControls.PelMEdit.1"), S_OK);
    com::ComPtr<com::IPersistBag> copyPersist;
    ASSERT_EQ(copy.Control()->QueryInterface(com::IPersistBag::Iid, copyPersist.ReleaseAndGetVoidAddress()), S_OK);
    ASSERT_EQ(copyPersist->LoadFromBag(saved), S_OK);
    // Compared as text, so colours, numbers, booleans and the mask need only one check.
    for (const auto& [name, value] : values) EXPECT_EQ(TextOf(copy.Driver().Get(name)), TextOf(value)) << name;
    EXPECT_EQ(TextOf(copy.Driver().Get("text")), "");
}

// Older states lack the later flags, which keep their defaults.
struct OldState {
    com::BagVersion version;
    // Booleans are read as text here, -1 for true and 0 for false.
    const char* trimming;   // what each trimming flag reads after loading all stored false
    const char* direct;     // DisableDirectEntry after loading it stored true
    const char* selectSet;  // SelectOnSetText after loading it stored false
};

class PelMEditOldStates : public PelMEditTest, public ::testing::WithParamInterface<OldState> {};

TEST_P(PelMEditOldStates, LaterPropertiesAreReadOnlyFromTheirVersionOn)
{
    const OldState& s = GetParam();
    com::PropertyBag bag;
    // The bag holds every later flag whatever its version, so only the version can decide which of
    // them are read.
    bag.SetVersion(s.version);
    for (const char* name : {"RemoveLeadingSpaces", "RemoveTrailingSpaces", "CollapseMultipleSpaces"})
        bag.Write(name, com::Variant(false));
    bag.Write("DisableDirectEntry", com::Variant(true));
    bag.Write("SelectOnSetText", com::Variant(false));
    bag.Write("EditMask", com::Variant("##"));
    ASSERT_EQ(Persist()->LoadFromBag(bag), S_OK);
    for (const char* name : {"RemoveLeadingSpaces", "RemoveTrailingSpaces", "CollapseMultipleSpaces"})
        EXPECT_EQ(TextOf(edit.Get(name)), s.trimming) << name;
    EXPECT_EQ(TextOf(edit.Get("DisableDirectEntry")), s.direct);
    EXPECT_EQ(TextOf(edit.Get("SelectOnSetText")), s.selectSet);
    // The mask is read from each of the versions tested, which shows that the bag as a whole was
    // accepted.
    EXPECT_EQ(TextOf(edit.Get("EditMask")), "##");
}

INSTANTIATE_TEST_SUITE_P(Versions, PelMEditOldStates,
                         ::testing::Values(OldState{{1, 2}, "-1", "0", "-1"}, OldState{{1, 4}, "0", "0", "-1"},
                                           OldState{{1, 8}, "0", "-1", "-1"}, OldState{{1, 12}, "0", "-1", "0"}),
                         [](const auto& info) { return std::to_string(info.index); });

} // namespace
