/*
 * Groups readings by the time block of their meal tag and places each by its minute of the day.
 */
#include "VelReport/CDataBlockTimeBlocks.h"

using namespace VELORVIADATALib;
using VELMETAPATIENTLib::_S_REPORT_DATA;

// A nonzero anyRange also admits readings beyond the meter's range; the hypo test applies to them
// all the same.
std::int32_t CDataBlockTimeBlocks::Initialize(E_HYPO_MODIFIERS modifier, S_RAW_DATA* data, double hypoLimit,
                                              int anyRange)
{
    modifier_ = modifier;
    hypoLimit_ = hypoLimit;
    anyRange_ = anyRange;
    return CDataBlock::Initialize(data);
}

// A tag between the two limits is its own block number; any other tag goes to block 0.
int CDataBlockTimeBlocks::GetBlockIndex(_E_TIME_BLOCK tag)
{
    return tag >= TMBLK_BEFORE_BFAST && tag <= TMBLK_EVENING ? static_cast<int>(tag) : 0;
}

bool CDataBlockTimeBlocks::AcceptPoint(const _S_REPORT_DATA& record) const
{
    return PassesHypoTest(modifier_, hypoLimit_, record.dValue) && (anyRange_ || InRange(record));
}

int CDataBlockTimeBlocks::BlockIndex(const _S_REPORT_DATA& record) const { return GetBlockIndex(record.eMealTag); }

// Width per minute of the day: a width of 288 gives 0.2, which puts 06:00 at 72.
double CDataBlockTimeBlocks::CalcNormalizeFactor(double width, int) const { return width / 1440.0; }

double CDataBlockTimeBlocks::Normalize(double factor, int, const _S_REPORT_DATA& record) const
{
    return MinuteOfDay(record) * factor;
}
