// The automatic import's time text: one fixed form, read back exactly, and
// anything else read as the earliest time, so that every file counts as new.
#include "app/patient/AutoImportTime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace auto_import_time;

struct TextCase {
    const char* name;
    const char* text;
    bool readable;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

const TextCase kTexts[] = {
    {"AMorning", "2024-01-05 10:00:00.000", true},
    {"MillisecondsKept", "2024-12-31 23:59:59.999", true},
    {"ALeapDay", "2024-02-29 00:00:00.001", true},
    {"Empty", "", false},
    {"NoMilliseconds", "2024-01-05 10:00:00", false},
    {"ANonDay", "2023-02-29 10:00:00.000", false},
    {"AnHourTooMany", "2024-01-05 24:00:00.000", false},
    {"ALocaleForm", "05.01.2024 10:00:00", false},
    {"TrailingText", "2024-01-05 10:00:00.000x", false},
};

class TimeText : public ::testing::TestWithParam<TextCase> {};

TEST_P(TimeText, ReadsBackOrIsTheEarliest)
{
    const Stamp stamp = Parse(GetParam().text);
    if (GetParam().readable) {
        EXPECT_EQ(Format(stamp), GetParam().text);
        EXPECT_LT(Parse("2000-01-01 00:00:00.000"), stamp);
    } else {
        EXPECT_EQ(stamp, kEarliest);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, TimeText, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// A file's time is cut to whole milliseconds, as the text keeps it: a file
// written in the same millisecond as the one imported last is not new.
TEST(FileTime, IsCutToTheMillisecond)
{
    const std::timespec written{1700000000, 123456789};
    const Stamp stamp = FromFileTime(written);
    EXPECT_EQ(Parse(Format(stamp)), stamp);
    EXPECT_EQ(Format(stamp).substr(19), ".123");
}

} // namespace
