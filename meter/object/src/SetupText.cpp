/*
 * Converts between the meter's set-up texts and numbers, dates and lists. The readers are lenient:
 * they take what they can from the front of a text or field, ignore the rest and fall back to
 * zero, a shorter list or the caller's old value. The formatters of targets, dates and clock times
 * answer nullopt or false for a value they cannot write. Clock times pass through whole seconds
 * since midnight, taken from the fraction of a DATE.
 */
#include "SetupText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace velmeter {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The characters Windows-1252 places at 0x80 to 0x9F.
constexpr char16_t kHighControls[] = u"\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152"
                                     u"\u017D\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A"
                                     u"\u0153\u017E\u0178";

bool InWindows1252(char16_t c)
{
    // Both spans have the same codes in Unicode and Windows-1252; only 0x80 to 0x9F needs the
    // table.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return true;
    for (char16_t known : kHighControls) {
        if (known != 0 && known == c) return true;
    }
    return false;
}

} // namespace

double ReadSetupNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    // from_chars skips no blanks and takes no plus sign, so both are passed by hand; " +5.5 x"
    // reads as 5.5.
    if (i < text.size() && text[i] == '+') ++i;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    (void)end;
    // from_chars also accepts "inf" and "nan", hence the finite test. The 0.0 for unreadable text
    // looks the same as a real zero.
    if (error != std::errc() || !std::isfinite(value)) return 0.0;
    return value;
}

std::optional<std::string> FormatTarget(double value)
{
    if (!std::isfinite(value)) return std::nullopt;
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%1.0f", std::round(value));
    // A minus sign counts too: 999999999 passes, 1000000000 is refused. snprintf reports the full
    // length even when the buffer is too small, so huge values are refused as well.
    if (length < 1 || length > 9) return std::nullopt;
    return std::string(text, static_cast<std::size_t>(length));
}

DATE ClockTime(int hours, int minutes, int seconds)
{
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59) return 0.0;
    return (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0;
}

int DigitsAt(const std::string& text, std::size_t first, std::size_t width)
{
    // substr would throw for a start past the end. A missing field reads as zero, like the seconds
    // of "0930".
    if (first >= text.size()) return 0;
    const std::string field = text.substr(first, width);
    std::size_t i = 0;
    while (i < field.size() && IsBlank(field[i])) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    int value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) value = value * 10 + (field[i] - '0');
    return negative ? -value : value;
}

void DigitsToDateTime(const std::string& dateText, const std::string& timeText, DATE* target)
{
    const int year = DigitsAt(dateText, 0, 4), month = DigitsAt(dateText, 4, 2), day = DigitsAt(dateText, 6, 2);
    const int hour = DigitsAt(timeText, 0, 2), minute = DigitsAt(timeText, 2, 2), second = DigitsAt(timeText, 4, 2);
    // MakeDate answers 0.0 for numbers that form no date, which is also the callers' start value.
    const DATE value = platform::sys::MakeDate(year, month, day, hour, minute, second);
    if (value != 0.0) *target = value;
}

bool FormatMeterDateTime(DATE date, std::string& dateText, std::string& timeText)
{
    SYSTEMTIME fields{};
    if (!std::isfinite(date) || !VariantTimeToSystemTime(date, &fields)) return false;
    char text[16];
    std::snprintf(text, sizeof text, "%04u%02u%02u", unsigned{fields.wYear}, unsigned{fields.wMonth},
                  unsigned{fields.wDay});
    dateText = text;
    std::snprintf(text, sizeof text, "%02u%02u%02u", unsigned{fields.wHour}, unsigned{fields.wMinute},
                  unsigned{fields.wSecond});
    timeText = text;
    return true;
}

std::vector<std::int16_t> ReadShorts(const std::string& text, std::size_t from, std::size_t most)
{
    std::vector<std::int16_t> numbers;
    std::size_t i = from;
    // The start position must not lie past the end of the text. Reading stops at the first thing
    // that is no int16, so "10 20 40000 5" gives 10 and 20.
    while (numbers.size() < most) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        std::size_t start = i;
        if (start < text.size() && text[start] == '+') ++start;
        std::int16_t value = 0;
        const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
        if (error != std::errc()) break;
        numbers.push_back(value);
        i = static_cast<std::size_t>(end - text.data());
    }
    return numbers;
}

std::u16string ListText(int count, const std::vector<std::u16string>& entries)
{
    // The count becomes one character with that code, not digits: 2 with A and B gives U+0002, A,
    // tab, B, carriage return. Entries must hold no tab or carriage return, which AnsiFieldText
    // replaces.
    std::u16string text(1, static_cast<char16_t>(count));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) text += u'\t';
        text += entries[i];
    }
    text += u'\r';
    return text;
}

std::u16string AnsiFieldText(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The output stays UTF-16. A lone surrogate fails InWindows1252 and becomes a question
        // mark as well.
        const char16_t c = text[i];
        if (c == u'\t' || c == u'\r' || c == u'\n') {
            out += u' ';
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out += u'?'; // one character outside the code page, not two
            ++i;
        } else {
            out += InWindows1252(c) ? c : u'?';
        }
    }
    return out;
}

std::u16string Utf16Digits(long long value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

namespace {

constexpr long kSecondsPerDay = 86400;

// Seconds since midnight of the date's clock time, rounded; -1 when not finite.
long ClockSeconds(DATE date)
{
    if (!std::isfinite(date)) return -1;
    const double magnitude = std::fabs(date); // before 1899-12-30 the fraction still runs forward
    // The remainder turns a time that rounds up to 86400 into midnight. A DATE of -1.25 has the
    // fraction 0.25 and gives 21600, 06:00.
    return std::lround((magnitude - std::floor(magnitude)) * kSecondsPerDay) % kSecondsPerDay;
}

std::string ClockText(long seconds)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02ld:%02ld", seconds / 3600 % 24, seconds / 60 % 60);
    return text;
}

} // namespace

std::optional<std::string> FormatClockTime(DATE date)
{
    const long seconds = ClockSeconds(date);
    if (seconds < 0) return std::nullopt;
    return ClockText(seconds);
}

bool FormatTimeBlockSpan(DATE start, DATE nextStart, std::string& from, std::string& to)
{
    const long first = ClockSeconds(start), next = ClockSeconds(nextStart);
    if (first < 0 || next < 0) return false;
    from = ClockText(first);
    // The span ends one minute before the next block starts. Adding a day first keeps a start at
    // midnight from going negative: 0 - 60 + 86400 = 86340, "23:59".
    to = ClockText((next - 60 + kSecondsPerDay) % kSecondsPerDay);
    return true;
}

std::int32_t EncodeExerciseDuration(std::int16_t minutes)
{
    // Hours, minutes and seconds as decimal digit pairs, the seconds zero: 95 minutes give 1 *
    // 10000 + 35 * 100 = 13500.
    return minutes / 60 * 10000 + minutes % 60 * 100;
}

} // namespace velmeter
