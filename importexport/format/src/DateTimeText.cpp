#include "VelKjfFormat/DateTimeText.h"

#include "VelKjfFormat/FormatError.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace VelKjfFormat {
namespace {

using namespace std::chrono;

constexpr sys_days kOleEpoch = year{1899} / December / 30;
constexpr long long kSecondsPerDay = 86400;

// The digits of text as a number, or -1 when text holds anything else.
int Digits(std::string_view text)
{
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

[[noreturn]] void Malformed(const char* what, std::string_view text)
{
    throw FormatError(E_IMX_FORMAT, std::string("malformed ") + what + " \"" + std::string(text) + "\" in the exchange file");
}

} // namespace

DateTimeTexts ToDateTimeTexts(double oleDate)
{
    // OLE dates count whole days from the epoch; the time of day is the
    // fraction's size, also for dates before the epoch.
    double whole = std::trunc(oleDate);
    long long seconds = std::llround(std::fabs(oleDate - whole) * kSecondsPerDay);
    auto day = kOleEpoch + days{static_cast<long long>(whole)};
    if (seconds >= kSecondsPerDay) { // rounded up into the next day
        seconds -= kSecondsPerDay;
        day += days{1};
    }
    year_month_day ymd{day};
    char date[40];
    char time[80];
    std::snprintf(date, sizeof date, "%04d%02u%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    std::snprintf(time, sizeof time, "%02lld%02lld%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return {date, time};
}

int SecondsOfTimeText(std::string_view time)
{
    int value = time.size() == 6 ? Digits(time) : -1;
    int hours = value / 10000;
    int minutes = value / 100 % 100;
    int seconds = value % 100;
    if (value < 0 || hours > 23 || minutes > 59 || seconds > 59)
        Malformed("time", time);
    return (hours * 60 + minutes) * 60 + seconds;
}

std::optional<double> FromDateTimeTexts(std::string_view date, std::string_view time)
{
    if (date.empty())
        return std::nullopt;
    int value = date.size() == 8 ? Digits(date) : -1;
    year_month_day ymd{year{value / 10000}, month{static_cast<unsigned>(value / 100 % 100)},
                       day{static_cast<unsigned>(value % 100)}};
    if (value < 0 || !ymd.ok())
        Malformed("date", date);
    double result = static_cast<double>((sys_days{ymd} - kOleEpoch).count());
    if (!time.empty()) {
        double fraction = SecondsOfTimeText(time) / static_cast<double>(kSecondsPerDay);
        result += result < 0 ? -fraction : fraction;
    }
    return result;
}

} // namespace VelKjfFormat
