/*
 * Keeps a date and time as one count of milliseconds and writes or reads it as a fixed text of 23
 * characters. Parse, FromFileTime and Now each split their source into calendar fields and hand
 * them to Compose; Format goes the other way. File times and the clock are both taken in local
 * time, so their stamps can be compared as plain numbers. kEarliest stands for no usable time:
 * Format turns it into empty text, and Parse answers it for text it refuses.
 */
#include "app/patient/AutoImportTime.h"

#include "platform/sys/Clock.h"
#include "platform/sys/OleDate.h"

#include <cstdio>

namespace auto_import_time {

namespace {

constexpr std::int64_t kDayMs = 86400000;

Stamp Compose(std::int64_t y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s, unsigned ms)
{
    // Whole OLE days: midnight of a date is an exact integer.
    const auto days = static_cast<std::int64_t>(platform::sys::MakeDate(static_cast<int>(y), static_cast<int>(mo),
                                                                         static_cast<int>(d)));
    // Day 1 at 00:00:01.005 gives 86400000 + 1000 + 5 = 86401005.
    return days * kDayMs + ((h * 60 + mi) * 60 + s) * 1000LL + ms;
}

} // namespace

std::string Format(Stamp stamp)
{
    if (stamp == kEarliest) return {};
    std::int64_t days = stamp / kDayMs, rest = stamp % kDayMs;
    // Division rounds toward zero, so a stamp before the origin needs a borrow: -1 gives day 0 and
    // rest -1, which becomes day -1 and rest 86399999, or 23:59:59.999.
    if (rest < 0) {
        rest += kDayMs;
        --days;
    }
    SYSTEMTIME date{};
    if (!platform::sys::DateToSystemTime(static_cast<DATE>(days), date)) return {};
    char text[96];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02lld:%02lld:%02lld.%03lld", unsigned(date.wYear),
                  unsigned(date.wMonth), unsigned(date.wDay),
                  static_cast<long long>(rest / 3600000), static_cast<long long>(rest / 60000 % 60),
                  static_cast<long long>(rest / 1000 % 60), static_cast<long long>(rest % 1000));
    return text;
}

Stamp Parse(const std::string& text)
{
    int y = 0;
    unsigned mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    int used = 0;
    // The widths in the pattern are only upper bounds, so %n has to confirm the end: "2024-01-02
    // 03:04:05.6xx" has 23 characters and fills all seven fields, but the scan stops at 21.
    if (text.size() != 23 ||
        std::sscanf(text.c_str(), "%4d-%2u-%2u %2u:%2u:%2u.%3u%n", &y, &mo, &d, &h, &mi, &s, &ms, &used) != 7 ||
        used != 23)
        return kEarliest;
    if (h > 23 || mi > 59 || s > 59) return kEarliest;
    // MakeDate answers 0 (the origin itself) for a date that does not exist.
    if (platform::sys::MakeDate(y, static_cast<int>(mo), static_cast<int>(d)) == 0.0 &&
        !(y == 1899 && mo == 12 && d == 30))
        return kEarliest;
    return Compose(y, mo, d, h, mi, s, ms);
}

Stamp FromFileTime(const std::timespec& time)
{
    std::tm local{};
    const std::time_t seconds = time.tv_sec;
    if (!localtime_r(&seconds, &local)) return kEarliest;
    // tm_year counts from 1900 and tm_mon from 0.
    return Compose(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday),
                   static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min),
                   static_cast<unsigned>(local.tm_sec), static_cast<unsigned>(time.tv_nsec / 1000000));
}

Stamp Now()
{
    const SYSTEMTIME now = platform::sys::GetLocalTime();
    return Compose(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
}

} // namespace auto_import_time
