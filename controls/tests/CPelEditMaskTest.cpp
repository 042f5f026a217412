/*
 * Runs masks over short texts and checks the two ways a text meets its mask: whole, through
 * Format, which rewrites the string in place, and one keystroke at a time, through Insert, which
 * edits the string and answers the new caret or -1. Tables of cases feed the two parameterised
 * suites, and the plain tests cover what a single row can't show: a run of keystrokes, a change of
 * locale, and formatting twice. The mask is set before the first Format or Insert, and text and
 * caret stay with the caller, who passes them in each time.
 */
#include "controls/elements/CPelEditMask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct FormatCase {
    const char* mask;
    const char* text;
    const char* formatted;
};

class Formatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formatting, LaysTheTextOutOnTheMask)
{
    CPelEditMask mask;
    mask.SetMask(GetParam().mask);
    std::string text = GetParam().text;
    mask.Format(text);
    EXPECT_EQ(text, GetParam().formatted);
}

// Characters that don't fit are skipped, and fixed characters still ahead are added even past
// empty places. "1a2/x5" on ##/##/#### takes 1, skips a, takes 2 and the slash, skips x, takes 5
// and then gets the second slash: "12/5/". An empty mask leaves the text as it is.
INSTANTIATE_TEST_SUITE_P(Cases, Formatting,
                         ::testing::Values(FormatCase{"##/##/####", "12", "12//"},
                                           FormatCase{"##/##/####", "12/05/2024", "12/05/2024"},
                                           FormatCase{"##/##/####", "1a2/x5", "12/5/"},
                                           FormatCase{"", "anything", "anything"},
                                           // A character that fits no place is skipped: the point goes to the third digit place.
                                           FormatCase{"###.##", "12.345", "123."},
                                           // Y takes anything but the next fixed character.
                                           FormatCase{"YY-##", "ab-12", "ab-12"},
                                           FormatCase{"YY-##", "a", "a-"},
                                           // Whole characters, however many bytes they take.
                                           FormatCase{"XX:X", "äö:ü", "äö:ü"}));

// One keystroke into a masked text: the text before, the selection, the
// input (special: Backspace or Delete), the text after and the caret answered.
struct InsertCase {
    const char* name;
    const char* mask;
    const char* before;
    // Counted in characters with the end excluded: 1 to 3 in "1234" covers "23". Equal values are
    // a bare caret.
    int selStart, selEnd;
    std::string input;
    bool special;
    const char* after;
    int caret;
};

class Inserting : public ::testing::TestWithParam<InsertCase> {};

TEST_P(Inserting, AdmitsOnlyWhatFitsTheMask)
{
    const InsertCase& c = GetParam();
    CPelEditMask mask;
    mask.SetMask(c.mask);
    std::string text = c.before;
    // The caret and the text are checked apart because a refused key must do both: answer -1 and
    // leave the text as it was.
    EXPECT_EQ(mask.Insert(text, c.selStart, c.selEnd, c.input, c.special), c.caret);
    EXPECT_EQ(text, c.after);
}

// The closing zero makes the array a C string, so the std::string in the case table holds just the
// one key character.
const char kBack[] = {CPelEditMask::kBackspace, 0};
const char kDel[] = {CPelEditMask::kDelete, 0};

INSTANTIATE_TEST_SUITE_P(
    Cases, Inserting,
    ::testing::Values(
        InsertCase{"SlashStepsOverTheMasksSlash", "##/##/####", "12//", 2, 2, "/", false, "12//", 3},
        InsertCase{"DigitWhereTheSlashBelongsIsRefused", "##/##/####", "12//", 2, 2, "5", false, "12//", -1},
        InsertCase{"DigitAfterTheSlash", "##/##/####", "12//", 3, 3, "0", false, "12/0/", 4},
        InsertCase{"FirstDigitOfAPriceAddsThePoint", "###.##", "", 0, 0, "1", false, "1.", 1},
        InsertCase{"FourthDigitWhereThePointBelongsIsRefused", "###.##", "123.", 3, 3, "4", false, "123.", -1},
        InsertCase{"LetterIntoDigitsIsRefused", "###", "1", 1, 1, "a", false, "1", -1},
        InsertCase{"FullTextTakesNothingMore", "##", "12", 1, 1, "3", false, "12", -1},
        InsertCase{"SelectionIsReplaced", "####", "1234", 1, 3, "9", false, "194", 2},
        InsertCase{"StartBeyondTheTextIsRefused", "####", "12", 5, 5, "3", false, "12", -1},
        InsertCase{"NoMaskInsertsAnything", "", "ab", 1, 1, "é", false, "aéb", 2},
        InsertCase{"BackspaceRemovesAWholeCharacter", "", "aéb", 2, 2, kBack, true, "ab", 1},
        InsertCase{"BackspaceAtTheStartRemovesNothing", "", "ab", 0, 0, kBack, true, "ab", 0},
        InsertCase{"DeleteRemovesTheCharacterAtTheCaret", "", "aéb", 1, 1, kDel, true, "ab", 1},
        InsertCase{"SpecialWithASelectionOnlyDeletesIt", "####", "1234", 1, 3, kBack, true, "14", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditMask, TypingDigitsIntoAPriceKeepsWhatFits)
{
    CPelEditMask mask;
    mask.SetMask("###.##");
    std::string text;
    int caret = 0;
    for (char digit : std::string("1234")) {
        const int next = mask.Insert(text, caret, caret, std::string(1, digit), false);
        // A refused key answers -1, which must not become the next caret. The texts run "1.",
        // "12.", "123.", then 4 meets the point at caret 3 and is refused, so the caret stays at
        // 3.
        if (next >= 0) caret = next;
    }
    EXPECT_EQ(text, "123.");
    EXPECT_EQ(caret, 3);
}

TEST(EditMask, DecimalPlacesTakeTheLocalesSeparator)
{
    CPelEditMask mask;
    mask.SetMask("#D#");
    // The locale is changed after the mask is set and the mask is not set again, so the D place
    // has to follow the current locale rather than the one in force at SetMask.
    mask.SetLocale(1031);
    EXPECT_EQ(mask.GetDecimalSeparator(), U',');
    std::string text = "1";
    EXPECT_EQ(mask.Insert(text, 1, 1, ",", false), 2);
    EXPECT_EQ(text, "1,");
    EXPECT_EQ(mask.Insert(text, 1, 1, ".", false), -1);

    mask.SetLocale(1033);
    std::string english = "1";
    EXPECT_EQ(mask.Insert(english, 1, 1, ".", false), 2);
    EXPECT_EQ(mask.Insert(english, 1, 1, ",", false), -1);
}

} // namespace

// Formatting a formatted text changes nothing, whatever the mask kind.
TEST(Formatting, FormattedTextFormatsToItself)
{
    const char* masks[] = {"XX-X", "XX-XX-X", "DD.D", "D-D", "X:X:X", "##/##/####", "###.##", "YY-##", "XX:X", "X#-X", "XXX", "-XX", "XX-"};
    const char* texts[] = {"",   "a",    "a-",    "a--",  "-",     "--a",  "ab",  "ab-c", "a-b-c", "12",
                           "1.", "1.2.", "1-2",   "..",   "12/05", "x/y",  "äö:", "a::b", "1a2/x5", "-a-b-"};
    for (const char* m : masks) {
        CPelEditMask mask;
        mask.SetMask(m);
        for (const char* t : texts) {
            SCOPED_TRACE(std::string(m) + " / " + t);
            std::string once = t;
            // Only stability is checked here, not what the first pass makes of the text. One mask
            // object serves all the texts of its row, so Format must not carry anything over from
            // one text to the next.
            mask.Format(once);
            std::string twice = once;
            mask.Format(twice);
            EXPECT_EQ(twice, once);
        }
    }
}

TEST(Formatting, TextStoppingAtAFixedCharacterKeepsItOnce)
{
    CPelEditMask mask;
    mask.SetMask("XX-X");
    // The dash in the text and the dash of the mask are the same one; "a--" would mean it was both
    // copied and added.
    std::string text = "a-";
    mask.Format(text);
    EXPECT_EQ(text, "a-");
}
