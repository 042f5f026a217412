/*
 * Checks how a date or time picture becomes a list of fields, and how that list shows, reads,
 * steps and completes text. Use() builds the list on a fake owner, and the list then reaches the
 * members, the shown text and the selection through that owner. Stepping a field goes through
 * ChangeMember, which rebuilds the shown text, while values set directly appear there only after
 * Show(). Most behaviour is laid down in tables of cases, with separate tests for the clock
 * halves, the month names and the locales' own pictures.
 */
#include "controls/dedit/CPelDEditFieldList.h"
#include "controls/elements/Utf8Chars.h"

#include "platform/sys/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::locale::LocaleItem;

// The control as the fields see it: members, the shown text (rebuilt after
// every stepped change, as the control does) and the selection.
class FakeOwner : public CPelDEditFieldOwner {
public:
    // Filled in advance because GetMember and M() read with at(), which throws for a missing key.
    // In a day, month or year, 0 means that nothing has been entered.
    std::map<DEditMember, short> members{{DEditMember::Day, 0}, {DEditMember::Month, 0}, {DEditMember::Year, 0},
                                         {DEditMember::Hour, 0}, {DEditMember::Minute, 0}};
    bool fourDigits = false;
    std::string text;
    int selStart = -1, selEnd = -1;
    int changes = 0;
    platform::locale::LCID ambient = 1033;
    // Not owned. Show() goes through it, so Use() must run before SetDate() or any stepping key.
    CPelDEditFieldList* list = nullptr;

    short GetMember(DEditMember m) const override { return members.at(m); }
    // Neither rebuilds the text nor counts a change, so `text` keeps its old content until Show()
    // is called.
    void StoreMember(DEditMember m, short value) override { members[m] = value; }
    void ChangeMember(DEditMember m, short value) override
    {
        members[m] = value;
        ++changes;
        Show();
    }
    bool GetForceFourDigitYears() const override { return fourDigits; }
    std::string GetEditText() const override { return text; }
    void SetEditSel(int start, int end, bool) override
    {
        selStart = start;
        selEnd = end;
    }
    platform::locale::LCID GetAmbientLocale() const override { return ambient; }
    void Show() { text = list->GetText(); }
};

class FieldListTest : public ::testing::Test {
protected:
    void Use(short formatType, const std::string& picture)
    {
        list = CPelDEditFieldList::FromPicture(formatType, owner, picture);
        // Set again on each call, because the assignment above destroys the previous list. The
        // members are not reset, so a test can switch pictures and go on with the same date.
        owner.list = list.get();
    }
    void SetDate(short day, short month, short year)
    {
        owner.members[DEditMember::Day] = day;
        owner.members[DEditMember::Month] = month;
        owner.members[DEditMember::Year] = year;
        owner.Show();
    }
    std::string Selected() const
    {
        // Cuts by bytes, which agrees with character positions only in ASCII text; the tests that
        // call this show nothing else.
        return owner.selStart < 0 ? std::string("<none>") : owner.text.substr(std::size_t(owner.selStart),
                                                                            std::size_t(owner.selEnd - owner.selStart));
    }
    short M(DEditMember m) const { return owner.members.at(m); }

    // Declared before `list` so that it is destroyed after the list that was built on it.
    FakeOwner owner;
    std::unique_ptr<CPelDEditFieldList> list;
};

// A picture, the fields it gives ("prefix|specifier" each) and the mask.
struct PictureCase {
    const char* name;
    short formatType;
    const char* picture;
    std::vector<std::string> fields;
    const char* mask;
};

class Pictures : public FieldListTest, public ::testing::WithParamInterface<PictureCase> {};

// The mask joins each field's prefix with its placeholders: # for a digit and Y for a letter of a
// name or tag. A one-letter specifier still takes two digits, since its value is shown padded: "d"
// gives ## and day 1 appears as 01.
TEST_P(Pictures, GiveTheirFieldsPrefixesAndMask)
{
    const PictureCase& c = GetParam();
    Use(c.formatType, c.picture);
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < list->FieldCount(); ++i) {
        const CPelDEditField& f = list->Field(i);
        // Both parts are converted to UTF-8 so that a separator such as an en dash can be compared
        // with the byte strings in the table.
        fields.push_back(pel::EncodeUtf8(f.GetPrefix()) + "|" + pel::EncodeUtf8(f.GetSpecifier()));
    }
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(list->GetMask(), c.mask);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pictures,
    ::testing::Values(
        PictureCase{"DayMonthYear", 0, "dd/MM/yyyy", {"|dd", "/|MM", "/|yyyy"}, "##/##/####"},
        // The era and the blank before it go.
        PictureCase{"EraAtTheEnd", 0, "dd/MM/yyyy gg", {"|dd", "/|MM", "/|yyyy"}, "##/##/####"},
        // With the era in front, its blank stays as the year's prefix.
        PictureCase{"EraInFront", 0, "gg yyyy/MM/dd", {" |yyyy", "/|MM", "/|dd"}, " ####/##/##"},
        // The seconds go; the tag is as wide as the longer designator.
        PictureCase{"TwelveHourClock", 1, "h:mm:ss tt", {"|h", ":|mm", " |tt"}, "##:## YY"},
        PictureCase{"TwoTimeFields", 1, "HH:mm", {"|HH", ":|mm"}, "##:##"},
        PictureCase{"EmptyDatePicture", 0, "", {"|dd", "/|MM", "/|yyyy"}, "##/##/####"},
        PictureCase{"EmptyTimePicture", 1, "", {"|hh", ":|mm", " |tt"}, "##:## YY"},
        // Text after the last field is not kept.
        PictureCase{"TrailingLiteral", 0, "yyyy.MM.dd.", {"|yyyy", ".|MM", ".|dd"}, "####.##.##"},
        // Fewer letters give fewer fields, never an empty one.
        PictureCase{"TwoDateLetters", 0, "MM/yyyy", {"|MM", "/|yyyy"}, "##/####"},
        PictureCase{"NoDateLetter", 0, "abc", {}, ""},
        PictureCase{"NonAsciiSeparators", 0, "d\xE2\x80\x93M\xE2\x80\x93yy",
                    {"|d", "\xE2\x80\x93|M", "\xE2\x80\x93|yy"}, "##\xE2\x80\x93##\xE2\x80\x93##"},
        PictureCase{"NamedMonth", 0, "MMM d yyyy", {"|MMM", " |d", " |yyyy"}, "YYY ## ####"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FieldListTest, EveryPictureOfTheLocalesMasksOnlyDigitsAndNames)
{
    for (platform::locale::LCID lcid : {1031u, 1033u, 1036u, 1040u, 1041u, 1043u, 1045u, 1053u, 2057u, 3082u}) {
        owner.ambient = lcid;
        for (short type : {short(0), short(1)}) {
            Use(type, platform::locale::GetLocaleInfo(lcid, type == 0 ? LocaleItem::ShortDate : LocaleItem::TimeFormat));
            // The comparison adds 1 for locale 1033, whose time picture carries the AM/PM tag as a
            // third field. The other locales listed are expected to give hour and minute alone.
            EXPECT_EQ(list->FieldCount(), type == 0 ? 3u : 2u + (lcid == 1033)) << lcid;
            const std::string mask = list->GetMask();
            // X and D must not turn up, since a field's mask uses just # and Y as placeholders;
            // the locale's separators stand between them.
            EXPECT_EQ(mask.find_first_of("XD"), std::string::npos) << lcid << " " << mask;
            EXPECT_NE(mask.find('#'), std::string::npos) << lcid;
        }
    }
}

TEST_F(FieldListTest, TheTwelveHourClockShowsAndReadsTheHalfOfTheDay)
{
    // The hour member holds 0 to 23 and only the text is split into halves: 15 is shown as 03 PM,
    // and reading 09 PM stores 9 + 12 = 21. The tag is read without regard to case.
    Use(1, "hh:mm tt");
    owner.members[DEditMember::Hour] = 15;
    owner.members[DEditMember::Minute] = 7;
    EXPECT_EQ(list->GetText(), "03:07 PM");
    list->SetText("09:30 PM");
    EXPECT_EQ(M(DEditMember::Hour), 21);
    EXPECT_EQ(M(DEditMember::Minute), 30);
    list->SetText("09:30 am");
    EXPECT_EQ(M(DEditMember::Hour), 9);
    // Midnight is stored as 0 but shown as 12 AM. The minute is still the 30 read above.
    owner.members[DEditMember::Hour] = 0;
    EXPECT_EQ(list->GetText(), "12:30 AM");
}

TEST_F(FieldListTest, ShortFieldsAreReadUpToTheNextSeparator)
{
    Use(0, "dd/MM/yyyy");
    // Each number ends where the next field's prefix begins, so one digit is enough: "5/" stores
    // day 5. Showing the date pads it again to 05.
    list->SetText("5/3/2001");
    EXPECT_EQ(M(DEditMember::Day), 5);
    EXPECT_EQ(M(DEditMember::Month), 3);
    EXPECT_EQ(M(DEditMember::Year), 2001);
    EXPECT_EQ(list->GetText(), "05/03/2001");
    // Values are not limited while reading; a text without the prefix leaves the rest.
    list->SetText("45-07-1999");
    EXPECT_EQ(M(DEditMember::Day), 45);
    EXPECT_EQ(M(DEditMember::Month), 3);
}

struct YearCase {
    const char* picture;
    // Matters because two digits equal to those already shown leave the whole year alone: with
    // 1965 on show, reading 65 keeps 1965 instead of picking a century afresh.
    short shown; // the year before the text is read
    const char* text;
    short year;
};

class TwoDigitYears : public FieldListTest, public ::testing::WithParamInterface<YearCase> {};

TEST_P(TwoDigitYears, ReadIntoTheirCentury)
{
    // Pins today to a day in 2026 so that the results do not depend on when the test runs. The
    // lone digit 7 then becomes 2027, in the decade of that day, while 69 becomes 2069 and 70
    // becomes 1970. An empty year reads as 0, and a four-digit picture takes 0201 as it stands, as
    // 201.
    const platform::sys::ScopedClock clock(platform::sys::MakeDate(2026, 12, 14));
    Use(0, GetParam().picture);
    SetDate(1, 1, GetParam().shown);
    list->SetText(GetParam().text);
    EXPECT_EQ(M(DEditMember::Year), GetParam().year);
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoDigitYears,
                         ::testing::Values(YearCase{"dd/MM/yy", 0, "01/01/69", 2069},
                                           YearCase{"dd/MM/yy", 0, "01/01/70", 1970},
                                           // Digits left as shown keep the century.
                                           YearCase{"dd/MM/yy", 1965, "02/01/65", 1965},
                                           YearCase{"dd/MM/yy", 0, "01/01/00", 0},
                                           YearCase{"dd/MM/yy", 1965, "01/01/", 0},
                                           YearCase{"d/M/y", 0, "1/1/7", 2027},
                                           YearCase{"dd/MM/yyyy", 1965, "01/01/0201", 201}));

TEST_F(FieldListTest, FourDigitYearsAreForcedOnEveryYearPicture)
{
    Use(0, "dd/MM/yy");
    // Switched on after the list was built, so the mask and the text have to ask the owner each
    // time they are made; a width fixed in Use() would fail here.
    owner.fourDigits = true;
    SetDate(2, 1, 1965);
    EXPECT_EQ(list->GetMask(), "##/##/####");
    EXPECT_EQ(owner.text, "02/01/1965");
}

TEST_F(FieldListTest, MonthNamesComeFromTheAmbientLocale)
{
    owner.ambient = 1031;
    Use(0, "MMM d yyyy");
    SetDate(1, 0, 2001);
    // Month 0 has no name, so zeros fill its place, as many as the picture has letters.
    EXPECT_EQ(owner.text, "000 01 2001");
    // Names match without regard to case, yet the month is shown again in the locale's own
    // spelling, "Mrz".
    list->SetText("mrz 01 2001");
    EXPECT_EQ(M(DEditMember::Month), 3);
    // Reading text changes the members but not what the owner shows, hence the explicit refresh
    // before the check.
    owner.Show();
    EXPECT_EQ(owner.text, "Mrz 01 2001");
    list->SetText("xyz 1 2001"); // no name: the month stays
    EXPECT_EQ(M(DEditMember::Month), 3);

    Use(0, "MMMM d yyyy");
    EXPECT_EQ(list->GetMask(), "YYYYYYYYY ## ####"); // as long as "September"
    owner.Show();
    EXPECT_EQ(owner.text, "M\xC3\xA4rz 01 2001");
    list->SetText("Dezember 1 2001");
    EXPECT_EQ(M(DEditMember::Month), 12);
    // The capital umlaut must match the small one, so folding ASCII letters alone would not do.
    // The month was moved to 12 just before, so a failed match could not pass as 3.
    list->SetText("M\xC3\x84RZ 1 2001");
    EXPECT_EQ(M(DEditMember::Month), 3);
}

// A key with the caret at a position of a shown date: the members and the selection after it.
struct KeyCase {
    const char* name;
    const char* picture;
    short day, month, year;
    unsigned key;
    // A position in the shown text. In "05/03/2001" position 2, just behind the day's digits,
    // still belongs to the day, and position 10 to the year.
    int caret;
    short dayAfter, monthAfter, yearAfter;
    const char* selected;
};

class Keys : public FieldListTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, StepOrSelectTheFieldAtTheCaret)
{
    const KeyCase& c = GetParam();
    Use(0, c.picture);
    SetDate(c.day, c.month, c.year);
    list->OnKey(c.key, c.caret);
    EXPECT_EQ(M(DEditMember::Day), c.dayAfter);
    EXPECT_EQ(M(DEditMember::Month), c.monthAfter);
    EXPECT_EQ(M(DEditMember::Year), c.yearAfter);
    // Taken from the rebuilt text, so after a step the selection must cover the new digits: 2001
    // stepped up selects "2002".
    EXPECT_EQ(Selected(), c.selected);
}

constexpr unsigned kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

// Up and Down stop at a field's limits, while Left and Right wrap round the ends of the list. An
// empty day starts at 1 and an empty year at 1800. A key selects the whole field it lands on, even
// when the value could not move; a key that is not an arrow leaves values and selection alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, Keys,
    ::testing::Values(KeyCase{"UpInTheYear", "dd/MM/yyyy", 5, 3, 2001, kUp, 8, 5, 3, 2002, "2002"},
                      KeyCase{"UpOnAnEmptyYear", "dd/MM/yyyy", 0, 0, 0, kUp, 10, 0, 0, 1800, "1800"},
                      KeyCase{"UpOnAnEmptyDay", "dd/MM/yyyy", 0, 0, 0, kUp, 1, 1, 0, 0, "01"},
                      KeyCase{"DownOnDayOneStays", "dd/MM/yyyy", 1, 3, 2001, kDown, 2, 1, 3, 2001, "01"},
                      KeyCase{"UpOnMonthTwelveStays", "dd/MM/yyyy", 1, 12, 2001, kUp, 4, 1, 12, 2001, "12"},
                      KeyCase{"LeftFromTheDayWraps", "dd/MM/yyyy", 5, 3, 2001, kLeft, 1, 5, 3, 2001, "2001"},
                      KeyCase{"RightFromTheYearWraps", "dd/MM/yyyy", 5, 3, 2001, kRight, 8, 5, 3, 2001, "05"},
                      KeyCase{"RightFromTheDay", "dd/MM/yyyy", 5, 3, 2001, kRight, 2, 5, 3, 2001, "03"},
                      KeyCase{"OtherKeysDoNothing", "dd/MM/yyyy", 5, 3, 2001, 65, 2, 5, 3, 2001, "<none>"},
                      KeyCase{"NoFieldsNoKeys", "abc", 5, 3, 2001, kUp, 0, 5, 3, 2001, "<none>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FieldListTest, TheTagStepsBetweenTheHalvesBothWays)
{
    Use(1, "h:mm tt");
    owner.members[DEditMember::Hour] = 9;
    owner.Show();
    EXPECT_EQ(owner.text, "09:00 AM");
    // Position 8 is the end of "09:00 AM" and belongs to the tag. Stepping the tag moves the hour
    // member by twelve, 9 to 21 and back, since the tag has no member of its own.
    list->OnKey(kUp, 8);
    EXPECT_EQ(M(DEditMember::Hour), 21);
    EXPECT_EQ(Selected(), "PM");
    list->OnKey(kDown, 8);
    EXPECT_EQ(M(DEditMember::Hour), 9);
    list->OnKey(kUp, 2); // the hour itself
    EXPECT_EQ(M(DEditMember::Hour), 10);
    EXPECT_EQ(Selected(), "10");
}

TEST_F(FieldListTest, RightFromTheLastOfTwoTimeFieldsSelectsTheFirst)
{
    Use(1, "HH:mm");
    owner.members[DEditMember::Hour] = 23;
    owner.Show();
    // Position 5 is the end of "23:00", in the last field, so Right goes round to the hour.
    list->OnKey(kRight, 5);
    EXPECT_EQ(Selected(), "23");
    list->OnKey(kUp, 2); // the hour stops at 23
    EXPECT_EQ(M(DEditMember::Hour), 23);
    // Selects without a key: position 4 lies within the minutes, and no value changes.
    list->SelectFieldAtCaret(4);
    EXPECT_EQ(Selected(), "00");
}

// Typed separators complete the short number before them.
struct CompleteCase {
    const char* text;
    int caret;
    char32_t typed;
    bool completes;
    const char* after;
    int caretAfter;
};

class Completing : public FieldListTest, public ::testing::WithParamInterface<CompleteCase> {};

TEST_P(Completing, PadsTheFieldBeforeATypedSeparator)
{
    const CompleteCase& c = GetParam();
    Use(0, "dd/MM/yyyy");
    // Set by hand, because half-typed text such as "5//" could not come from Show(), which pads
    // the numbers.
    owner.text = c.text;
    // Start values that no completion would give, so the refused cases also prove that both
    // outputs are left untouched.
    std::string text = "<unchanged>";
    int caret = -1;
    EXPECT_EQ(list->CompleteField(c.caret, c.typed, text, caret), c.completes);
    EXPECT_EQ(text, c.after);
    EXPECT_EQ(caret, c.caretAfter);
}

// In "5//" with the caret at 1, the day is padded to 05 and the caret passes the separator, 2 + 1
// = 3. Nothing is completed when the number already has two digits, when no digit stands before
// the caret, or when the typed character is not the separator that follows the field.
INSTANTIATE_TEST_SUITE_P(Cases, Completing,
                         ::testing::Values(CompleteCase{"5//", 1, U'/', true, "05//", 3},
                                           CompleteCase{"05/3/", 4, U'/', true, "05/03/", 6},
                                           CompleteCase{"05//", 2, U'/', false, "<unchanged>", -1},
                                           CompleteCase{"5//", 1, U'-', false, "<unchanged>", -1},
                                           CompleteCase{"5//", 0, U'/', false, "<unchanged>", -1},
                                           // The last field has no separator after it.
                                           CompleteCase{"05/03/2", 7, U'/', false, "<unchanged>", -1}));

} // namespace
