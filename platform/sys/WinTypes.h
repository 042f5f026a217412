#pragma once
// The fixed-width integer names that code transcribed from Win32 interfaces
// uses (DWORD, WORD, BYTE, LONG, ...), and BOOL with TRUE/FALSE. LONG is 32
// bits as on Windows, never the platform's 64-bit long.
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using BOOL = std::int32_t;

// Macros as on Windows, guarded the same way other C libraries guard theirs.
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Time-outs in milliseconds; INFINITE waits for ever.
inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
