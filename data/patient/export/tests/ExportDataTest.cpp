// The export's refusals that need no stored rows: a missing start, end,
// array or count gives E_POINTER and leaves the outputs as they were.
#include <gtest/gtest.h>

#include "CExportData.h"

using namespace VELMETAPATIENTLib;

namespace {

TEST(ExportDataTest, MissingOutputsAreRefusedBeforeAnythingIsRead)
{
    MetaPatient::CExportData exportData;
    ASSERT_EQ(exportData.Initialize(1), S_OK);
    DATE start = 1, end = 2;
    _S_DIARY_DATA* diary = nullptr;
    _S_PARAM_DATA* params = nullptr;
    std::int32_t count = 7;
    const auto range = static_cast<_E_DATE_RANGE>(7);
    EXPECT_EQ(exportData.GetExportDiaryData(range, nullptr, &end, &diary, &count), E_POINTER);
    EXPECT_EQ(exportData.GetExportDiaryData(range, &start, &end, &diary, nullptr), E_POINTER);
    EXPECT_EQ(exportData.GetExportParamData(range, &start, nullptr, &params, &count), E_POINTER);
    EXPECT_EQ(exportData.GetExportParamData(range, &start, &end, nullptr, &count), E_POINTER);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 2);
}

} // namespace
