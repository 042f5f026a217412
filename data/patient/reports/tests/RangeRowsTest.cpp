// The range reader's refusals that need no stored rows: missing outputs, and
// counts the interfaces' 32-bit count cannot tell.
#include <gtest/gtest.h>

#include "CRangeRows.h"
#include "CReportData.h"
#include "data/common/MptErrors.h"

using namespace VELMETAPATIENTLib;

namespace {

// One record count and the answer CheckRangeCount must give for it; no array of that size is ever
// built.
struct CountCase {
    std::size_t count;
    HRESULT expected;
};

class RangeCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(RangeCountTest, OnlyCountsPastTheThirtyTwoBitCountAreRefused)
{
    EXPECT_EQ(MetaPatient::CheckRangeCount(GetParam().count), GetParam().expected);
}

// 2147483647 is the largest signed 32-bit count and still passes; 2147483648, one more, is the
// first refused. 32768 and 40000 make sure that no 16-bit limit slips in.
INSTANTIATE_TEST_SUITE_P(Counts, RangeCountTest,
                         ::testing::Values(CountCase{0, S_OK}, CountCase{1, S_OK}, CountCase{32768, S_OK},
                                           CountCase{40000, S_OK}, CountCase{2147483647, S_OK},
                                           CountCase{2147483648, E_MPT_INVALID_ARG}));

TEST(ReportDataTest, MissingOutputsAreRefusedBeforeAnythingIsRead)
{
    MetaPatient::CReportData report;
    ASSERT_EQ(report.Load(1, nullptr, nullptr), S_OK);
    // Start, end and count begin with recognisable values, so that a write before the refusal
    // would show in the checks at the end.
    DATE start = 1, end = 2;
    _S_REPORT_DATA* records = nullptr;
    std::int32_t count = 7;
    const auto range = static_cast<_E_DATE_RANGE>(7);
    EXPECT_EQ(report.GetReportData(range, nullptr, &end, &records, &count), E_POINTER);
    EXPECT_EQ(report.GetReportData(range, &start, nullptr, &records, &count), E_POINTER);
    EXPECT_EQ(report.GetLogbookData(range, &start, &end, nullptr, &count), E_POINTER);
    EXPECT_EQ(report.GetLogbookData(range, &start, &end, &records, nullptr), E_POINTER);
    // Still 7 and not 0: ReadRangeRows tests all four pointers before it clears the count or
    // builds a query.
    EXPECT_EQ(count, 7);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 2);
}

} // namespace
