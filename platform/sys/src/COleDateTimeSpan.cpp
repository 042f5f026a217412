/*
 * Holds a length of time as a signed, fractional count of days with a status beside it. The parts
 * are not stored: each is worked out from the same rounded number of seconds, so days, hours,
 * minutes and seconds agree with one another.
 */
#include "platform/sys/COleDateTimeSpan.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr long long kSecondsPerDay = 86400;
}

COleDateTimeSpan::COleDateTimeSpan(long days, int hours, int minutes, int seconds)
{
    SetDateTimeSpan(days, hours, minutes, seconds);
}

void COleDateTimeSpan::SetDateTimeSpan(long days, int hours, int minutes, int seconds)
{
    // Parts beyond their usual range simply add up: 1 day and 36 hours are kept as 2.5 days. The
    // floating-point factors keep a large hour count from overflowing an int.
    span_ = days + (hours * 3600.0 + minutes * 60.0 + seconds) / static_cast<double>(kSecondsPerDay);
    status_ = valid;
}

// Most fractions of a day have no exact binary form; without rounding, a span a hair under one
// hour would read as 59 minutes and 59 seconds.
long long COleDateTimeSpan::RoundedSeconds() const { return std::llround(span_ * kSecondsPerDay); }

long COleDateTimeSpan::GetDays() const { return static_cast<long>(RoundedSeconds() / kSecondsPerDay); }

// Division and remainder both go toward zero, so each part carries the sign of the span: -1.5 days
// read as -1 day and -12 hours.
long COleDateTimeSpan::GetHours() const { return static_cast<long>(RoundedSeconds() % kSecondsPerDay / 3600); }

long COleDateTimeSpan::GetMinutes() const { return static_cast<long>(RoundedSeconds() % 3600 / 60); }

long COleDateTimeSpan::GetSeconds() const { return static_cast<long>(RoundedSeconds() % 60); }

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& other) const
{
    COleDateTimeSpan sum(span_ + other.span_);
    sum.status_ = status_ == valid && other.status_ == valid ? valid : invalid;
    return sum;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& other) const { return *this + -other; }

COleDateTimeSpan COleDateTimeSpan::operator-() const
{
    COleDateTimeSpan negated(-span_);
    // Subtraction is built on this negation, so the status has to be carried over for an invalid
    // operand to spoil the difference.
    negated.status_ = status_;
    return negated;
}

bool COleDateTimeSpan::operator==(const COleDateTimeSpan& other) const
{
    return status_ == other.status_ && span_ == other.span_;
}

std::string COleDateTimeSpan::Format(const char* picture) const
{
    std::string out;
    if (status_ != valid || !picture) return out;
    for (const char* p = picture; *p; ++p) {
        // A percent sign that ends the picture has no code after it and is copied as text.
        if (*p != '%' || !p[1]) {
            out += *p;
            continue;
        }
        char field[32];
        switch (*++p) {
        case 'D': std::snprintf(field, sizeof field, "%ld", GetDays()); break;
        case 'H': std::snprintf(field, sizeof field, "%02ld", GetHours()); break;
        case 'M': std::snprintf(field, sizeof field, "%02ld", GetMinutes()); break;
        case 'S': std::snprintf(field, sizeof field, "%02ld", GetSeconds()); break;
        case '%': std::snprintf(field, sizeof field, "%%"); break;
        default: std::snprintf(field, sizeof field, "%%%c", *p); break;
        }
        out += field;
    }
    return out;
}
