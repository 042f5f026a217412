#pragma once
// The data of one report as its chart set receives it: a few readings on
// Monday 2026-05-04, Tuesday and Saturday, the patient's time blocks and a
// week's chart time range. The records stay while the object lives.
#include "PatientTimeBlocks.h"
#include "ReportLocaleEnvironment.h"

#include "VelReport/CChartTimeRange.h"
#include "VelReport/CData.h"
#include "VelReport/S_TIME_BLOCK_DATA.h"
#include "platform/sys/OleDate.h"

#include <cstdint>
#include <vector>

namespace reporttest {

// A reading in range at `when`.
inline VELMETAPATIENTLib::_S_REPORT_DATA ReadingAt(DATE when, double value,
                                                   VELORVIADATALib::_E_TIME_BLOCK tag = VELORVIADATALib::TMBLK_BEFORE_LUNCH)
{
    VELMETAPATIENTLib::_S_REPORT_DATA r{};
    r.dtDateTime = when;
    r.dValue = value;
    r.eMealTag = tag;
    r.eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
    return r;
}

// A reading in range on day `day` of May 2026 (the 4th is a Monday).
inline VELMETAPATIENTLib::_S_REPORT_DATA Reading(int day, int hour, double value,
                                                 VELORVIADATALib::_E_TIME_BLOCK tag = VELORVIADATALib::TMBLK_BEFORE_LUNCH)
{
    return ReadingAt(platform::sys::MakeDate(2026, 5, day, hour, 0, 0), value, tag);
}

struct ReportData {
    std::vector<VELMETAPATIENTLib::_S_REPORT_DATA> readings{
        Reading(4, 8, 120, VELORVIADATALib::TMBLK_BEFORE_BFAST), Reading(4, 12, 250),
        Reading(5, 19, 55, VELORVIADATALib::TMBLK_AFTER_DINNER), Reading(9, 23, 90, VELORVIADATALib::TMBLK_NIGHT)};
    S_RAW_DATA raw{readings.data(), static_cast<std::int32_t>(readings.size())};
    std::vector<VELMETAPATIENTLib::_S_TIME_BLOCK> blocks = PatientBlocks();
    S_TIME_BLOCK_DATA timeBlocks{blocks.data(), static_cast<std::int16_t>(blocks.size())};
    CChartTimeRange range{c_libraryLocale, VELORVIADATALib::DATERANGE_RANGE,
                          platform::sys::MakeDate(2026, 5, 4, 0, 0, 0), platform::sys::MakeDate(2026, 5, 10, 23, 59, 59)};

    // Replaces the readings (the raw records follow).
    void Use(std::vector<VELMETAPATIENTLib::_S_REPORT_DATA> records)
    {
        readings = std::move(records);
        raw = {readings.data(), static_cast<std::int32_t>(readings.size())};
    }
};

} // namespace reporttest
