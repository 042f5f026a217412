/*
 * Checks and rearranges date and time texts. The converting functions first test the outer shape
 * of their input, then build the target text and, where it came from text, pass it through
 * IsDateText or IsTimeText, so the calendar and clock rules stand in one place.
 */
#include "SourceDates.h"

#include <cstdio>

namespace VelKjfConv {

namespace {

// True for an empty text, so callers also fix the length.
bool AllDigits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Expects digits only; callers pass at most four, which cannot overflow an int.
int Number(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

// `month` must be 1 to 12, as it indexes the table. 2000 is a leap year, 1900 is not.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

} // namespace

bool IsDateText(std::string_view text) {
    if (text.size() != 8 || !AllDigits(text)) return false;
    int year = Number(text.substr(0, 4));
    int month = Number(text.substr(4, 2));
    int day = Number(text.substr(6, 2));
    // The month tests must stand before DaysInMonth, which would read outside its table for month
    // 0 or 13.
    return year >= 100 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool IsTimeText(std::string_view text) {
    if (text.size() != 6 || !AllDigits(text)) return false;
    return Number(text.substr(0, 2)) < 24 && Number(text.substr(2, 2)) < 60 && Number(text.substr(4, 2)) < 60;
}

std::optional<std::string> DateFromColumn(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // "2024-02-29" becomes "20240229"; "2023-02-29" is refused by the check below.
    std::string date = std::string(text.substr(0, 4)) + std::string(text.substr(5, 2)) + std::string(text.substr(8, 2));
    if (!IsDateText(date)) return std::nullopt;
    return date;
}

std::optional<std::string> TimeFromMinutes(long long minutes) {
    // The range keeps the result at six digits, which fit the buffer with the closing null.
    if (minutes < 0 || minutes >= 24 * 60) return std::nullopt;
    char text[8];
    std::snprintf(text, sizeof text, "%02d%02d00", static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
    return std::string(text);
}

std::optional<std::string> DateFromLine(std::string_view text) {
    if (text.size() != 10) return std::nullopt;
    // The separators are not compared: "02/29/2024" and "02.29.2024" both give "20240229".
    std::string digits = std::string(text.substr(0, 2)) + std::string(text.substr(3, 2)) + std::string(text.substr(6, 4));
    if (!AllDigits(digits)) return std::nullopt;
    int month = Number(digits.substr(0, 2));
    int day = Number(digits.substr(2, 2));
    int year = Number(digits.substr(4, 4));
    if (month == 0 || day == 0 || year <= 99) return std::nullopt;
    std::string date = digits.substr(4, 4) + digits.substr(0, 2) + digits.substr(2, 2);
    if (!IsDateText(date)) return std::nullopt;
    return date;
}

std::optional<std::string> TimeFromLine(std::string_view text) {
    std::size_t colon = text.find(':');
    // Positions 2 and 3 counted from 1.
    if (colon != 1 && colon != 2) return std::nullopt;
    std::string hours(text.substr(0, colon));
    // "7:05" becomes "070500". Minutes are not padded: "7:5" gives the five characters "07500",
    // which IsTimeText refuses.
    if (hours.size() == 1) hours.insert(hours.begin(), '0');
    std::string time = hours + std::string(text.substr(colon + 1)) + "00";
    if (!IsTimeText(time)) return std::nullopt;
    return time;
}

} // namespace VelKjfConv
