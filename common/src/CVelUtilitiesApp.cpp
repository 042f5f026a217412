// VelUtilities' locale and satellite, and the exported language switch.
#include "VelUtilities/CVelUtilitiesApp.h"

#include "VelUtilities/ExResources.h"
#include "VelUtilities/Locale.h"

#include <exception>

namespace {
// An object of VelUtilities itself: its address names the library for the loader.
const char kModuleAnchor = 0;
} // namespace

CVelUtilitiesApp::CVelUtilitiesApp(const void* ownerModule) : ownerModule_(ownerModule) {}

bool CVelUtilitiesApp::SetLocale(unsigned long locale)
{
    if (!resources_.Get()) {
        try {
            resources_.Load(locale, ownerModule_);
        } catch (const ExResources&) {
            return false;
        } catch (const std::exception&) {
            return false; // out of memory or a file-system failure while looking
        }
    }
    locale_ = locale;
    return true;
}

CVelUtilitiesApp& CVelUtilitiesApp::TheApp()
{
    static CVelUtilitiesApp app(&kModuleAnchor);
    return app;
}

namespace VelUtilities {

bool SetLocale(unsigned long locale) { return CVelUtilitiesApp::TheApp().SetLocale(locale); }

const platform::SatelliteBundle* GetErrorModule() { return CVelUtilitiesApp::TheApp().GetErrorModule(); }

} // namespace VelUtilities
