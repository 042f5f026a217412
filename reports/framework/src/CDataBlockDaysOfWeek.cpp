/*
 * Groups readings by weekday and places each by its minute of the day.
 */
#include "VelReport/CDataBlockDaysOfWeek.h"

#include "VelReport/CDaysOfWeek.h"

using namespace VELMETAPATIENTLib;

std::int32_t CDataBlockDaysOfWeek::Initialize(S_RAW_DATA* data, int allReadings)
{
    allReadings_ = allReadings;
    return CDataBlock::Initialize(data);
}

bool CDataBlockDaysOfWeek::AcceptPoint(const _S_REPORT_DATA& record) const { return allReadings_ || InRange(record); }

int CDataBlockDaysOfWeek::BlockIndex(const _S_REPORT_DATA& record) const
{
    const _E_DAY_OF_WEEK day = CDaysOfWeek::DayOfWeek(COleDateTime(record.dtDateTime));
    // A date without a valid weekday falls into the first block.
    if (!CDaysOfWeek::IsValid(day)) return 0;
    // Monday gives 0 and Tuesday 1; Sunday, lowest in the enumeration, is moved to the end.
    return day == SUNDAY ? 6 : day - MONDAY; // the week starts on Monday
}

// Width per minute of the day: a width of 720 gives 0.5, which puts 13:30 at 405.
double CDataBlockDaysOfWeek::CalcNormalizeFactor(double width, int) const { return width / 1440.0; }

double CDataBlockDaysOfWeek::Normalize(double factor, int, const _S_REPORT_DATA& record) const
{
    return MinuteOfDay(record) * factor;
}
