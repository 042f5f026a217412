#pragma once
// The report library's module-wide state: the library locale and its satellite
// bundle. The process has one (TheApp()); tests make their own for another
// owner module and watch what is passed on to VelUtilities.
#include "VelUtilities/CResources.h"

#include <functional>

class CVelReportApp {
public:
    // The language switch the locale is passed on to after the library's own.
    using LocaleSwitch = std::function<bool(unsigned long locale)>;

    // `owner`: the module whose bundles serve as the library's satellite
    // (VelReport itself for TheApp()).
    explicit CVelReportApp(HINSTANCE owner, LocaleSwitch passOn);

    // Loads the satellite of `locale` while none is loaded; a failed load gives
    // 0 and keeps nothing, so a later call tries again. Once a satellite is
    // there it and the locale stay. Then the result of the passed-on switch.
    int SetLocale(unsigned long locale);

    unsigned long GetLocale() const { return locale_; }
    const platform::locale::SatelliteBundle* GetResourceModule() const { return resources_.Get(); }

    static CVelReportApp& TheApp();

private:
    HINSTANCE owner_;
    LocaleSwitch passOn_;
    unsigned long locale_ = 0;
    CResources resources_; // freed when the library unloads
};
