#pragma once
// A source of message texts by 32-bit identifier: a satellite bundle's message
// table (0x4F2Fxxxx message ids and the program's own 0xCFxxxxxx result codes)
// or the platform's table of standard result-code texts. Modules pass one of
// these where the original passed a message module handle.
#include <cstdint>
#include <optional>
#include <string>

namespace platform::locale {

class MessageTable {
public:
    virtual ~MessageTable() = default;
    // The text stored for `id` (UTF-8, exactly as stored, inserts %1..%n
    // unexpanded), or nothing when the table has no entry for it.
    virtual std::optional<std::string> FindMessage(std::uint32_t id) const = 0;
};

} // namespace platform::locale
