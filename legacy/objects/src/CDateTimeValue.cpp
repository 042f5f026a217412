/*
 * Turns digit texts into date and time numbers, checks them, moves dates by days and finds the
 * weekday. Parse has to succeed before the day operations can work, since they test the value with
 * IsValid, which does not parse. m_strChecked holds the text the number fields were taken from or
 * written to; once m_strText differs from it, the numbers no longer count. Format writes the
 * numbers back and brings both texts into step.
 */
#include "CDateTimeValue.h"

#include <cctype>
#include <cstdio>

namespace JXComObj {

namespace {

// A group of fixed width read as a decimal number: leading blanks and a
// sign allowed, reading stops at the first other character, no digits is 0.
int ReadGroup(const std::string& text, std::size_t start, std::size_t width)
{
    // The caller must keep start + width within the text; Parse does so by choosing the groups
    // from the text's length.
    std::size_t i = start;
    const std::size_t end = start + width;
    while (i < end && text[i] == ' ') ++i;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int value = 0;
    while (i < end && std::isdigit(static_cast<unsigned char>(text[i]))) value = value * 10 + (text[i++] - '0');
    // A negative result is left for the range checks in Parse to refuse.
    return negative ? -value : value;
}

// 1 January 1995 was a Sunday; days counted from 1 January of year 0.
long DaysSinceEpoch(int year, int month, int day)
{
    // Days before `year` in the proleptic Gregorian calendar, for year >= 0.
    auto daysBefore = [](long y) { return y == 0 ? 0L : 366 + (y - 1) * 365 + (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400; };
    // Year 0 counts as a leap year, as in IsLeapYear, so daysBefore(1) is 366.
    long days = daysBefore(year);
    for (int m = 1; m < month; ++m) days += CDateTimeValue::DaysInMonth(year, m);
    return days + day - 1;
}

} // namespace

bool CDateTimeValue::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int CDateTimeValue::DaysInMonth(int year, int month)
{
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Guards the table index; a month outside 1 to 12 has no days.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : lengths[month - 1];
}

bool CDateTimeValue::IsValidDate(int year, int month, int day)
{
    return year >= 0 && year <= 3000 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool CDateTimeValue::IsValidTime(int hour, int minute, int second)
{
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

void CDateTimeValue::Reset()
{
    m_nYear = m_nMonth = m_nDay = m_nHour = m_nMinute = m_nSecond = 0;
    m_nKind = None;
    m_strChecked.clear();
}

bool CDateTimeValue::IsValid()
{
    // A text changed since the last Parse or Format makes the old numbers worthless, so they are
    // cleared here.
    if (m_nKind != None && m_strText == m_strChecked) return true;
    Reset();
    return false;
}

bool CDateTimeValue::Parse()
{
    if (m_nKind != None && m_strText == m_strChecked) return true;
    const auto first = m_strText.find_first_not_of(' ');
    if (first == std::string::npos) {
        m_strText.clear();
        Reset();
        return false;
    }
    // The trimmed text is stored back, because its length alone selects the form below: " 0830 "
    // becomes "0830" and is read as a time.
    m_strText = m_strText.substr(first, m_strText.find_last_not_of(' ') - first + 1);
    Reset();
    const std::string& t = m_strText;
    switch (t.size()) {
    case 4:
        m_nHour = ReadGroup(t, 0, 2);
        m_nMinute = ReadGroup(t, 2, 2);
        m_nKind = Time;
        break;
    case 6:
        m_nHour = ReadGroup(t, 0, 2);
        m_nMinute = ReadGroup(t, 2, 2);
        m_nSecond = ReadGroup(t, 4, 2);
        m_nKind = Time;
        break;
    case 8:
        // Blanks inside a group are accepted, so "2024 1 5" gives 5 January 2024.
        m_nYear = ReadGroup(t, 0, 4);
        m_nMonth = ReadGroup(t, 4, 2);
        m_nDay = ReadGroup(t, 6, 2);
        // ReadGroup yields 0 for a group without digits, and IsValidDate accepts year 0, so
        // "abcd0101" has to be stopped here.
        if (m_nYear < 1) {
            Reset();
            return false;
        }
        m_nKind = Date;
        break;
    case 14:
        m_nYear = ReadGroup(t, 0, 4);
        m_nMonth = ReadGroup(t, 4, 2);
        m_nDay = ReadGroup(t, 6, 2);
        m_nHour = ReadGroup(t, 8, 2);
        m_nMinute = ReadGroup(t, 10, 2);
        m_nSecond = ReadGroup(t, 12, 2);
        m_nKind = DateTime;
        break;
    default: Reset(); return false;
    }
    if ((m_nKind & Date) && !IsValidDate(m_nYear, m_nMonth, m_nDay)) {
        Reset();
        return false;
    }
    if ((m_nKind & Time) && !IsValidTime(m_nHour, m_nMinute, m_nSecond)) {
        Reset();
        return false;
    }
    // Set only after all checks have passed, which lets later calls skip the parsing.
    m_strChecked = m_strText;
    return true;
}

void CDateTimeValue::Format()
{
    char buffer[32];
    switch (m_nKind) {
    case Date: std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", m_nYear, m_nMonth, m_nDay); break;
    case Time: std::snprintf(buffer, sizeof buffer, "%02d%02d%02d", m_nHour, m_nMinute, m_nSecond); break;
    case DateTime:
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d", m_nYear, m_nMonth, m_nDay, m_nHour, m_nMinute,
                      m_nSecond);
        break;
    // Without a valid kind the text stays untouched.
    default: return;
    }
    m_strText = buffer;
    // Keeps the value valid without another Parse.
    m_strChecked = m_strText;
}

void CDateTimeValue::AddDays(int n)
{
    if (!IsValid()) {
        *this = CDateTimeValue("@@ PI @@");
        return;
    }
    if (m_nKind & Date) {
        // Each round uses up the days to the first of the next month. 20240130 plus 3: two days
        // reach 1 February, the remaining one gives 20240202. Zero or a negative n leaves the date
        // as it is.
        while (n > 0 && n >= DaysInMonth(m_nYear, m_nMonth) - m_nDay + 1) {
            n -= DaysInMonth(m_nYear, m_nMonth) - m_nDay + 1;
            m_nDay = 1;
            if (++m_nMonth > 12) {
                m_nMonth = 1;
                ++m_nYear;
            }
        }
        if (n > 0) m_nDay += n;
    }
    // Also runs for a pure time, whose digits are only normalised: "0830" becomes "083000".
    Format();
}

void CDateTimeValue::SubtractDays(int n)
{
    if (!IsValid()) {
        *this = CDateTimeValue("@@ PI @@");
        return;
    }
    if (m_nKind & Date) {
        // Each round goes back to the last day of the previous month, which costs m_nDay days.
        // 20240302 minus 3: two days reach 29 February, the remaining one gives 20240228.
        while (n > 0 && n >= m_nDay) {
            n -= m_nDay;
            if (--m_nMonth < 1) {
                m_nMonth = 12;
                --m_nYear;
            }
            // Must follow the month and year change, as the length of February depends on both.
            m_nDay = DaysInMonth(m_nYear, m_nMonth);
        }
        if (n > 0) m_nDay -= n;
    }
    Format();
}

int CDateTimeValue::DayOfWeek()
{
    // A pure time or a text not yet parsed has no weekday and gives -1.
    if (!IsValid() || !(m_nKind & Date)) return -1;
    const long offset = DaysSinceEpoch(m_nYear, m_nMonth, m_nDay) - DaysSinceEpoch(1995, 1, 1);
    // Sunday is 1 and Saturday 7. Adding 7 before the second remainder keeps dates before 1995 in
    // range: 31 December 1994 has offset -1, which becomes 6 and returns 7.
    return static_cast<int>(((offset % 7) + 7) % 7) + 1;
}

} // namespace JXComObj
