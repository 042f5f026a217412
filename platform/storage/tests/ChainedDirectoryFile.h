#pragma once
// Compound files made byte by byte, for directory shapes that the system's
// writer never makes.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "testing/CompoundFileDamage.h"

namespace platform::storage::testing {

using beacon::testing::DirectoryField;
using beacon::testing::PutLe;

inline constexpr std::uint32_t c_end = 0xFFFFFFFE;
inline constexpr std::uint32_t c_none = 0xFFFFFFFF;
inline constexpr std::size_t c_sector = 512;

// A compound file of 512-byte sectors whose root holds `count` empty streams
// "S1" to "Sn", each linked to the next as its right sibling: a chain as deep
// as the streams are many.
inline std::string ChainedFile(std::size_t count)
{
    const std::size_t dirSectors = (count + 1 + 3) / 4;
    std::size_t fatSectors = 1;
    while ((fatSectors + dirSectors + 127) / 128 > fatSectors) ++fatSectors;
    EXPECT_LE(fatSectors, 109U) << "the header lists at most 109 table sectors";

    std::string file(c_sector * (1 + fatSectors + dirSectors), '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(file.data());
    const unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(std::begin(signature), std::end(signature), bytes);
    PutLe(bytes + 0x18, 0x3E, 2);       // minor version
    PutLe(bytes + 0x1A, 3, 2);          // major version
    PutLe(bytes + 0x1C, 0xFFFE, 2);     // byte order
    PutLe(bytes + 0x1E, 9, 2);          // 512-byte sectors
    PutLe(bytes + 0x20, 6, 2);          // 64-byte small sectors
    PutLe(bytes + 0x2C, static_cast<std::uint32_t>(fatSectors), 4);
    PutLe(bytes + 0x30, static_cast<std::uint32_t>(fatSectors), 4); // first directory sector
    PutLe(bytes + 0x38, 4096, 4);       // small-stream cutoff
    PutLe(bytes + 0x3C, c_end, 4);      // no small-sector table
    PutLe(bytes + 0x44, c_end, 4);      // no further table list
    for (std::size_t i = 0; i < 109; ++i)
        PutLe(bytes + 0x4C + 4 * i, i < fatSectors ? static_cast<std::uint32_t>(i) : c_none, 4);

    unsigned char* fat = bytes + c_sector;
    for (std::size_t s = 0; s < fatSectors * 128; ++s) {
        std::uint32_t link = c_none;
        if (s < fatSectors) link = 0xFFFFFFFD;
        else if (s < fatSectors + dirSectors) link = s + 1 < fatSectors + dirSectors ? static_cast<std::uint32_t>(s + 1) : c_end;
        PutLe(fat + 4 * s, link, 4);
    }

    unsigned char* directory = bytes + c_sector * (1 + fatSectors);
    auto entry = [&](std::size_t number, const std::string& name, std::uint8_t type, std::uint32_t right, std::uint32_t child) {
        unsigned char* e = directory + 128 * number;
        for (std::size_t i = 0; i < name.size(); ++i) e[2 * i] = static_cast<unsigned char>(name[i]);
        PutLe(e + DirectoryField::nameBytes, static_cast<std::uint32_t>(2 * (name.size() + 1)), 2);
        e[DirectoryField::type] = type;
        PutLe(e + DirectoryField::left, c_none, 4);
        PutLe(e + DirectoryField::right, right, 4);
        PutLe(e + DirectoryField::child, child, 4);
        PutLe(e + DirectoryField::start, c_end, 4);
    };
    entry(0, "Root Entry", 5, c_none, count > 0 ? 1 : c_none);
    for (std::size_t n = 1; n <= count; ++n)
        entry(n, "S" + std::to_string(n), 2, n < count ? static_cast<std::uint32_t>(n + 1) : c_none, c_none);
    return file;
}

} // namespace platform::storage::testing
