#pragma once
// Comparing the regimen entries an area hands out with the ones a test
// expects, field by field, for the area's own tests and those through the
// patient object.
#include <gtest/gtest.h>

#include "VelMetaPatient/VelMetaPatient.h"

namespace MetaPatient::testing {

inline void ExpectRegimenEntry(const VELMETAPATIENTLib::_S_REGIMEN& held, const VELMETAPATIENTLib::_S_REGIMEN& expected,
                               int at)
{
    EXPECT_EQ(held.eTimeBlock, expected.eTimeBlock) << at;
    EXPECT_EQ(held.dIns1Dose, expected.dIns1Dose) << at;
    EXPECT_EQ(held.dIns2Dose, expected.dIns2Dose) << at;
    EXPECT_EQ(held.dIns3Dose, expected.dIns3Dose) << at;
    EXPECT_EQ(held.dIns4Dose, expected.dIns4Dose) << at;
    EXPECT_EQ(held.gCarbohydrates, expected.gCarbohydrates) << at;
    EXPECT_EQ(held.eExerciseType, expected.eExerciseType) << at;
    EXPECT_EQ(held.nExerciseDuration, expected.nExerciseDuration) << at;
    EXPECT_EQ(held.eEventA, expected.eEventA) << at;
    EXPECT_EQ(held.eEventB, expected.eEventB) << at;
    EXPECT_EQ(held.eEventC, expected.eEventC) << at;
    EXPECT_EQ(held.eEventD, expected.eEventD) << at;
}

} // namespace MetaPatient::testing
