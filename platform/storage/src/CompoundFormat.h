#pragma once
// Values the compound-file format fixes, the same for the reader and the
// writer of this layer.
#include <cstdint>

namespace platform::storage::detail {

// Values of the allocation tables and of the directory's links.
inline constexpr std::uint32_t c_free = 0xFFFFFFFF;
inline constexpr std::uint32_t c_endOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t c_fatMark = 0xFFFFFFFD;
inline constexpr std::uint32_t c_difatMark = 0xFFFFFFFC;
inline constexpr std::uint32_t c_noEntry = 0xFFFFFFFF;

// Directory entry types; every other value is damage.
inline constexpr std::uint8_t c_typeStorage = 1;
inline constexpr std::uint8_t c_typeStream = 2;
inline constexpr std::uint8_t c_typeRoot = 5;

} // namespace platform::storage::detail
