#pragma once
// Building basal profiles and comparing the ones an area hands out with the
// ones a test expects, for the area's own tests and those through the
// patient object.
#include <gtest/gtest.h>

#include <initializer_list>

#include "VelMetaPatient/VelMetaPatient.h"

namespace MetaPatient::testing {

// A time of day as an OLE date.
inline DATE At(int hour, int minute = 0) { return (hour * 60 + minute) / 1440.0; }

// Profile `number` with the given segments in the given order and the rest of the twelve zero.
inline VELMETAPATIENTLib::_S_BASAL_PROFILE Profile(std::int16_t number,
                                                   std::initializer_list<VELMETAPATIENTLib::_S_BASAL_SEGMNT> segments,
                                                   DATE date = 0, int insulin = 0)
{
    VELMETAPATIENTLib::_S_BASAL_PROFILE p{};
    p.nProfileNumber = number;
    p.dtDateTime = date;
    p.eInsulin = static_cast<VELMETAPATIENTLib::_E_INSULIN>(insulin);
    for (const auto& s : segments) p.basalSegments[p.nNumSegments++] = s;
    return p;
}

inline void ExpectProfile(const VELMETAPATIENTLib::_S_BASAL_PROFILE& held,
                          const VELMETAPATIENTLib::_S_BASAL_PROFILE& expected, int at)
{
    EXPECT_EQ(held.nProfileNumber, expected.nProfileNumber) << at;
    EXPECT_EQ(held.dtDateTime, expected.dtDateTime) << at;
    EXPECT_EQ(held.eInsulin, expected.eInsulin) << at;
    EXPECT_EQ(held.nNumSegments, expected.nNumSegments) << at;
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(held.basalSegments[i].dtStartTime, expected.basalSegments[i].dtStartTime) << at << " segment " << i;
        EXPECT_EQ(held.basalSegments[i].dFlowRate, expected.basalSegments[i].dFlowRate) << at << " segment " << i;
    }
}

} // namespace MetaPatient::testing
