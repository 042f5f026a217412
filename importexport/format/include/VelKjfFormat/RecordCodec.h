#pragma once
// Packs the exchange file's records field by field at their file offsets,
// little-endian, alignment and unused bytes zero; unpacks them back.
#include "VelKjfFormat/Records.h"

#include <cstdint>
#include <span>
#include <vector>

namespace VelKjfFormat {

// Writes record into out, which must hold at least R::kSize bytes.
template <class R>
void PackInto(const R& record, std::span<std::uint8_t> out);

template <class R>
std::vector<std::uint8_t> Pack(const R& record)
{
    std::vector<std::uint8_t> bytes(R::kSize);
    PackInto(record, bytes);
    return bytes;
}

// Reads a record from the first R::kSize bytes of bytes; a shorter buffer (an
// entry cut short) throws FormatError E_IMX_FORMAT.
template <class R>
R Unpack(std::span<const std::uint8_t> bytes);

} // namespace VelKjfFormat
