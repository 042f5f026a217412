#pragma once
// Field-by-field access to a record's bytes, used by the layouts in
// RecordCodec.cpp. One layout function drives both directions: FieldWriter
// takes the record's values and puts them at their offsets, FieldReader
// takes them from the offsets back into the record.
#include "VelKjfFormat/AnsiText.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace VelKjfFormat {

template <class T>
concept FileNumber = std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::uint16_t> ||
                     std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t> ||
                     std::is_same_v<T, float>;

// Little-endian bits of a number field.
template <FileNumber T>
auto FileBits(T value)
{
    if constexpr (std::is_same_v<T, float>)
        return std::bit_cast<std::uint32_t>(value);
    else
        return static_cast<std::make_unsigned_t<T>>(value);
}

class FieldWriter {
public:
    explicit FieldWriter(std::span<std::uint8_t> record) : record_(record) {}

    template <FileNumber T>
    void Num(std::size_t offset, T value)
    {
        auto bits = FileBits(value);
        auto field = At(offset, sizeof(T));
        for (std::size_t i = 0; i < sizeof(T); ++i)
            field[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }

    template <FileNumber T, std::size_t N>
    void Nums(std::size_t offset, const std::array<T, N>& values)
    {
        for (std::size_t i = 0; i < N; ++i)
            Num(offset + i * sizeof(T), values[i]);
    }

    void Text(std::size_t offset, std::size_t size, const std::string& value)
    {
        PutAnsiText(At(offset, size), value);
    }

    template <std::size_t N>
    void Texts(std::size_t offset, std::size_t size, const std::array<std::string, N>& values)
    {
        for (std::size_t i = 0; i < N; ++i)
            Text(offset + i * size, size, values[i]);
    }

private:
    std::span<std::uint8_t> At(std::size_t offset, std::size_t size)
    {
        if (offset + size > record_.size())
            throw std::logic_error("record field beyond the record's size");
        return record_.subspan(offset, size);
    }
    std::span<std::uint8_t> record_;
};

class FieldReader {
public:
    explicit FieldReader(std::span<const std::uint8_t> record) : record_(record) {}

    template <FileNumber T>
    void Num(std::size_t offset, T& value)
    {
        auto field = At(offset, sizeof(T));
        decltype(FileBits(value)) bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bits |= static_cast<decltype(bits)>(static_cast<decltype(bits)>(field[i]) << (8 * i));
        if constexpr (std::is_same_v<T, float>)
            value = std::bit_cast<float>(bits);
        else
            value = static_cast<T>(bits);
    }

    template <FileNumber T, std::size_t N>
    void Nums(std::size_t offset, std::array<T, N>& values)
    {
        for (std::size_t i = 0; i < N; ++i)
            Num(offset + i * sizeof(T), values[i]);
    }

    void Text(std::size_t offset, std::size_t size, std::string& value)
    {
        value = GetAnsiText(At(offset, size));
    }

    template <std::size_t N>
    void Texts(std::size_t offset, std::size_t size, std::array<std::string, N>& values)
    {
        for (std::size_t i = 0; i < N; ++i)
            Text(offset + i * size, size, values[i]);
    }

private:
    std::span<const std::uint8_t> At(std::size_t offset, std::size_t size)
    {
        if (offset + size > record_.size())
            throw std::logic_error("record field beyond the record's size");
        return record_.subspan(offset, size);
    }
    std::span<const std::uint8_t> record_;
};

} // namespace VelKjfFormat
