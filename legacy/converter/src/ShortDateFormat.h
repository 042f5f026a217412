#pragma once
// The converter shows and reads dates with four-digit years: a short date
// format with a two-digit year is widened at start.
#include <optional>
#include <string>
#include <string_view>

namespace VelKjfConv {

// The format with "yy"/"YY" widened to "yyyy"; a format that already holds
// "yyyy" or "YYYY" unchanged; nullopt when it holds no year at all (the
// caller shows text 44032 and keeps the format).
std::optional<std::string> WidenedShortDateFormat(std::string_view format);

} // namespace VelKjfConv
