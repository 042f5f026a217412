#include "LegacyValues.h"

#include <cstdio>
#include <cstring>

#include "CDateTimeValue.h"
#include "VelKjfFormat/AnsiText.h"
#include "common/errorlog/ErrorLog.h"

namespace JXComObj {

namespace {

constexpr std::string_view kDatePattern = "9999-99-99";
constexpr std::string_view kTimePattern = "99:99:99";
constexpr std::size_t kMostDigits = 16; // room for the digits of either pattern

// The digits of `value` into `digits` when it has the form of `pattern` (9
// a digit); their count, 0 when it has not that form.
std::size_t DigitsInto(const FieldValue& value, std::string_view pattern, char (&digits)[kMostDigits])
{
    const auto* text = std::get_if<std::string>(&value);
    if (!text || text->size() < pattern.size()) return 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = (*text)[i];
        if (pattern[i] == '9') {
            if (c < '0' || c > '9') return 0;
            digits[count++] = c;
        } else if (c != pattern[i]) {
            return 0;
        }
    }
    return count;
}

std::string DigitsOf(const FieldValue& value, std::string_view pattern)
{
    char digits[kMostDigits];
    return std::string(digits, DigitsInto(value, pattern, digits));
}

// The digits straight into the field when they fit (they are ASCII): a
// logbook read puts two per row.
void PutRecordDigits(char* field, std::size_t size, const FieldValue& value, std::string_view pattern,
                     const char* column)
{
    char digits[kMostDigits];
    const std::size_t count = DigitsInto(value, pattern, digits);
    if (count >= size) {
        PutRecordText(field, size, std::string_view(digits, count), column);
        return;
    }
    std::memcpy(field, digits, count);
    field[count] = '\0';
}

} // namespace

namespace {

// "%0*d" of `number` into `out`, `width` digits, without the cost of a
// formatted print per field (the logbook writes two per row); numbers that
// do not fit go through snprintf as before.
void PutDigits(std::string& out, int number, int width)
{
    int limit = 1;
    for (int i = 0; i < width; ++i) limit *= 10;
    if (number < 0 || number >= limit) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%0*d", width, number);
        out += buffer;
        return;
    }
    char digits[8];
    for (int i = width - 1; i >= 0; --i, number /= 10) digits[i] = static_cast<char>('0' + number % 10);
    out.append(digits, static_cast<std::size_t>(width));
}

// The three parts joined by `separator`, the first `firstWidth` digits wide.
std::string JoinedDigits(int first, int firstWidth, int second, int third, char separator)
{
    std::string text;
    text.reserve(10);
    PutDigits(text, first, firstWidth);
    text += separator;
    PutDigits(text, second, 2);
    text += separator;
    PutDigits(text, third, 2);
    return text;
}

// Whether `text` is `count` digits and nothing else; their number then.
bool OnlyDigits(const char* text, int count, int& number)
{
    number = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        number = number * 10 + (text[i] - '0');
    }
    return text[count] == '\0';
}

} // namespace

bool DateValue(const char* text, FieldValue& value)
{
    if (!text || !*text) {
        value = std::monostate{};
        return true;
    }
    // The form every record holds, "YYYYMMDD", read as the parser reads it
    // without its copies of the text.
    if (int digits = 0; OnlyDigits(text, 8, digits)) {
        const int year = digits / 10000, month = digits / 100 % 100, day = digits % 100;
        if (year < 1 || !CDateTimeValue::IsValidDate(year, month, day)) return false;
        value = JoinedDigits(year, 4, month, day, '-');
        return true;
    }
    CDateTimeValue date(text);
    if (!date.Parse() || !(date.Kind() & CDateTimeValue::Date)) return false;
    value = JoinedDigits(date.Year(), 4, date.Month(), date.Day(), '-');
    return true;
}

bool TimeValue(const char* text, FieldValue& value)
{
    if (!text || !*text) {
        value = std::monostate{};
        return true;
    }
    // "HHMMSS", as a record holds it.
    if (int digits = 0; OnlyDigits(text, 6, digits)) {
        const int hour = digits / 10000, minute = digits / 100 % 100, second = digits % 100;
        if (!CDateTimeValue::IsValidTime(hour, minute, second)) return false;
        value = JoinedDigits(hour, 2, minute, second, ':');
        return true;
    }
    CDateTimeValue time(text);
    if (!time.Parse() || !(time.Kind() & CDateTimeValue::Time)) return false;
    value = JoinedDigits(time.Hour(), 2, time.Minute(), time.Second(), ':');
    return true;
}

std::string EngineDateToText(const FieldValue& value) { return DigitsOf(value, kDatePattern); }

std::string EngineTimeToText(const FieldValue& value) { return DigitsOf(value, kTimePattern); }

void PutRecordDate(char* field, std::size_t size, const FieldValue& value, const char* column)
{
    PutRecordDigits(field, size, value, kDatePattern, column);
}

void PutRecordTime(char* field, std::size_t size, const FieldValue& value, const char* column)
{
    PutRecordDigits(field, size, value, kTimePattern, column);
}

std::string TableText(const char* recordText)
{
    return recordText ? VelKjfFormat::AnsiToUtf8(recordText) : std::string();
}

void PutRecordText(char* field, std::size_t size, std::string_view tableText, const char* column)
{
    if (size == 0) return;
    const std::string ansi = VelKjfFormat::Utf8ToAnsi(tableText, size - 1);
    std::memcpy(field, ansi.data(), ansi.size());
    field[ansi.size()] = '\0';
    // Each character takes a byte or more: a text no longer than what was
    // taken was taken whole.
    if (ansi.size() == size - 1 && tableText.size() > ansi.size() &&
        VelKjfFormat::Utf8ToAnsi(tableText, size).size() > ansi.size())
        LogDiagnostic(std::string("Text of column ") + column + " cut to " + std::to_string(size - 1) + " characters.");
}

void LogDiagnostic(const std::string& text) { WriteErrorLog("JXComObj", text.c_str()); }

} // namespace JXComObj
