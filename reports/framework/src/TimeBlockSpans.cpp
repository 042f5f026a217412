/*
 * Keeps the start times and ids of a set of time blocks and formats their spans as text. Copy
 * fills the arrays and count_, which IndexOf and SpanText then read. The end of a span is worked
 * out from the start of the following block.
 */
#include "VelReport/TimeBlockSpans.h"

#include "VelReport/VelReport.h"
#include "VelUtilities/CLocaleDateTime.h"
#include "VelUtilities/CPrintfFormat.h"
#include "platform/locale/Locale.h"
#include "platform/sys/COleDateTime.h"

#include <algorithm>

void TimeBlockSpans::Copy(const S_TIME_BLOCK_DATA* timeBlocks)
{
    count_ = 0;
    // A missing set, a missing block array or a negative count gives no blocks, and an excess is
    // cut to MAX_BLOCKS.
    if (timeBlocks && timeBlocks->blocks) count_ = std::clamp<int>(timeBlocks->count, 0, MAX_BLOCKS);
    for (int i = 0; i < count_; ++i) {
        startTimes_[i] = timeBlocks->blocks[i].dtStartTime;
        blockIds_[i] = timeBlocks->blocks[i].eTimeBlk;
    }
}

int TimeBlockSpans::IndexOf(VELORVIADATALib::_E_TIME_BLOCK block) const
{
    const auto found = std::find(blockIds_, blockIds_ + count_, block);
    return found == blockIds_ + count_ ? -1 : static_cast<int>(found - blockIds_);
}

std::string TimeBlockSpans::SpanText(int index) const
{
    if (index < 0 || index >= count_) return {};
    // A next start at 00:00 is taken on the next day, so that one minute
    // before it is 23:59.
    double next = startTimes_[index + 1 < count_ ? index + 1 : 0];
    if (next < 1.0 / 1440) next += 1.0;
    // A next start of 0.25 (06:00) gives an end of 05:59. The last block takes the first one's
    // start as its next.
    const COleDateTime end = COleDateTime(next) - COleDateTimeSpan(0, 0, 1, 0);
    CLocaleDateTime format(platform::locale::LOCALE_USER_DEFAULT, VelReport::GetLocale());
    constexpr std::size_t kLimit = 1024;
    std::string from = format.Format(startTimes_[index], "%g");
    std::string to = format.Format(end, "%g");
    from.resize(std::min(from.size(), kLimit));
    to.resize(std::min(to.size(), kLimit));
    return CPrintfFormat::Format(VelReport::LoadString(160), {from, to});
}
