/*
 * Distributes the raw records over numbered blocks and answers counts, averages and ranges for
 * each block. ProcessData drives the work, while the derived class decides through AcceptPoint and
 * BlockIndex which record counts and where it goes, and through CalcNormalizeFactor and Normalize
 * at which x it lies. Initialize has to come first, and the queries answer from the blocks of the
 * latest ProcessData call.
 */
#include "VelReport/CDataBlock.h"

#include <algorithm>
#include <iterator>

using namespace VELORVIADATALib;
using VELMETAPATIENTLib::_S_REPORT_DATA;

std::int32_t CDataBlock::GetTotalPoints() const
{
    std::int32_t total = 0;
    for (const Block& block : blocks_) total += static_cast<std::int32_t>(block.size());
    return total;
}

// A block number out of bounds yields a shared empty block, so the queries built on this answer 0
// or TMBLK_NONE instead of reading past the list.
const CDataBlock::Block& CDataBlock::Data(int block) const
{
    static const Block none;
    return block >= 0 && block < static_cast<int>(blocks_.size()) ? blocks_[block] : none;
}

void CDataBlock::ProcessData(double width)
{
    blocks_.clear();
    const int count = NumBlocks();
    std::vector<double> factors;
    for (int i = 0; i < count; ++i) {
        blocks_.emplace_back();
        factors.push_back(CalcNormalizeFactor(width, i));
    }
    // Blocks first, so each block is sized once before its points are copied in.
    const _S_REPORT_DATA* records = Records();
    // Remembers each record's block, with -1 for one that is not taken, so the second pass need
    // not ask the derived class again.
    std::vector<int> blockOf(static_cast<std::size_t>(RecordCount()), -1);
    std::vector<std::size_t> sizes(static_cast<std::size_t>(count), 0);
    for (std::int32_t r = 0; r < RecordCount(); ++r) {
        if (!IsReading(records[r]) || !AcceptPoint(records[r])) continue;
        const int b = BlockIndex(records[r]);
        if (b < 0 || b >= count) continue; // no kind maps a record outside its blocks
        blockOf[r] = b;
        ++sizes[b];
    }
    for (int b = 0; b < count; ++b) blocks_[b].reserve(sizes[b]);
    for (std::int32_t r = 0; r < RecordCount(); ++r) {
        const int b = blockOf[r];
        if (b < 0) continue;
        const _S_REPORT_DATA& record = records[r];
        S_BLOCK_DATA_POINT& point = blocks_[b].emplace_back();
        point = S_BLOCK_DATA_POINT{COleDateTime(record.dtDateTime), record.eMealTag, Normalize(factors[b], b, record),
                                   record.dValue, record.eMeterRange, record.dCarb, {}};
        // An array cannot be initialised from another array inside the braces above, so the doses
        // are copied separately.
        std::copy(std::begin(record.insDoses), std::end(record.insDoses), point.insulinDoses);
    }
}

// Readings beyond the meter's range stay in the block but out of its statistics. With 5, 7 and one
// such reading, BlockCount is 3, BlockCountInRange is 2 and BlockAverage is 6.
CData::SortedValues CDataBlock::InRangeValues(int block) const
{
    const Block& points = Data(block);
    std::vector<double> values;
    values.reserve(points.size());
    for (const S_BLOCK_DATA_POINT& point : points)
        if (point.meterRange == MTRANGE_IN_RANGE) values.push_back(point.value);
    return Sorted(std::move(values));
}

double CDataBlock::BlockAverage(int block) const { return CalcAverage(InRangeValues(block)); }

std::int32_t CDataBlock::BlockCount(int block) const { return static_cast<std::int32_t>(Data(block).size()); }

std::int32_t CDataBlock::BlockCountInRange(int block) const
{
    const Block& points = Data(block);
    return static_cast<std::int32_t>(std::count_if(points.begin(), points.end(), [](const S_BLOCK_DATA_POINT& p) {
        return p.meterRange == MTRANGE_IN_RANGE;
    }));
}

void CDataBlock::BlockRange(int block, double& min, double& max) const { CalcRange(InRangeValues(block), min, max); }

// The first measurable point in record order speaks for the whole block, which fits only blocks
// whose points share a tag.
_E_TIME_BLOCK CDataBlock::GetMealTagOfBlock(int block) const
{
    for (const S_BLOCK_DATA_POINT& point : Data(block))
        if (point.meterRange == MTRANGE_IN_RANGE) return point.mealTag;
    return TMBLK_NONE;
}

bool CDataBlock::AcceptPoint(const _S_REPORT_DATA&) const { return true; }

double CDataBlock::CalcNormalizeFactor(double, int) const { return 1.0; }

// Fixed position for kinds that do not spread their points by time. A kind that does overrides
// this together with CalcNormalizeFactor.
double CDataBlock::Normalize(double, int, const _S_REPORT_DATA&) const { return 0.5; }

bool CDataBlock::InRange(const _S_REPORT_DATA& record) { return record.eMeterRange == MTRANGE_IN_RANGE; }

// A value equal to the limit does not pass as below it, and a modifier not listed here lets
// nothing through.
bool CDataBlock::PassesHypoTest(E_HYPO_MODIFIERS modifier, double hypoLimit, double value)
{
    switch (modifier) {
    case HYPO_MOD_NONE: return true;
    case HYPO_MOD_BELOW_LIMIT: return value < hypoLimit;
    default: return false;
    }
}

// Runs from 0 to 1439, with seconds dropped: 13:30 gives 810. A time that cannot be converted
// counts as midnight.
int CDataBlock::MinuteOfDay(const _S_REPORT_DATA& record)
{
    SYSTEMTIME time{};
    return COleDateTime(record.dtDateTime).GetAsSystemTime(time) ? time.wHour * 60 + time.wMinute : 0;
}
