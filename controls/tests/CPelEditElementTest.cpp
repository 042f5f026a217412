/*
 * Drives the masked edit element directly with keys, characters, mouse events and selections, and
 * checks its text, selection, caret and change reports. The fixture puts the element on a real
 * widget and gives it the focus before each test, taking it away afterwards. Positions count
 * characters, not bytes. Several tests run their inputs in sequence on one element, so the order
 * of the steps is part of what they check.
 */
#include "controls/elements/CPelMaskEditElement.h"

#include "platform/ui/Caret.h"
#include "platform/ui/Clipboard.h"

#include "testing/WidgetApplication.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Counts change reports. Tests set the count to 0 once their text is prepared, so that only the
// input being checked is counted.
struct Changes : CPelElementListener {
    int count = 0;
    void OnElementChanged(CPelElement*) override { ++count; }
};

// A base class because bases are constructed before members: the fixture holds a QWidget, and Qt
// needs its application object to exist before the first widget is made.
struct WidgetApplicationFirst {
    WidgetApplicationFirst() { beacon_testing::EnsureWidgetApplication(); }
};

class EditElement : public ::testing::Test, private WidgetApplicationFirst {
protected:
    void SetUp() override
    {
        host.resize(200, 30);
        host.show();
        edit.SetRect({0, 0, 200, 24});
        edit.SetVisible(true);
        edit.OnSetFocus();
    }
    // Also runs after a test that has already taken the focus away, so losing it twice must do no
    // harm.
    void TearDown() override { edit.OnKillFocus(); }
    struct Sel {
        int start, end, caret;
        friend bool operator==(const Sel&, const Sel&) = default;
    };
    Sel Selection() const
    {
        Sel s{};
        edit.GetSel(&s.start, &s.end);
        s.caret = edit.GetCaretPos();
        return s;
    }

    QWidget host;
    Changes changes;
    // Last of the members, because it is given the addresses of the other two and has to be
    // destroyed before them.
    CPelMaskEditElement edit{&changes, &host};
};

TEST_F(EditElement, SelectionTakesEitherOrderAndMinusOneMeansToTheEnd)
{
    edit.SetText("Hello world");
    edit.SetSel(0, -1);
    EXPECT_EQ(Selection(), (Sel{0, 11, 11}));
    // The second argument is where the caret goes, so (5, 2) selects 2 to 5 with the caret at the
    // left end.
    edit.SetSel(5, 2);
    EXPECT_EQ(Selection(), (Sel{2, 5, 2}));
    edit.SetSel(12, 0); // beyond the text: ignored
    EXPECT_EQ(Selection(), (Sel{2, 5, 2}));
}

// Keys over text whose characters take several bytes: each counts one.
struct KeyStep {
    unsigned vk;
    unsigned flags;
    const char* text;
    int start, end, caret;
};

TEST_F(EditElement, BackspaceAndArrowsStepOverWholeCharacters)
{
    // Four characters in seven bytes: é takes two and € takes three. Position 3 is behind the €,
    // so Backspace must remove all three of its bytes.
    edit.SetText("aé€b");
    edit.SetSel(3, 3);
    const KeyStep steps[] = {
        {CPelEditElement::VK_BACK, 0, "aéb", 2, 2, 2},
        {CPelEditElement::VK_LEFT, 0, "aéb", 1, 1, 1},
        {CPelEditElement::VK_RIGHT, MK_SHIFT, "aéb", 1, 2, 2},
        {CPelEditElement::VK_LEFT, 0, "aéb", 2, 2, 2}, // collapses where the caret is
        {CPelEditElement::VK_HOME, MK_SHIFT, "aéb", 0, 2, 0},
        {CPelEditElement::VK_DELETE, 0, "b", 0, 0, 0},
        {CPelEditElement::VK_END, 0, "b", 1, 1, 1},
    };
    // Each step starts from the state the one before left. For example, Shift+Home extends from
    // position 2 back to 0, and Delete then removes those two characters.
    for (const KeyStep& s : steps) {
        edit.OnKeyDown(s.vk, 1, s.flags);
        EXPECT_EQ(edit.GetText(), s.text) << "key " << s.vk;
        EXPECT_EQ(Selection(), (Sel{s.start, s.end, s.caret})) << "key " << s.vk;
    }
}

TEST_F(EditElement, TheCharacterAfterBackspaceIsNotInserted)
{
    edit.SetText("ab");
    edit.SetSel(2, 2);
    changes.count = 0;
    edit.OnKeyDown(CPelEditElement::VK_BACK, 1, 0);
    // Windows follows the Backspace key with character 8. The key has already deleted, so this
    // character must neither insert nor count; the two changes are the deletion and the ß.
    edit.OnChar(8, 1, 0);
    EXPECT_EQ(edit.GetText(), "a");
    edit.OnChar(U'ß', 1, 0);
    EXPECT_EQ(edit.GetText(), "aß");
    EXPECT_EQ(changes.count, 2);
}

TEST_F(EditElement, CopyWithoutASelectionLeavesTheClipboardAsItWas)
{
    ui::SetClipboardText("kept");
    edit.SetText("text");
    edit.SetSel(1, 1);
    // With Ctrl held, 3, 22 and 24 are the characters of Ctrl+C, Ctrl+V and Ctrl+X.
    edit.OnChar(3, 1, MK_CONTROL);
    EXPECT_EQ(ui::GetClipboardText(), "kept");
    edit.SetSel(1, 3);
    edit.OnChar(3, 1, MK_CONTROL);
    EXPECT_EQ(ui::GetClipboardText(), "ex");
    edit.OnChar(22, 1, MK_CONTROL); // no paste
    EXPECT_EQ(edit.GetText(), "text");
    changes.count = 0;
    edit.OnChar(24, 1, MK_CONTROL);
    EXPECT_EQ(edit.GetText(), "tt");
    EXPECT_EQ(changes.count, 1);
}

TEST_F(EditElement, SameTextChangesNothingAndReportsNothing)
{
    edit.SetText("same");
    changes.count = 0;
    edit.SetText("same");
    EXPECT_EQ(changes.count, 0);
}

TEST_F(EditElement, AReadOnlyElementRefusesEveryKindOfTyping)
{
    CPelEditMask mask;
    mask.SetMask("####");
    edit.SetText("12");
    edit.SetEditable(false);
    // The order matters: the fourth input installs the mask, so the first three test plain typing
    // and the rest masked typing. "####" has no fixed characters, so installing it leaves "12" as
    // it is.
    const std::vector<std::function<void()>> inputs{
        [&] { edit.OnChar(U'3', 1, 0); },
        [&] { edit.OnImeChar(U'漢', 0); },
        [&] { edit.OnKeyDown(CPelEditElement::VK_BACK, 1, 0); },
        [&] {
            edit.SetMask(&mask);
            edit.OnChar(U'3', 1, 0);
        },
        [&] { edit.OnImeChar(U'4', 0); },
        [&] { edit.OnKeyDown(CPelEditElement::VK_DELETE, 1, 0); },
    };
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        inputs[i]();
        EXPECT_EQ(edit.GetText(), "12") << "input " << i;
    }
}

TEST_F(EditElement, MaskedTypingStepsOverFixedCharactersAndRefusesWhatDoesNotFit)
{
    CPelEditMask mask;
    mask.SetMask("##/##/####");
    edit.SetMask(&mask);
    edit.SetText("12");
    // The mask adds its fixed characters even where the digits between them are still missing.
    EXPECT_EQ(edit.GetText(), "12//");
    edit.SetSel(2, 2);
    // The slash is already there, so typing it only moves the caret from 2 to 3. A 7 at the same
    // place is refused, because the first pair of digits is full.
    edit.OnChar(U'/', 1, 0);
    EXPECT_EQ(edit.GetText(), "12//");
    EXPECT_EQ(edit.GetCaretPos(), 3);
    edit.SetSel(2, 2);
    edit.OnChar(U'7', 1, 0);
    EXPECT_EQ(edit.GetText(), "12//");
    EXPECT_EQ(edit.GetCaretPos(), 2);
    edit.OnKeyDown(CPelEditElement::VK_BACK, 1, 0);
    edit.OnChar(8, 1, 0);
    EXPECT_EQ(edit.GetText(), "1//");
    EXPECT_EQ(edit.GetCaretPos(), 1);
}

// Typing a fixed character where the mask awaits it puts it there once.
TEST_F(EditElement, TypingTheFixedCharacterEarlyKeepsOneOfIt)
{
    const struct {
        const char* mask;
        const char* typed;
        const char* text;
    } cases[] = {
        {"XX-X", "a-b", "a-b"}, {"XX-X", "ab-c", "ab-c"}, {"DD.D", "1.5", "1.5"},
        {"X:X:X", "a:b:c", "a:b:c"}, {"XX-XX-X", "a-b-c", "a-b-c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " / " + c.typed);
        CPelEditMask mask;
        mask.SetMask(c.mask);
        edit.SetMask(&mask);
        edit.SetText("");
        edit.SetSel(0, 0);
        // With "XX-X", the dash of "a-b" arrives while the second X is still open; it has to end
        // the short group there without leaving a second dash.
        for (const char* p = c.typed; *p; ++p) edit.OnChar(static_cast<unsigned char>(*p), 1, 0);
        EXPECT_EQ(edit.GetText(), c.text);
        // The mask is local to this pass and the element was given its address, so it is taken off
        // before the mask is destroyed.
        edit.SetMask(nullptr);
    }
}

TEST_F(EditElement, TheCaretStaysVisibleInWideTextAndLosingTheFocusResetsTheScroll)
{
    edit.SetRect({0, 0, 40, 24});
    const std::string text = "A rather long line of text that cannot fit";
    const int end = int(text.size());
    edit.SetText(text);
    edit.SetSel(end, end);
    const gdi::RECT area = edit.TextArea();
    const int x = edit.CaretX(edit.GetCaretPos());
    // A negative offset means that the text has moved left, which brings its end into the narrow
    // area.
    EXPECT_LT(edit.GetScrollOffset(), 0);
    EXPECT_GE(x, area.left);
    EXPECT_LE(x, area.right);
    gdi::POINT caret{};
    ASSERT_TRUE(ui::GetCaretPos(&caret));
    EXPECT_EQ(caret.x, x);
    edit.SetSel(0, 0);
    EXPECT_EQ(edit.CaretX(0), area.left);
    // Scrolls away from the start again; otherwise the offset would be 0 already and the check
    // after losing the focus would prove nothing.
    edit.SetSel(end, end);
    edit.OnKillFocus();
    EXPECT_EQ(edit.GetScrollOffset(), 0);
    EXPECT_EQ(ui::CaretOwner(), 0u);
}

TEST_F(EditElement, AClickPlacesTheCaretNearestThePointAndADragSelects)
{
    edit.SetText("abcdef");
    const int left = edit.CaretX(0);
    const int afterC = edit.CaretX(3);
    // A move with the button down but no press before it must not begin a selection, so the click
    // that follows has to leave an empty one at 3.
    edit.OnMouseMove(MK_LBUTTON, left + 1, 10);
    edit.OnLButtonDown(MK_LBUTTON, afterC + 1, 10);
    EXPECT_EQ(Selection(), (Sel{3, 3, 3}));
    // Dragging left keeps the pressed position 3 as the fixed end and takes the caret to 1.
    edit.OnMouseMove(MK_LBUTTON, edit.CaretX(1), 10);
    edit.OnLButtonUp(0, edit.CaretX(1), 10);
    EXPECT_EQ(Selection(), (Sel{1, 3, 1}));
    // A double click selects the whole text with the caret at its end, although the point is at
    // the left edge.
    edit.OnLButtonDblClk(0, left, 10);
    EXPECT_EQ(Selection(), (Sel{0, 6, 6}));
}

} // namespace
