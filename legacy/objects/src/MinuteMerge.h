#pragma once
// The merge of a new, sorted list of timed entries against the stored ones
// before the new list is written: a new entry equal to a stored entry of its
// minute, or to an earlier new entry of its minute, is dropped; the others
// take the next free second of their minute. An entry whose minute has no
// free second left (past 59) is refused. Logbook entries and measurements
// share it; their traits say what a day is (a date, or a kind and a date),
// which fields make two entries equal and how an entry leaves the list.
#include <cstddef>
#include <cstring>
#include <vector>

#include "JXComObj/JXComObj.h"
#include "MinuteTimes.h"

namespace JXComObj {

struct MergeCounts {
    long dupls = 0;
    long refused = 0; // minutes without a free second
};

// Traits provide:
//   int CompareDay(const Entry&, const Entry&)   order of days (kind, date)
//   bool Equal(const Entry&, const Entry&)        the fields that make a repeat
//   bool WholeDayRepeat(const Entry&)             any stored entry of its day makes it a repeat
//   bool DropsRepeatsOfMinute(const Entry&)       equal later new entries of its minute go
//   int FirstMatch(const Entry&)                  first stored index of its day or later, -1
//   bool PositionEachEntry()                      FirstMatch for every entry, not only the first
//   std::size_t StoredCount(); const Entry& StoredAt(std::size_t)
//   void Erase(std::size_t)                       removes a new entry (frees what it owns)
template <class Entry, class Traits>
void MergeMinutes(std::vector<Entry>& fresh, Traits& traits, JXCOMOBJLib::ProgressSink* progress, MergeCounts& counts)
{
    const std::size_t n = fresh.size();
    if (progress) {
        progress->SetRange(0, n > 0 ? static_cast<int>(n) : 1);
        progress->SetPosition(0);
    }
    const std::size_t m = traits.StoredCount();
    long k = -1;
    bool positioned = false;
    std::size_t examined = 0;
    for (std::size_t i = 0; i < fresh.size();) {
        if (progress && ++examined % 10 == 0) progress->Step();
        Entry& e = fresh[i];
        if (m > 0 && (!positioned || traits.PositionEachEntry())) {
            k = traits.FirstMatch(e);
            positioned = true;
        }
        bool repeat = false;
        int seconds = -1; // the second the stored minute leaves free, if it has entries
        if (k >= 0) {
            auto at = [&](long index) -> const Entry& { return traits.StoredAt(static_cast<std::size_t>(index)); };
            const long last = static_cast<long>(m) - 1;
            while (k < last && traits.CompareDay(at(k), e) < 0) ++k;
            if (traits.CompareDay(at(k), e) == 0) {
                if (traits.WholeDayRepeat(e)) repeat = true;
                while (k < last && traits.CompareDay(at(k + 1), e) == 0 && std::strcmp(at(k).m_szTime, e.m_szTime) < 0)
                    ++k;
                if (!repeat && SameHourMinute(at(k).m_szTime, e.m_szTime)) {
                    long j = k;
                    for (; j <= last && traits.CompareDay(at(j), e) == 0 &&
                           SameHourMinute(at(j).m_szTime, e.m_szTime);
                         ++j) {
                        if (traits.Equal(at(j), e)) {
                            repeat = true;
                            break;
                        }
                    }
                    if (!repeat) seconds = SecondsOf(at(j - 1).m_szTime) + 1;
                }
            }
        }
        if (traits.DropsRepeatsOfMinute(e)) {
            for (std::size_t j = i + 1; j < fresh.size() && traits.CompareDay(fresh[j], e) == 0 &&
                                        SameHourMinute(fresh[j].m_szTime, e.m_szTime);) {
                if (traits.Equal(fresh[j], e)) {
                    traits.Erase(j);
                    ++counts.dupls;
                } else {
                    ++j;
                }
            }
        }
        if (repeat) {
            traits.Erase(i);
            ++counts.dupls;
            continue;
        }
        if (i > 0 && traits.CompareDay(fresh[i - 1], fresh[i]) == 0 &&
            SameHourMinute(fresh[i - 1].m_szTime, fresh[i].m_szTime))
            seconds = SecondsOf(fresh[i - 1].m_szTime) + 1;
        if (seconds > kLastSecond) {
            traits.Erase(i);
            ++counts.refused;
            continue;
        }
        if (seconds >= 0) SetSeconds(fresh[i].m_szTime, seconds);
        ++i;
    }
}

} // namespace JXComObj
