#pragma once
// Times of entries that share a minute: within one day and minute the
// stored entries have distinct seconds, the first of them 00. Seconds stay
// 00-59, so a minute holds at most sixty entries.
#include <cstring>

namespace JXComObj {

inline constexpr int kLastSecond = 59;

// The seconds of an "HHMMSS" time (0 when it has none).
inline int SecondsOf(const char* time)
{
    if (std::strlen(time) < 6) return 0;
    return (time[4] - '0') * 10 + (time[5] - '0');
}

// Writes seconds 00-59 into an "HHMMSS" time.
inline void SetSeconds(char* time, int seconds)
{
    time[4] = static_cast<char>('0' + seconds / 10);
    time[5] = static_cast<char>('0' + seconds % 10);
    time[6] = '\0';
}

// Same "HHMM" part of two times.
inline bool SameHourMinute(const char* a, const char* b) { return std::strncmp(a, b, 4) == 0; }

} // namespace JXComObj
