#pragma once
// Reading a time of day that a user typed: hours and minutes (and seconds)
// separated by the locale's time separator, with the locale's AM and PM
// designators where it has them. What the program's time fields take.
#include "platform/locale/LocaleData.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::locale {

// The time of day of `text` in `lcid`'s conventions as a fraction of a day
// (0 <= t < 1); nothing when it is no time (hours past 23 on a 24-hour
// reading, past 12 with a designator, minutes or seconds past 59, other text).
std::optional<double> ParseTimeOfDay(std::string_view text, LCID lcid);

// What reading a typed time depends on: the user's language and time
// picture, and the program's time separator.
struct TypedTimeConventions {
    LCID userLocale;
    std::string userTimePicture; // the user's time picture ("HH:mm:ss")
    std::string appSeparator;    // the program language's time separator
};

// A time typed in a program field: read in the user's language. Three or
// four digits alone (a designator may follow) are the hours and the two
// minute digits in the order of the user's picture ("0600", "630" for 6:30,
// "3006" for 6:30 where the minutes come first), as the date and time
// fields take digits. Otherwise, when the
// user's time picture has the minutes before the hours, the text is first
// put hours first: the field from its first digit up to the first program
// separator and the (at most two) digits after it change places; a text
// without a digit before that separator, or without it, stays as it is.
// When that reading fails, every program separator is replaced by ":" and
// the text read once more. Nothing when neither reading gives a time.
std::optional<double> ReadTypedTime(std::string_view text, const TypedTimeConventions& conventions);
// The same with the user's default language and `appLocale`'s separator.
std::optional<double> ReadTypedTime(std::string_view text, LCID appLocale);

} // namespace platform::locale
