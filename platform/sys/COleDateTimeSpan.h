#pragma once
// A length of time in days (a double, the fraction being part of a day), with a
// status, as the report code measures ranges, axis steps and block lengths.
// Fields are taken from the span rounded to the nearest second; for a negative
// span every field is negative or zero.
#include <string>

class COleDateTimeSpan {
public:
    enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTimeSpan() = default;
    COleDateTimeSpan(double days) : span_(days) {} // NOLINT: spans convert from days as dates do
    COleDateTimeSpan(long days, int hours, int minutes, int seconds);

    void SetDateTimeSpan(long days, int hours, int minutes, int seconds);
    DateTimeSpanStatus GetStatus() const { return status_; }
    void SetStatus(DateTimeSpanStatus status) { status_ = status; }

    double GetTotalDays() const { return span_; }
    double GetTotalHours() const { return span_ * 24.0; }
    double GetTotalMinutes() const { return span_ * 24.0 * 60.0; }
    double GetTotalSeconds() const { return span_ * 24.0 * 3600.0; }
    // Whole days, then the hours (-23..23), minutes and seconds (-59..59) left over.
    long GetDays() const;
    long GetHours() const;
    long GetMinutes() const;
    long GetSeconds() const;

    operator double() const { return span_; } // NOLINT: spans are used as plain day counts

    COleDateTimeSpan operator+(const COleDateTimeSpan& other) const;
    COleDateTimeSpan operator-(const COleDateTimeSpan& other) const;
    COleDateTimeSpan operator-() const;
    COleDateTimeSpan& operator+=(const COleDateTimeSpan& other) { return *this = *this + other; }
    COleDateTimeSpan& operator-=(const COleDateTimeSpan& other) { return *this = *this - other; }

    bool operator==(const COleDateTimeSpan& other) const;
    bool operator!=(const COleDateTimeSpan& other) const { return !(*this == other); }
    bool operator<(const COleDateTimeSpan& other) const { return span_ < other.span_; }
    bool operator>(const COleDateTimeSpan& other) const { return span_ > other.span_; }
    bool operator<=(const COleDateTimeSpan& other) const { return span_ <= other.span_; }
    bool operator>=(const COleDateTimeSpan& other) const { return span_ >= other.span_; }

    // %D whole days, %H hours, %M minutes, %S seconds (two digits), %% a percent
    // sign; any other character, and a conversion this list lacks, as written.
    // Empty for a span that is not valid.
    std::string Format(const char* picture) const;

private:
    long long RoundedSeconds() const;

    double span_ = 0.0;
    DateTimeSpanStatus status_ = valid;
};
