#pragma once
// The names of the meter's events in its seven languages (1 German,
// 2 English, 3 French, 4 Spanish, 5 Italian, 6 Dutch, 7 Swedish), carried by
// the driver: an event slot is written with the names of the languages the
// meter holds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace beacon::tessera {

inline constexpr int kEventCodes = 45; // 0..44; 7 and 16 have no event
inline constexpr int kLanguages = 7;

// The name of the event in language 1..7 (UTF-8), or nothing for a code
// without an event. A language outside 1..7 is a range error.
std::optional<std::string_view> EventName(int code, int language);

// The value of an event slot write: the code in decimal, then "," and the
// event's name in each language of the selection (digits), in the OEM page.
// Nothing for a code without an event.
std::optional<std::string> EventSlotValue(int code, std::string_view languages, uint32_t oemPage);

} // namespace beacon::tessera
