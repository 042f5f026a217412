#include "VelReport/CChartBlockTimeBlocks.h"

#include "VelReport/CTimeBlocks.h"
#include "VelReport/VelReport.h"
#include "VelUtilities/CLocaleDateTime.h"
#include "VelUtilities/CPrintfFormat.h"
#include "platform/locale/Locale.h"

#include <algorithm>

using namespace VELGRIDREPORTSLib;

void CChartBlockTimeBlocks::Initialize(S_RAW_DATA* raw, S_TIME_BLOCK_DATA* timeBlocks,
                                       VELMETAPATIENTLib::_S_TARGET_INFO target, std::string* insulinAbbrevs,
                                       _E_SETTINGS_DATA_TYPE type)
{
    // The store gives no blocks before a load: copy only what it gave.
    copied_ = 0;
    if (timeBlocks && timeBlocks->blocks) copied_ = std::clamp<int>(timeBlocks->count, 0, NUM_BLOCKS);
    for (int i = 0; i < copied_; ++i) {
        startTimes_[i] = timeBlocks->blocks[i].dtStartTime;
        blockIds_[i] = timeBlocks->blocks[i].eTimeBlk;
    }
    const bool single = type == SDT_INDIVIDUAL;
    timeAxis_.Initialize(true);
    blocks_.Initialize(CDataBlock::HYPO_MOD_NONE, raw, target.dHypoLevel, single ? 1 : 0);
    CChartBlockXY::Initialize(&timeAxis_, &blocks_, insulinAbbrevs, target, X_OFFSET, BLOCK_WIDTH, single ? 0 : 1);
}

std::string CChartBlockTimeBlocks::CreateTimeBlockTooltip(short column)
{
    if (column < 0 || column >= CTimeBlocks::NUM_TIME_BLOCKS) return {};
    const VELORVIADATALib::_E_TIME_BLOCK block = CTimeBlocks::c_timeBlockDisplay[column].block;
    const auto found = std::find(blockIds_, blockIds_ + copied_, block);
    if (found == blockIds_ + copied_) return {};
    const int i = static_cast<int>(found - blockIds_);
    // The last block runs into the first of the next day.
    const COleDateTime start = startTimes_[i];
    // A next start at 00:00 is taken on the next day, so that one minute
    // before it is 23:59.
    double next = startTimes_[i + 1 < copied_ ? i + 1 : 0];
    if (next < 1.0 / 1440) next += 1.0;
    const COleDateTime end = COleDateTime(next) - COleDateTimeSpan(0, 0, 1, 0);
    CLocaleDateTime format(platform::locale::LOCALE_USER_DEFAULT, VelReport::GetLocale());
    constexpr std::size_t kLimit = 1024;
    std::string from = format.Format(start, "%g");
    std::string to = format.Format(end, "%g");
    from.resize(std::min(from.size(), kLimit));
    to.resize(std::min(to.size(), kLimit));
    return CPrintfFormat::Format(VelReport::LoadString(160), {from, to});
}
