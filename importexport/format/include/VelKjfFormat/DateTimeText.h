#pragma once
// Dates "YYYYMMDD" and times "HHMMSS" of the file, from and to OLE
// automation dates (days since 1899-12-30, the time of day as the fraction).
#include <optional>
#include <string>
#include <string_view>

namespace VelKjfFormat {

struct DateTimeTexts {
    std::string date; // YYYYMMDD
    std::string time; // HHMMSS
};

// The texts of a date and time, rounded to the second.
DateTimeTexts ToDateTimeTexts(double oleDate);

// The OLE date of a date text and an optional time text. An empty date text
// means not given (nullopt); a malformed text throws FormatError E_IMX_FORMAT.
std::optional<double> FromDateTimeTexts(std::string_view date, std::string_view time = {});

// Seconds since midnight of an "HHMMSS" text; a malformed text throws FormatError.
int SecondsOfTimeText(std::string_view time);

} // namespace VelKjfFormat
