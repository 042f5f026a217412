#pragma once
// Expected logbook entries of the converter tests, field by field.
#include <array>
#include <cstdint>

#include "VelKjfFormat/Records.h"

namespace VelKjfConv::testing {

inline VelKjfFormat::tagLOGBOOKENTRYX Entry(std::int32_t id, const char* date, const char* time, float bg,
                                            std::int16_t range, std::array<float, 3> insulin, std::int16_t control,
                                            std::int16_t meal, std::int16_t grams, std::array<std::int32_t, 4> events,
                                            std::int16_t hypo) {
    VelKjfFormat::tagLOGBOOKENTRYX e;
    e.m_lID = id;
    e.m_szDate = date;
    e.m_szTime = time;
    e.m_fBG = bg;
    e.m_sRange = range;
    e.m_fInsulin = insulin;
    e.m_sControl = control;
    e.m_sMT = meal;
    e.m_sBE = grams;
    e.m_lEvent = events;
    e.m_sHypo = hypo;
    return e;
}

} // namespace VelKjfConv::testing
