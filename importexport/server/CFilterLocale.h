#pragma once
// The language of one filter object: the locale last set and the module's
// satellite bundle loaded for it, which supplies the filter's texts.
#include <cstdint>

#include "VelUtilities/CResources.h"
#include "platform/com/Bstr.h"
#include "platform/com/HResult.h"

namespace ImportExport {

class CFilterLocale {
public:
    // Frees the bundle held, then loads the one of `locale` and keeps the
    // locale. When the load fails the loader's code (0xCF1F0001 to
    // 0xCF1F0003) is returned, the object is left without a bundle and the
    // locale set before stays.
    HRESULT SetLocale(std::uint32_t locale);
    // The locale last set successfully; 0 until then.
    std::uint32_t Locale() const { return locale_; }

    // String `id` of the bundle, cut to `bufferChars` - 1 characters, as a new
    // BSTR in *text: E_POINTER for a null `text`, E_UNEXPECTED (and a null
    // BSTR) without a bundle or without that string, E_OUTOFMEMORY.
    HRESULT GetText(std::uint32_t id, std::size_t bufferChars, BSTR* text) const;

private:
    std::uint32_t locale_ = 0;
    CResources resources_;
};

} // namespace ImportExport
