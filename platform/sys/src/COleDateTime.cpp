/*
 * Keeps a point in time as a DATE, a count of days whose fraction is the time of day, with a
 * status beside it. Calendar fields are not stored: the getters and Format convert the DATE
 * through Fields, which refuses an invalid or out-of-range value. Sums, differences and ordering
 * first move the DATE onto a straight time line, because before the epoch its fraction runs
 * against its sign.
 */
#include "platform/sys/COleDateTime.h"

#include "platform/sys/Clock.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr DATE kMinDate = -657434.0;      // 0100-01-01
constexpr DATE kMaxDate = 2958466.0;      // 10000-01-01, exclusive

// A DATE as a point on a straight time line: before the epoch the integer part
// counts days back while the fraction counts forward, so -1.25 is -0.75.
double TimeLineFromDate(DATE date)
{
    if (date >= 0.0) return date;
    double whole = std::trunc(date);
    return whole + (whole - date);
}

// The inverse of TimeLineFromDate: -0.75 has the floor -1 and lies 0.25 past it, which gives
// -1.25. It takes floor, not trunc, because the day that holds the point begins below it.
DATE DateFromTimeLine(double value)
{
    if (value >= 0.0) return value;
    double whole = std::floor(value);
    return whole - (value - whole);
}

const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Pads with zeros to the width; dropZeros asks for a width of 1, which pads nothing, so 7 at width
// 2 gives "07" or "7".
std::string Number(int value, int width, bool dropZeros)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", dropZeros ? 1 : width, value);
    return text;
}

} // namespace

COleDateTime::COleDateTime(DATE date) : date_(date) {}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime::COleDateTime(const SYSTEMTIME& time)
{
    status_ = SystemTimeToVariantTime(&time, &date_) ? valid : invalid;
}

COleDateTime COleDateTime::GetCurrentTime() { return COleDateTime(platform::sys::GetLocalTime()); }

// The status alone is not enough: adding a span can carry a date past the range while its status
// stays valid.
bool COleDateTime::IsValid() const
{
    return status_ == valid && !std::isnan(date_) && date_ >= kMinDate && date_ < kMaxDate;
}

// Returns 0 on success and 1 on failure. A failure marks the status but leaves the earlier date_
// as it was.
int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // Checked before the casts below: a WORD is unsigned and 16 bits wide, so -1 would turn into
    // 65535 and 65537 into 1.
    const int fields[] = {year, month, day, hour, minute, second};
    for (int field : fields)
        if (field < 0 || field > 9999) {
            status_ = invalid;
            return 1;
        }
    SYSTEMTIME t{static_cast<WORD>(year), static_cast<WORD>(month),  0, static_cast<WORD>(day),
                 static_cast<WORD>(hour), static_cast<WORD>(minute), static_cast<WORD>(second), 0};
    DATE date = 0.0;
    if (!SystemTimeToVariantTime(&t, &date)) {
        status_ = invalid;
        return 1;
    }
    date_ = date;
    status_ = valid;
    return 0;
}

bool COleDateTime::Fields(SYSTEMTIME& time) const
{
    return IsValid() && VariantTimeToSystemTime(date_, &time);
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& time) const { return Fields(time); }

// Reads one member of the converted time. A WORD is never negative, so -1 can only mean that there
// is no valid date.
int COleDateTime::Field(WORD SYSTEMTIME::*member) const
{
    SYSTEMTIME t{};
    return Fields(t) ? t.*member : -1;
}

int COleDateTime::GetYear() const { return Field(&SYSTEMTIME::wYear); }

int COleDateTime::GetMonth() const { return Field(&SYSTEMTIME::wMonth); }

int COleDateTime::GetDay() const { return Field(&SYSTEMTIME::wDay); }

int COleDateTime::GetHour() const { return Field(&SYSTEMTIME::wHour); }

int COleDateTime::GetMinute() const { return Field(&SYSTEMTIME::wMinute); }

int COleDateTime::GetSecond() const { return Field(&SYSTEMTIME::wSecond); }

// SYSTEMTIME counts from Sunday as 0, this method from Sunday as 1 to Saturday as 7. The -1 of an
// invalid date is passed on apart, or it would become 0.
int COleDateTime::GetDayOfWeek() const
{
    int weekday = Field(&SYSTEMTIME::wDayOfWeek);
    return weekday < 0 ? -1 : weekday + 1;
}

// Adds the full months before this one to the day: 1 March of a leap year is 1 + 31 + 29 = 61.
int COleDateTime::GetDayOfYear() const
{
    SYSTEMTIME t{};
    if (!Fields(t)) return -1;
    int day = t.wDay;
    for (int month = 1; month < t.wMonth; ++month) day += GetDaysInMonth(t.wYear, month);
    return day;
}

bool COleDateTime::IsLeapYear(int year) { return platform::sys::IsLeapYear(year); }

int COleDateTime::GetDaysInMonth(int year, int month) { return platform::sys::DaysInMonth(year, month); }

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const
{
    // Half a day added to -1.25 (06:00) is -0.75 + 0.5 = -0.25 on the time line, which is the DATE
    // -1.75 (18:00). Adding to the raw DATE would give -0.75, a day later.
    COleDateTime sum(DateFromTimeLine(TimeLineFromDate(date_) + span.GetTotalDays()));
    sum.status_ = status_ == valid && span.GetStatus() == COleDateTimeSpan::valid ? valid : invalid;
    return sum;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const { return *this + -span; }

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& other) const
{
    COleDateTimeSpan difference(TimeLineFromDate(date_) - TimeLineFromDate(other.date_));
    if (status_ != valid || other.status_ != valid) difference.SetStatus(COleDateTimeSpan::invalid);
    return difference;
}

bool COleDateTime::operator==(const COleDateTime& other) const
{
    return status_ == other.status_ && date_ == other.date_;
}

bool COleDateTime::operator<(const COleDateTime& other) const
{
    // Raw DATEs would order the hours of a day before the epoch backwards: -1.75 is 18:00 and
    // -1.25 is 06:00 of the same day. The status plays no part here.
    return TimeLineFromDate(date_) < TimeLineFromDate(other.date_);
}

// Expands percent codes in the manner of strftime, where a '#' after the percent sign drops
// leading zeros or picks the long form of c and x. A null picture or an invalid date gives an
// empty text.
std::string COleDateTime::Format(const char* picture) const
{
    SYSTEMTIME t{};
    std::string out;
    if (!picture || !Fields(t)) return out;
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
    const int yearDay = GetDayOfYear() - 1;
    for (const char* p = picture; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        const char* start = p;
        bool drop = p[1] == '#';
        if (drop) ++p;
        if (!p[1]) { // a lone '%' or '%#' at the end
            out.append(start);
            break;
        }
        switch (*++p) {
        case 'a': out.append(kDayNames[t.wDayOfWeek], 3); break;
        case 'A': out += kDayNames[t.wDayOfWeek]; break;
        case 'b': out.append(kMonthNames[t.wMonth - 1], 3); break;
        case 'B': out += kMonthNames[t.wMonth - 1]; break;
        // The composite codes call Format again with pictures that hold no composite code
        // themselves, so the recursion ends after one level.
        case 'c': out += Format(drop ? "%A, %B %#d, %Y %H:%M:%S" : "%m/%d/%y %H:%M:%S"); break;
        case 'x': out += Format(drop ? "%A, %B %#d, %Y" : "%m/%d/%y"); break;
        case 'X': out += Format("%H:%M:%S"); break;
        case 'd': out += Number(t.wDay, 2, drop); break;
        case 'H': out += Number(t.wHour, 2, drop); break;
        case 'I': out += Number(hour12, 2, drop); break;
        case 'j': out += Number(yearDay + 1, 3, drop); break;
        case 'm': out += Number(t.wMonth, 2, drop); break;
        case 'M': out += Number(t.wMinute, 2, drop); break;
        case 'S': out += Number(t.wSecond, 2, drop); break;
        // Weeks begin on Sunday, and the days before the first Sunday are week 0. If 1 January is
        // a Wednesday, it gives (0 + 7 - 3) / 7 = 0, and the Sunday after it, yearDay 4, gives (4
        // + 7 - 0) / 7 = 1.
        case 'U': out += Number((yearDay + 7 - t.wDayOfWeek) / 7, 2, drop); break;
        // The same count with weeks that begin on Monday: (wDayOfWeek + 6) % 7 renumbers Monday as
        // 0 and Sunday as 6.
        case 'W': out += Number((yearDay + 7 - (t.wDayOfWeek + 6) % 7) / 7, 2, drop); break;
        case 'w': out += Number(t.wDayOfWeek, 1, drop); break;
        case 'y': out += Number(t.wYear % 100, 2, drop); break;
        case 'Y': out += Number(t.wYear, 4, drop); break;
        case 'p': out += t.wHour < 12 ? "AM" : "PM"; break;
        case '%': out += '%'; break;
        // An unknown code is copied as it stands, from its percent sign on and with any '#'.
        default: out.append(start, p + 1); break;
        }
    }
    return out;
}
