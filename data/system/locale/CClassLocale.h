#pragma once
// The language of a coclass (or of one object): set by the first SetLocale,
// which loads the module's satellite bundle for it; a different locale later
// is refused with E_ODT_LOCALE_MISMATCH while the language stands.
#include <cstdint>
#include <string>

#include "VelOrviaData/VelOrviaDataTypes.h"
#include "VelUtilities/CResources.h"
#include "locale/SatelliteText.h"

namespace OrviaData {

class CClassLocale {
public:
    // How a failed bundle load is logged and answered.
    struct LoadFailure {
        const char* code;    // error-log code field; null: the loader's code as "0x%X"
        const char* message; // error-log message
        HRESULT result;      // S_OK: the loader's own code
    };

    explicit CClassLocale(LoadFailure failure) : failure_(failure) {}

    HRESULT SetLocale(std::uint32_t locale);
    // Forgets the locale; `freeSatellite` also unloads the bundle.
    void Reset(bool freeSatellite);

    std::uint32_t Locale() const { return locale_; }
    // Whether a language is set and its bundle loaded: a bundle kept after a
    // reset serves no one until a locale is set again.
    bool HasSatellite() const { return locale_ != 0 && resources_.Get() != nullptr; }
    // Texts of the loaded bundle (an empty lookup without one).
    TextLookup Texts() const;

private:
    LoadFailure failure_;
    std::uint32_t locale_ = 0;
    CResources resources_;
};

// The decimal separator of the user's default locale, for display texts.
std::string UserDecimalSeparator();

} // namespace OrviaData
