#pragma once
// Version stamps of the programs and modules in Bin/. The build gives each
// one an ELF note (cmake/VersionStamp.cmake) holding its file version, its
// product version and the languages and code pages it is made for. Stamps
// are read from the file itself, never by loading it, so a damaged or
// foreign file runs no code and is never read past its end.
//
// The note: owner "Beacon", type c_versionNoteType, descriptor (little-endian)
//   u32 file version MS, u32 file version LS, u32 product version MS,
//   u32 product version LS, u32 count, then count x (u16 language, u16 code page)
// where a version a.b.c.d is packed as MS = a << 16 | b, LS = c << 16 | d.
#include "platform/sys/WinError.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::sys {

inline constexpr char c_versionNoteOwner[] = "Beacon";
inline constexpr std::uint32_t c_versionNoteType = 1;

struct VersionTranslation {
    std::uint16_t language; // a Windows language identifier (0x0409)
    std::uint16_t codePage; // 1252
};

struct VersionStamp {
    std::uint32_t fileVersionMS = 0;
    std::uint32_t fileVersionLS = 0;
    std::uint32_t productVersionMS = 0;
    std::uint32_t productVersionLS = 0;
    std::vector<VersionTranslation> translations; // empty when the stamp names none
};

// Reads the stamp of the file at `path`. Results: ERROR_SUCCESS; the file
// errors of opening it (ERROR_FILE_NOT_FOUND 2, ERROR_PATH_NOT_FOUND 3,
// ERROR_ACCESS_DENIED 5, ...); ERROR_BAD_EXE_FORMAT (193) for a file that is no
// little-endian ELF file or whose headers or notes lie outside it (truncated or
// damaged); ERROR_INVALID_DATA (13) for a stamp note whose own layout is wrong;
// ERROR_RESOURCE_TYPE_NOT_FOUND (1813) for an ELF file without a stamp. On
// failure `stamp` is left as it was and `why` (when given) tells what is wrong.
DWORD ReadVersionStamp(const std::string& path, VersionStamp& stamp, std::string* why = nullptr);

// "a.b.c.d" of a packed version pair, each number in decimal.
std::string FormatVersion(std::uint32_t ms, std::uint32_t ls);

} // namespace platform::sys
