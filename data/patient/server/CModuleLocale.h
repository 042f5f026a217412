#pragma once
// The language of the whole module: set by the first SetLocale of any patient
// object, which also loads the module's satellite bundle for it; one process
// speaks one language, so a different locale later is refused.
#include <cstdint>

#include "platform/com/HResult.h"

namespace MetaPatient {

class CModuleLocale {
public:
    // S_OK for the first locale (even when its bundle fails to load, the
    // locale stays; the loader's code is returned) or the same one again;
    // E_MPT_LOCALE_MISMATCH for another, changing nothing.
    static HRESULT SetLocale(std::uint32_t locale);
    // The module's locale, 0 until set; the areas keep this address.
    static const std::uint32_t* Locale();
};

} // namespace MetaPatient
