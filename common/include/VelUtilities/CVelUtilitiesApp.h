#pragma once
// VelUtilities' library-wide state: the locale in use and the library's
// satellite bundle. The process has one (TheApp()); tests make their own with
// another owner module.
#include "VelUtilities/CResources.h"

class CVelUtilitiesApp {
public:
    // `owner`: the module whose bundle serves as the library's satellite
    // (VelUtilities itself for TheApp()).
    explicit CVelUtilitiesApp(HINSTANCE owner);

    // Selects the language. The bundle loaded by the first successful call
    // serves for good: later calls only record their locale and succeed. A
    // failed load returns false and keeps nothing, so a later call tries again.
    bool SetLocale(unsigned long locale);
    // The satellite bundle (also the message table), or nullptr until a
    // SetLocale call has succeeded.
    const platform::locale::SatelliteBundle* GetErrorModule() const { return resources_.Get(); }
    // The locale last set, 0 until a SetLocale call has succeeded.
    unsigned long GetLocale() const { return locale_; }

    static CVelUtilitiesApp& TheApp();

private:
    HINSTANCE owner_;
    unsigned long locale_ = 0;
    CResources resources_;
};
