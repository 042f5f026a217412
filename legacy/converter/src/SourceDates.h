#pragma once
// Dates and times of the older program's sources turned into the exchange
// file's "YYYYMMDD" and "HHMMSS" texts. Every function answers nullopt for a
// value that is no real date or time (30 February, 24:00, a malformed text),
// so such a value is never written.
#include <optional>
#include <string>
#include <string_view>

namespace VelKjfConv {

// "YYYYMMDD" of a real calendar date of the older program, whose years
// are above 99 (year 100 to 9999).
bool IsDateText(std::string_view text);
// "HHMMSS" of a time of day 00:00:00 to 23:59:59.
bool IsTimeText(std::string_view text);

// A date column as the table engine gives it ("YYYY-MM-DD"); a day it
// reads but does not write ("0050-03-01", "10000-01-01") is none.
std::optional<std::string> DateFromColumn(std::string_view text);
// A time kept as minutes after midnight (0 to 1439).
std::optional<std::string> TimeFromMinutes(long long minutes);
// The text-file date MM/DD/YYYY: the characters at positions 3 and 6 are
// dropped; month and day must not be 0 and the year must be above 99.
std::optional<std::string> DateFromLine(std::string_view text);
// The text-file time H:MM or HH:MM (the colon at position 2 or 3).
std::optional<std::string> TimeFromLine(std::string_view text);

} // namespace VelKjfConv
