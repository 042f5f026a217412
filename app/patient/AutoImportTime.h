#pragma once
// The times of the automatic import: a file's last-write time and the time
// of the file imported last, as milliseconds of local time, and the one text
// form the registry keeps them in, "YYYY-MM-DD HH:MM:SS.mmm", whatever the
// locale (so that a run in one locale reads what a run in another wrote).
#include <cstdint>
#include <ctime>
#include <string>

namespace auto_import_time {

// Milliseconds of local time counted from the OLE date origin, 1899-12-30.
using Stamp = std::int64_t;
// Earlier than every file.
inline constexpr Stamp kEarliest = INT64_MIN;

std::string Format(Stamp stamp);
// kEarliest for an empty or unreadable text.
Stamp Parse(const std::string& text);
// A file's last-write time (seconds and nanoseconds since the epoch) in
// local time, cut to whole milliseconds as the text keeps it.
Stamp FromFileTime(const std::timespec& time);
// The clock's local time now.
Stamp Now();

} // namespace auto_import_time
