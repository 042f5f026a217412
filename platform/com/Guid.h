#pragma once
// GUIDs (class, interface, category and type-library identifiers) and their
// registry text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
//
// In code, identifiers are written as literals checked at compile time:
//   inline constexpr CLSID CLSID_CoDatabaseAccess = "{4150B493-6A2C-11D5-9FAF-00E029102EFB}"_guid;
// Text from outside (registry, files) goes through ParseGuid, which is strict:
// braces, hyphens and 32 hexadecimal digits exactly; anything else is refused.
#include "platform/com/HResult.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
    friend constexpr auto operator<=>(const GUID&, const GUID&) = default;
};

using IID = GUID;
using CLSID = GUID;
using CATID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFCATID = const CATID&;

inline constexpr GUID GUID_NULL{};

namespace platform::com {

namespace detail {
constexpr int HexDigit(char c)
{
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}
// Parses "{8-4-4-4-12}" (braces optional when `braces` is false); false when malformed.
constexpr bool ParseGuidText(std::string_view text, bool requireBraces, GUID& out)
{
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}') return false;
        text = text.substr(1, 36);
    } else if (requireBraces || text.size() != 36) {
        return false;
    }
    std::uint8_t bytes[16]{};
    int n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return false;
            continue;
        }
        int hi = HexDigit(text[i]);
        int lo = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        if (hi < 0 || lo < 0) return false;
        bytes[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
        ++i;
    }
    out.Data1 =
        (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
    out.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    out.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int k = 0; k < 8; ++k) out.Data4[k] = bytes[8 + k];
    return true;
}
} // namespace detail

// Compile-time GUID from text with or without braces; malformed text does not compile.
consteval GUID MakeGuid(std::string_view text)
{
    GUID g{};
    if (!detail::ParseGuidText(text, false, g)) throw std::invalid_argument("malformed GUID literal");
    return g;
}

// Strict parse of registry text "{...}"; nothing for anything else.
std::optional<GUID> ParseGuid(std::string_view text);
// Registry text, upper-case hexadecimal, with braces.
std::string GuidToString(REFGUID guid);

} // namespace platform::com

namespace platform::com::literals {
consteval GUID operator""_guid(const char* text, std::size_t size) { return MakeGuid(std::string_view(text, size)); }
} // namespace platform::com::literals
using namespace platform::com::literals;

template <>
struct std::hash<GUID> {
    std::size_t operator()(const GUID& g) const noexcept
    {
        std::size_t h = g.Data1;
        h = h * 31 + g.Data2;
        h = h * 31 + g.Data3;
        for (std::uint8_t b : g.Data4) h = h * 31 + b;
        return h;
    }
};

using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

// Win32-shaped conversions over UTF-16 text. StringFromGUID2 writes 39
// characters (with the zero) and returns that count, 0 when `max` is too small.
// CLSIDFromString / IIDFromString give CO_E_CLASSSTRING / CO_E_IIDSTRING for
// malformed text (CLSIDFromString also accepts a registered ProgID).
int StringFromGUID2(REFGUID guid, LPOLESTR text, int max);
HRESULT IIDFromString(LPCOLESTR text, IID* iid);
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
