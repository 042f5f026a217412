// The default measurement records.
#include <gtest/gtest.h>

#include "CPatientDefaults.h"

using namespace VELMETAPATIENTLib;
using MetaPatient::CPatientDefaults;

TEST(PatientDefaultsTest, ADiaryRecordIsInRangeAndAParameterRecordIsNoMeasurement)
{
    _S_DIARY_DATA diary;
    diary.bGValue = 42;
    diary.dwMeterFlags = 7;
    ASSERT_EQ(CPatientDefaults().GetDefaultDiaryMeas(&diary), S_OK);
    EXPECT_EQ(diary.eMeterRange, VELORVIADATALib::MTRANGE_IN_RANGE);
    EXPECT_EQ(diary.bGValue, 0.0);
    EXPECT_EQ(diary.dwMeterFlags, 0u);
    EXPECT_EQ(diary.dtDateTime, 0.0);

    _S_PARAM_DATA param;
    param.dValue = 6.5;
    param.eMeasCategory = _E_MEAS_PARAM(3);
    ASSERT_EQ(CPatientDefaults().GetDefaultParamMeas(&param), S_OK);
    EXPECT_EQ(param.eMeterRange, VELORVIADATALib::MTRANGE_NO_MEAS);
    EXPECT_EQ(param.dValue, 0.0);
    EXPECT_EQ(param.eMeasCategory, 0);
    EXPECT_EQ(param.dtDateTime, 0.0);
}

TEST(PatientDefaultsTest, AMissingRecordIsRefused)
{
    EXPECT_EQ(CPatientDefaults().GetDefaultDiaryMeas(nullptr), E_POINTER);
    EXPECT_EQ(CPatientDefaults().GetDefaultParamMeas(nullptr), E_POINTER);
}
