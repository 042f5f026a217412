#pragma once
// Reading a time of day that a user typed: hours and minutes (and seconds)
// separated by the locale's time separator, with the locale's AM and PM
// designators where it has them. What the program's time fields take.
#include "platform/locale/LocaleData.h"

#include <optional>
#include <string_view>

namespace platform::locale {

// The time of day of `text` in `lcid`'s conventions as a fraction of a day
// (0 <= t < 1); nothing when it is no time (hours past 23 on a 24-hour
// reading, past 12 with a designator, minutes or seconds past 59, other text).
std::optional<double> ParseTimeOfDay(std::string_view text, LCID lcid);

// A time typed in a program field: read in the user's default language;
// when the user's time picture has the minutes before the hours, the numbers
// on either side of the first time separator of `appLocale` are swapped
// first; when that fails, once more with that separator replaced by ":".
std::optional<double> ReadTypedTime(std::string_view text, LCID appLocale);

} // namespace platform::locale
