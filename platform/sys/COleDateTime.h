#pragma once
// A date and time as an OLE automation date (DATE) with a status. Valid dates
// lie in the years 100..9999; fields are read rounded to the nearest second.
// Arithmetic runs on the time line, so it is right on both sides of the epoch
// (where the DATE fraction always counts forward in the day).
#include "platform/sys/COleDateTimeSpan.h"
#include "platform/sys/OleDate.h"

#include <string>

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    COleDateTime(DATE date); // NOLINT: DATE values convert as they do everywhere in the reports
    COleDateTime(int year, int month, int day, int hour, int minute, int second);
    explicit COleDateTime(const SYSTEMTIME& time);

    // "Now" from the platform clock.
    static COleDateTime GetCurrentTime();

    DateTimeStatus GetStatus() const { return status_; }
    void SetStatus(DateTimeStatus status) { status_ = status; }
    // Valid status and a value inside the years 100..9999.
    bool IsValid() const;

    // Each returns 0 and makes the value valid, or 1 and makes it invalid when
    // a field is out of range (SetTime gives the time on 1899-12-30).
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
    int SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }

    // Fields; -1 for a value that is not valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 Sunday .. 7 Saturday
    int GetDayOfYear() const; // 1 .. 366
    bool GetAsSystemTime(SYSTEMTIME& time) const;

    static bool IsLeapYear(int year);
    // 28..31; 0 for a month outside 1..12.
    static int GetDaysInMonth(int year, int month);

    operator DATE() const { return date_; } // NOLINT: handed on as DATE throughout

    COleDateTime operator+(const COleDateTimeSpan& span) const;
    COleDateTime operator-(const COleDateTimeSpan& span) const;
    COleDateTimeSpan operator-(const COleDateTime& other) const;
    COleDateTime& operator+=(const COleDateTimeSpan& span) { return *this = *this + span; }
    COleDateTime& operator-=(const COleDateTimeSpan& span) { return *this = *this - span; }

    bool operator==(const COleDateTime& other) const;
    bool operator!=(const COleDateTime& other) const { return !(*this == other); }
    bool operator<(const COleDateTime& other) const;
    bool operator>(const COleDateTime& other) const { return other < *this; }
    bool operator<=(const COleDateTime& other) const { return !(other < *this); }
    bool operator>=(const COleDateTime& other) const { return !(*this < other); }

    // strftime pictures with English names, independent of the process locale:
    // %a %A %b %B weekday and month names, %d %H %I %j %m %M %S %U %W %y two or
    // three digits, %Y, %w, %p AM/PM, %c %x %X date and time, %%. The flag '#'
    // drops leading zeros of numbers (%#H, %#I, %#d ...) and makes %#c and %#x
    // the long forms. Other characters, and a conversion this list lacks, stay
    // as written. Empty for a value that is not valid.
    std::string Format(const char* picture) const;

private:
    bool Fields(SYSTEMTIME& time) const;
    int Field(WORD SYSTEMTIME::*member) const; // -1 when not valid

    DATE date_ = 0.0;
    DateTimeStatus status_ = valid;
};
