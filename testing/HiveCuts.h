#pragma once
// Ways a hive file is found damaged: cut short (a power cut while the file
// was written in place, a full disk, a copy that stopped) or given a line no
// writer makes. Each makes the damaged text from a whole hive file's text
// and tells the line its reader finds damaged.
#include <algorithm>
#include <cstddef>
#include <string>

namespace beacon::testing {

struct HiveCut {
    const char* name;
    std::string (*damage)(const std::string& whole, std::size_t& line);
};

inline std::size_t LineAt(const std::string& text, std::size_t pos)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<long>(pos), '\n')) + 1;
}

inline const HiveCut kHiveCuts[] = {
    {"cut after 60 bytes",
     [](const std::string& whole, std::size_t& line) {
         line = LineAt(whole, 60);
         return whole.substr(0, 60);
     }},
    {"cut in the middle of a line",
     [](const std::string& whole, std::size_t& line) {
         std::size_t pos = whole.size() / 2;
         while (pos + 1 < whole.size() && (whole[pos] == '\n' || whole[pos - 1] == '\n')) ++pos;
         line = LineAt(whole, pos);
         return whole.substr(0, pos);
     }},
    {"a garbage line",
     [](const std::string& whole, std::size_t& line) {
         const std::size_t pos = whole.find('\n', whole.size() / 2) + 1;
         line = LineAt(whole, pos);
         return whole.substr(0, pos) + "this is no line of a registry file\n" + whole.substr(pos);
     }},
};

} // namespace beacon::testing
