/*
 * Converts GUIDs between binary and braced text, for C++ callers and through the COM string
 * functions, which work on UTF-16 and report failure as 0 or an HRESULT.
 */
#include "platform/com/Guid.h"

#include "platform/com/Activation.h"
#include "platform/sys/Utf.h"

#include <cstdio>

namespace platform::com {

std::optional<GUID> ParseGuid(std::string_view text)
{
    GUID g{};
    if (!detail::ParseGuidText(text, true, g)) return std::nullopt;
    return g;
}

std::string GuidToString(REFGUID g)
{
    // The text is 38 characters, 32 digits, 4 dashes and 2 braces, plus the terminator.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

} // namespace platform::com

namespace {
std::u16string_view View(LPCOLESTR text)
{
    if (!text) return {};
    std::size_t n = 0;
    while (text[n]) ++n;
    return {text, n};
}
} // namespace

int StringFromGUID2(REFGUID guid, LPOLESTR text, int max)
{
    std::string s = platform::com::GuidToString(guid);
    // The return value counts the terminator, so success gives 39 and `max` must be at least 39;
    // otherwise nothing is written.
    if (!text || max < static_cast<int>(s.size()) + 1) return 0;
    for (std::size_t i = 0; i < s.size(); ++i) text[i] = static_cast<OLECHAR>(s[i]);
    text[s.size()] = 0;
    return static_cast<int>(s.size()) + 1;
}

HRESULT IIDFromString(LPCOLESTR text, IID* iid)
{
    if (!iid) return E_INVALIDARG;
    auto g = platform::com::ParseGuid(platform::sys::Utf16ToUtf8(View(text)));
    if (!g) return CO_E_IIDSTRING;
    *iid = *g;
    return S_OK;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid)
{
    if (!clsid) return E_INVALIDARG;
    std::string s = platform::sys::Utf16ToUtf8(View(text));
    if (auto g = platform::com::ParseGuid(s)) {
        *clsid = *g;
        return S_OK;
    }
    // Text that does not start with a brace may be a ProgID; braced text that failed to parse is
    // malformed, as is null, which View turns into an empty string.
    if (!s.empty() && s.front() != '{') return platform::com::ClsidFromProgId(s, *clsid);
    return CO_E_CLASSSTRING;
}
