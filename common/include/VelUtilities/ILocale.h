#pragma once
// The language setting every data, report, statistics and filter object
// offers: the creator hands it the locale in use right after creating it.
// One interface identifier for all modules, so any object answers it.
#include <cstdint>

#include "platform/com/Unknown.h"

struct ILocale : IUnknown {
    BEACON_INTERFACE_ID("{AD3B6210-1D22-11D4-A1DA-00E0291C5B71}")
    // A Windows locale identifier (1033, 1031, ...).
    virtual HRESULT SetLocale(std::uint32_t locale) = 0;

protected:
    ~ILocale() = default;
};
