#pragma once
// A date or time of the legacy records as digit text: "YYYYMMDD", "HHMM",
// "HHMMSS" or "YYYYMMDDHHMMSS". Parse checks the text and reads its parts;
// the value stays valid only while its text is the one parsed or formatted
// last. Days are added and subtracted on the calendar with leap years.
#include <string>

namespace JXComObj {

class CDateTimeValue {
public:
    enum Kind { None = 0, Date = 1, Time = 2, DateTime = 3 };

    CDateTimeValue() = default;
    explicit CDateTimeValue(std::string text) : m_strText(std::move(text)) {}

    bool Parse();
    // Valid: parsed and unchanged since; otherwise the parts are cleared.
    bool IsValid();
    void Reset();
    // Writes the parts back as text in the value's kind.
    void Format();
    void AddDays(int n);
    void SubtractDays(int n);
    // 1 (Sunday) to 7 (Saturday) for a valid date; -1 otherwise.
    int DayOfWeek();

    void SetText(std::string text) { m_strText = std::move(text); }
    const std::string& Text() const { return m_strText; }
    int Kind() const { return m_nKind; }
    int Year() const { return m_nYear; }
    int Month() const { return m_nMonth; }
    int Day() const { return m_nDay; }
    int Hour() const { return m_nHour; }
    int Minute() const { return m_nMinute; }
    int Second() const { return m_nSecond; }

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);
    static bool IsValidDate(int year, int month, int day);
    static bool IsValidTime(int hour, int minute, int second);

private:
    std::string m_strText;
    int m_nYear = 0, m_nMonth = 0, m_nDay = 0, m_nHour = 0, m_nMinute = 0, m_nSecond = 0;
    int m_nKind = None;
    std::string m_strChecked;
};

} // namespace JXComObj
