#pragma once
// The language setting every data, report, statistics and filter object
// offers: the creator hands it the locale in use right after creating it.
// One interface identifier for all modules, so any object answers it.
#include <cstdint>

#include "platform/com/Unknown.h"

struct ILocale : IUnknown {
    BEACON_INTERFACE_ID("{846DC08F-CABF-4A07-BA1D-AF0080AFE3D1}")
    // A Windows locale identifier (1033, 1031, ...).
    virtual HRESULT SetLocale(std::uint32_t locale) = 0;

protected:
    ~ILocale() = default;
};
