/*
 * Loads the resource bundle of a locale and hands out its strings as new BSTRs, turning the
 * loader's exceptions and failed allocations into result codes; GetText finds nothing until
 * SetLocale has succeeded.
 */
#include "importexport/server/CFilterLocale.h"

#include <new>
#include <optional>
#include <string>

#include "VelUtilities/ExResources.h"
#include "platform/sys/Library.h"
#include "platform/sys/Utf.h"

namespace ImportExport {

HRESULT CFilterLocale::SetLocale(std::uint32_t locale)
{
    try {
        resources_.Load(locale, platform::sys::ThisModule());
    } catch (const ExResources& e) {
        return e.GetCode();
    }
    locale_ = locale;
    return S_OK;
}

HRESULT CFilterLocale::GetText(std::uint32_t id, std::size_t bufferChars, BSTR* text) const
{
    if (!text) return E_POINTER;
    *text = nullptr;
    const platform::locale::SatelliteBundle* bundle = resources_.Get();
    const std::optional<std::string> found = bundle ? bundle->FindString(id) : std::nullopt;
    if (!found) return E_UNEXPECTED;
    // With bufferChars 80 at most 79 characters are kept. It must be at least 1, because 0 - 1
    // wraps to the largest size_t.
    try {
        *text = platform::com::AllocBstr(platform::sys::Utf8Prefix(*found, bufferChars - 1));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return *text ? S_OK : E_OUTOFMEMORY;
}

} // namespace ImportExport
