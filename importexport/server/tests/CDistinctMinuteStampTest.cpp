// Distinct times for the records of one minute: seconds 0, 1, 2, ... in the
// order the records come, a new minute from 0, whole dates compared (a year
// apart is another minute), and no 61st second.
#include <gtest/gtest.h>

#include "VelKjfFormat/FormatError.h"
#include "importexport/server/CDistinctMinuteStamp.h"
#include "platform/sys/OleDate.h"

using ImportExport::CDistinctMinuteStamp;
using platform::sys::MakeDate;

namespace {

TEST(CDistinctMinuteStampTest, RecordsOfOneMinuteGetSecondsInTheirOrder)
{
    CDistinctMinuteStamp stamp;
    for (int i = 0; i < 5; ++i) {
        const auto texts = stamp.Next(MakeDate(2026, 1, 10, 8, 15, 50 - i));
        EXPECT_EQ(texts.date, "20260110");
        EXPECT_EQ(texts.time, "08150" + std::to_string(i));
    }
    EXPECT_EQ(stamp.Next(MakeDate(2026, 1, 10, 8, 16, 59)).time, "081600");
}

TEST(CDistinctMinuteStampTest, TheSameMinuteOfTheNextYearIsAnotherMinute)
{
    CDistinctMinuteStamp stamp;
    EXPECT_EQ(stamp.Next(MakeDate(2026, 1, 10, 8, 15, 0)).time, "081500");
    const auto next = stamp.Next(MakeDate(2027, 1, 10, 8, 15, 0));
    EXPECT_EQ(next.date, "20270110");
    EXPECT_EQ(next.time, "081500");
}

TEST(CDistinctMinuteStampTest, ASixtyFirstRecordOfOneMinuteIsRefused)
{
    CDistinctMinuteStamp stamp;
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(stamp.Next(MakeDate(2026, 1, 10, 8, 15, 0)).time.substr(4), (i < 10 ? "0" : "") + std::to_string(i));
    try {
        stamp.Next(MakeDate(2026, 1, 10, 8, 15, 0));
        FAIL() << "a 61st record was given a time";
    } catch (const VelKjfFormat::FormatError& e) {
        EXPECT_EQ(e.Code(), VelKjfFormat::E_IMX_FORMAT);
    }
}

} // namespace
