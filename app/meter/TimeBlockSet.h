#pragma once
// A set of meal time blocks as the settings match compares them: for each
// block id (1 to 8) the time of day it starts and the time it ends, a
// minute before the next block starts (the last block ends a minute before
// the first begins; a lone block a minute before its own start). Times are
// kept on 30 December 1899 to the minute; dates and seconds are dropped.
#include "platform/sys/COleDateTime.h"
#include "platform/sys/OleDate.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

struct TimeBlockSpan {
    COleDateTime start;
    COleDateTime end;
};

class TimeBlockSet {
public:
    // (block id, start) pairs in the order they were given; a later pair
    // with the same id replaces the earlier one.
    using Blocks = std::vector<std::pair<std::int32_t, DATE>>;

    TimeBlockSet() = default;
    explicit TimeBlockSet(const Blocks& blocks);
    // Builds the set from any time-block records (a meter's or a patient's).
    template <class Record>
    static TimeBlockSet FromRecords(const Record* records, std::int16_t count)
    {
        Blocks blocks;
        for (std::int16_t i = 0; records && i < count; ++i)
            blocks.emplace_back(std::int32_t(records[i].eTimeBlk), records[i].dtStartTime);
        return TimeBlockSet(blocks);
    }

    // True when the sets hold other ids, or another start or end (or its
    // validity) for an id.
    bool Differs(const TimeBlockSet& other) const;
    // The span of block `id`; null when the set lacks it.
    const TimeBlockSpan* Find(std::int32_t id) const;

private:
    std::map<std::int32_t, TimeBlockSpan> spans_;
};
