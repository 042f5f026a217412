// VelUtilities' locale and satellite, and the exported language switch.
#include "VelUtilities/CVelUtilitiesApp.h"

#include "VelUtilities/ExResources.h"
#include "VelUtilities/Locale.h"

#include <exception>

CVelUtilitiesApp::CVelUtilitiesApp(HINSTANCE owner) : owner_(owner) {}

bool CVelUtilitiesApp::SetLocale(unsigned long locale)
{
    if (!resources_.Get()) {
        try {
            resources_.Load(locale, owner_);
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
    static CVelUtilitiesApp app(platform::sys::ThisModule());
    return app;
}

namespace VelUtilities {

bool SetLocale(unsigned long locale) { return CVelUtilitiesApp::TheApp().SetLocale(locale); }

const platform::locale::SatelliteBundle* GetErrorModule() { return CVelUtilitiesApp::TheApp().GetErrorModule(); }

} // namespace VelUtilities
