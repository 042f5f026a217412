#pragma once
// The texts the meter's set-up travels in: numbers read and written in the C
// locale, dates and clock times by digit position, list texts (a count
// character, entries split by TAB, CR at the end of a row) and texts held to
// the characters of Windows-1252, the drivers' code page.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/OleDate.h"

namespace velmeter {

// A floating-point number at the start of `text` (leading blanks, sign,
// decimal point, exponent), read in the C locale; 0.0 when there is no
// finite number.
double ReadSetupNumber(const std::string& text);

// A target as the meter takes it: rounded to whole, halves away from zero;
// nothing when the value is not finite or needs more than nine characters.
std::optional<std::string> FormatTarget(double value);

// The clock time of hours, minutes and seconds as an OLE time of day; 0.0
// when they form no time.
DATE ClockTime(int hours, int minutes, int seconds = 0);

// The decimal number in `text` from character `first` (0-based) over at most
// `width` characters; characters past the end of the text count as missing,
// and a missing or unreadable number is 0.
int DigitsAt(const std::string& text, std::size_t first, std::size_t width);

// Date text "YYYYMMDD" and time text "HHMMSS" read by position; `target`
// keeps its value when the numbers form no date.
void DigitsToDateTime(const std::string& dateText, const std::string& timeText, DATE* target);

// The date as "YYYYMMDD" and the time of day as "HHMMSS"; false for a date
// outside the years 100 to 9999.
bool FormatMeterDateTime(DATE date, std::string& dateText, std::string& timeText);

// Signed 16-bit decimal numbers read one after another from `text` starting
// at `from`, blanks skipped before each, at most `most` of them; reading
// stops at the first place without one.
std::vector<std::int16_t> ReadShorts(const std::string& text, std::size_t from, std::size_t most);

// A list text: the character of code `count`, then the entries with TAB
// between them and CR after the last.
std::u16string ListText(int count, const std::vector<std::u16string>& entries);

// The text with every character Windows-1252 lacks as "?" (one byte a
// character in that code page), and TAB, CR and LF as blanks.
std::u16string AnsiFieldText(std::u16string_view text);

std::u16string Utf16Digits(long long value);

// The clock time of an OLE date as "HH:MM", rounded to the second first;
// nothing for a value that is not finite.
std::optional<std::string> FormatClockTime(DATE date);
// A time block's span: "from" is the start, "to" one minute before the next
// start, taken on the clock modulo a day (a next start of 00:00 gives 23:59).
bool FormatTimeBlockSpan(DATE start, DATE nextStart, std::string& from, std::string& to);
// An exercise duration in minutes as the host's "HHMMSS" number (90: 13000).
std::int32_t EncodeExerciseDuration(std::int16_t minutes);

} // namespace velmeter
