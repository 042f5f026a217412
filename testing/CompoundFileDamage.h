#pragma once
// Damaging one directory entry of a compound file in place, the way a bad
// disk, a broken copy or a hostile sender would, for tests of its readers.
// The file is one of 512-byte sectors, as the system's writer makes them.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace beacon::testing {

// Where the fields of a directory entry lie.
struct DirectoryField {
    static constexpr std::size_t nameBytes = 64; // 16 bits
    static constexpr std::size_t type = 66;      // 8 bits
    static constexpr std::size_t left = 68;      // 32 bits each
    static constexpr std::size_t right = 72;
    static constexpr std::size_t child = 76;
    static constexpr std::size_t start = 116;
    static constexpr std::size_t size = 120;
};

inline void PutLe(unsigned char* at, std::uint32_t value, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline std::uint32_t GetLe(const unsigned char* at, std::size_t bytes)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return value;
}

// The offset of the first directory entry named `name` (ASCII) in the bytes
// of a file, or std::string::npos.
inline std::size_t DirectoryEntryAt(const std::string& file, const std::string& name)
{
    std::string stored;
    for (char c : name) stored += {c, '\0'};
    stored += std::string(2, '\0');
    for (std::size_t at = file.find(stored); at != std::string::npos; at = file.find(stored, at + 1)) {
        const auto* entry = reinterpret_cast<const unsigned char*>(file.data() + at);
        if (at >= 512 && (at - 512) % 128 == 0 && at + 128 <= file.size() &&
            GetLe(entry + DirectoryField::nameBytes, 2) == stored.size())
            return at;
    }
    return std::string::npos;
}

// Hands the 128 bytes of the entry named `name` to `change` and writes the
// file back; `fileBytes` is the file's size, for changes measured by it.
using EntryChange = std::function<void(unsigned char* entry, std::size_t fileBytes)>;

inline void ChangeDirectoryEntry(const std::string& path, const std::string& name, const EntryChange& change)
{
    std::string file;
    {
        std::ifstream in(path, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t at = DirectoryEntryAt(file, name);
    ASSERT_NE(at, std::string::npos) << "no directory entry \"" << name << "\" in " << path;
    change(reinterpret_cast<unsigned char*>(file.data() + at), file.size());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
}

// Common damages.
inline EntryChange SetField(std::size_t field, std::uint32_t value, std::size_t bytes = 4)
{
    return [field, value, bytes](unsigned char* entry, std::size_t) { PutLe(entry + field, value, bytes); };
}

inline EntryChange AddToField(std::size_t field, std::int32_t delta, std::size_t bytes = 4)
{
    return [field, delta, bytes](unsigned char* entry, std::size_t) {
        PutLe(entry + field, GetLe(entry + field, bytes) + static_cast<std::uint32_t>(delta), bytes);
    };
}

inline EntryChange SizePastTheEnd()
{
    return [](unsigned char* entry, std::size_t fileBytes) {
        PutLe(entry + DirectoryField::size, static_cast<std::uint32_t>(fileBytes + 1), 4);
    };
}

} // namespace beacon::testing
