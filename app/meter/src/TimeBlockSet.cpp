/*
 * Turns block start times into spans keyed by id, each running to one second before the next block
 * starts. The constructor cuts the starts to whole minutes before it works out an end, because
 * each end is taken from the following entry's start. Differs and Find only read the finished map,
 * so a found pointer lives no longer than its set.
 */
#include "app/meter/TimeBlockSet.h"

namespace {

// The time of day of `time` to the minute, on 30 December 1899.
COleDateTime TimeOfDay(const COleDateTime& time, int secondsToo = false)
{
    COleDateTime day;
    day.SetTime(time.GetHour(), time.GetMinute(), secondsToo ? time.GetSecond() : 0);
    return day;
}

bool Same(const COleDateTime& a, const COleDateTime& b)
{
    return a.GetStatus() == b.GetStatus() && (a.GetStatus() != COleDateTime::valid || a == b);
}

} // namespace

TimeBlockSet::TimeBlockSet(const Blocks& blocks)
{
    for (const auto& [id, start] : blocks) spans_[id] = {COleDateTime(start), COleDateTime(0.0)};
    for (auto it = spans_.begin(); it != spans_.end(); ++it) it->second.start = TimeOfDay(it->second.start);
    for (auto it = spans_.begin(); it != spans_.end(); ++it) {
        auto next = std::next(it);
        if (next == spans_.end()) next = spans_.begin();
        // The last block wraps to the first: a next start of 00:00 gives 23:59:59, once TimeOfDay
        // drops the date.
        const COleDateTime end = next->second.start - COleDateTimeSpan(0, 0, 1, 0);
        it->second.end = TimeOfDay(end, true);
    }
}

bool TimeBlockSet::Differs(const TimeBlockSet& other) const
{
    if (spans_.size() != other.spans_.size()) return true;
    for (const auto& [id, span] : spans_) {
        const TimeBlockSpan* theirs = other.Find(id);
        if (!theirs || !Same(span.start, theirs->start) || !Same(span.end, theirs->end)) return true;
    }
    return false;
}

const TimeBlockSpan* TimeBlockSet::Find(std::int32_t id) const
{
    const auto it = spans_.find(id);
    return it == spans_.end() ? nullptr : &it->second;
}
