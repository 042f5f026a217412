#pragma once
// Expected record bytes written out by hand: a zero-filled record of the
// layout's size with the given bytes at the given offsets.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace VelKjfFormat::testing {

struct Placed {
    std::size_t offset;
    std::string bytes;
};

// "ff 00 80 3f" -> the four bytes.
inline std::string H(std::string_view hex)
{
    std::string bytes;
    for (std::size_t i = 0; i < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
        i += 2;
    }
    return bytes;
}

inline std::vector<std::uint8_t> Golden(std::size_t size, const std::vector<Placed>& placed)
{
    std::vector<std::uint8_t> bytes(size);
    for (const auto& p : placed) {
        if (p.offset + p.bytes.size() > size)
            throw std::out_of_range("golden bytes beyond the record");
        for (std::size_t i = 0; i < p.bytes.size(); ++i)
            bytes[p.offset + i] = static_cast<std::uint8_t>(p.bytes[i]);
    }
    return bytes;
}

} // namespace VelKjfFormat::testing
