// Times of day as users type them, in the locales' own conventions.
#include "platform/locale/TimeText.h"

#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace platform::locale;

// Minutes since midnight, or -1 for no time.
int Minutes(std::optional<double> time) { return time ? int(std::lround(*time * 1440)) : -1; }

TEST(TimeText, ReadsHoursMinutesSecondsAndDesignators)
{
    struct Case {
        const char* text;
        LCID lcid;
        int minutes;
    };
    const Case cases[] = {
        {"0:00", 1033, 0},       {"13:30", 1031, 810},     {"1:30 PM", 1033, 810},  {"12:00 AM", 1033, 0},
        {"12:15 pm", 1033, 735}, {" 7:05 ", 2057, 425},    {"23:59:00", 1031, 1439},
        {"24:00", 1031, -1},     {"13:00 PM", 1033, -1},   {"9:60", 1033, -1},      {"9", 1033, -1},
        {"9:5x", 1033, -1},      {"", 1033, -1},           {"123:00", 1033, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Minutes(ParseTimeOfDay(c.text, c.lcid)), c.minutes) << c.text;
}

TEST(TimeText, TypedTimesRetryWithAColon)
{
    beacon::testing::ScopedEnv user("LC_ALL", "en_US.UTF-8");
    EXPECT_EQ(Minutes(ReadTypedTime("6:30 PM", 1033)), 1110);
    EXPECT_EQ(Minutes(ReadTypedTime("18:30", 1033)), 1110);
    EXPECT_EQ(Minutes(ReadTypedTime("half past six", 1033)), -1);
}

// Typed times under handed conventions: a minutes-first picture puts the
// text hours first, and the program's separator is read where the user's
// language has another; digits alone are hours and minutes.
TEST(TimeText, TypedTimesFollowTheUsersPictureAndTheProgramsSeparator)
{
    struct Case {
        const char* text;
        TypedTimeConventions conventions;
        int minutes;
    };
    const TypedTimeConventions minutesFirst{1033, "mm:HH:ss", ":"};
    const TypedTimeConventions minutesFirstDotted{1031, "mm.HH.ss", "."};
    const TypedTimeConventions hoursFirst{1033, "h:mm:ss tt", ":"};
    const Case cases[] = {
        {"30:18", minutesFirst, 1110},
        {" 30:18 ", minutesFirst, 1110},
        {"5:7", minutesFirst, 425},
        {"30:6 PM", {1033, "mm:hh tt", ":"}, 1110},
        {"05:07:00", minutesFirst, 425},
        {"30.18", minutesFirstDotted, 1110},
        {":30", minutesFirst, -1},           // no digit before the separator: read as typed
        {"1830", minutesFirst, -1},          // digits alone: 18 minutes past hour 30
        {"18:30", hoursFirst, 1110},
        {"6:30 PM", hoursFirst, 1110},
        {"18:30", {1040, "H.mm.ss", "."}, 1110}, // a colon is read in any language
        {"18-30", {1040, "H.mm.ss", "."}, -1},
        {"18.30", {1033, "h:mm:ss tt", "."}, 1110},
        {"18.30.15", {1033, "h:mm:ss tt", "."}, 1110},
        {"18:30", {1040, "H.mm.ss", ":"}, 1110},
        {"", hoursFirst, -1},
        // Three or four digits alone: the hours and minutes in the picture's order.
        {"0600", hoursFirst, 360},
        {"1830", hoursFirst, 1110},
        {"630", hoursFirst, 390},
        {" 0000 ", hoursFirst, 0},
        {"2359", {1031, "HH:mm:ss", ":"}, 1439},
        {"0715", {1040, "H.mm.ss", "."}, 435},
        {"630 PM", hoursFirst, 1110},
        {"1200 AM", hoursFirst, 0},
        {"3018", minutesFirst, 1110},
        {"306", minutesFirst, 390},
        {"2400", hoursFirst, -1},
        {"0660", hoursFirst, -1},
        {"1830 PM", hoursFirst, -1},
        {"60", hoursFirst, -1},
        {"6", hoursFirst, -1},
        {"18300", hoursFirst, -1},
        {"06 00", hoursFirst, -1},
        {"0600x", hoursFirst, -1},
        {"0600:", hoursFirst, -1},
        {"0600.15", {1040, "H.mm.ss", "."}, -1},
        {"0600 noon", hoursFirst, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Minutes(ReadTypedTime(c.text, c.conventions)), c.minutes) << c.text;
}

} // namespace
