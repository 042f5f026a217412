#pragma once
// The main program's satellite loader: "VelBeacon<LLL>.rcc" beside the
// program file, LLL the locale's language code (named as CResources names
// every module's bundle, with the same fallback to ENU for a language
// without its bundle). The bundle it holds is the program's resource
// module, where every dialog, menu, string and picture of the program comes
// from (the context's hResources).
#include "platform/locale/SatelliteBundle.h"

#include <memory>
#include <string>

class CMFCResources {
public:
    // Frees the bundle loaded before, then loads the one of `locale` for the
    // program file `programPath`. Throws ExResources: E_GEN_MODULE_NAME_FAILED
    // for an empty name, E_GEN_MODULE_NOT_FOUND when the program file is not
    // on disk, E_GEN_RESOURCE_LOAD_FAILED when the bundle cannot be loaded;
    // after a throw no bundle is held.
    const platform::locale::SatelliteBundle* Load(unsigned long locale, const std::string& programPath);
    void Free() { bundle_.reset(); }

    const platform::locale::SatelliteBundle* Get() const { return bundle_.get(); }

private:
    std::unique_ptr<platform::locale::SatelliteBundle> bundle_;
};
