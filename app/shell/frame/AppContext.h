#pragma once
// S_APP_CONTEXT: the one record the start-up fills and every dialog,
// operation, document, view and frame of the main program receives a pointer
// to. Zero-initialised before start-up; handles are pointer-sized. It owns
// nothing but the registry object: the navigation object and the frame belong
// to the application object and the framework.
#include "app/shell/registry/COrvRegistry.h"
#include "VelUtilities/ILocale.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/locale/SatelliteBundle.h"

#include <cstdint>

class CNavigation;
class CFrameOrvia;

struct S_APP_CONTEXT {
    S_APP_CONTEXT() = default;
    S_APP_CONTEXT(const S_APP_CONTEXT&) = delete;
    S_APP_CONTEXT& operator=(const S_APP_CONTEXT&) = delete;

    // Hands the context's locale to a newly created object: calls SetLocale
    // with `lcid` and releases `locale` (the caller's reference), also when
    // SetLocale fails. A null `locale` raises a COM error with E_POINTER; a
    // failing SetLocale one with its result.
    void ApplyLocale(ILocale* locale) const;

    std::uint32_t lcid = 0; // Windows locale identifier in use
    // The main program's satellite bundle.
    const platform::locale::SatelliteBundle* hResources = nullptr;
    // VelUtilities' satellite with the message table; gives the program's
    // error codes their texts in the error log.
    const platform::locale::SatelliteBundle* hErrorModule = nullptr;
    CNavigation* pNavigation = nullptr;
    CFrameOrvia* pMainFrame = nullptr;
    COrvRegistry registry{this};
    platform::gdi::HPALETTE hPalette = nullptr; // the application palette
};
