// The report library's locale and satellite, and its exported language switch.
#include "CVelReportApp.h"

#include "VelReport/VelReport.h"
#include "VelUtilities/ExResources.h"
#include "VelUtilities/Locale.h"

#include <exception>
#include <utility>

CVelReportApp::CVelReportApp(HINSTANCE owner, LocaleSwitch passOn) : owner_(owner), passOn_(std::move(passOn)) {}

int CVelReportApp::SetLocale(unsigned long locale)
{
    if (!resources_.Get()) {
        try {
            resources_.Load(locale, owner_);
        } catch (const ExResources&) {
            // Returning here skips passOn_, so VelUtilities is not switched to a locale for which
            // this library found no satellite.
            return 0;
        } catch (const std::exception&) {
            return 0; // out of memory or a file-system failure while looking
        }
        // Recorded only after a successful load, so GetLocale gives 0 until then.
        locale_ = locale;
    }
    // Also reached when a satellite was already loaded: a second call with another locale still
    // switches VelUtilities, while this library keeps its texts.
    return passOn_(locale) ? 1 : 0;
}

CVelReportApp& CVelReportApp::TheApp()
{
    // Built on the first call, whichever exported function makes it.
    static CVelReportApp app(platform::sys::ThisModule(), &VelUtilities::SetLocale);
    return app;
}

namespace VelReport {

int SetLocale(unsigned long locale) { return CVelReportApp::TheApp().SetLocale(locale); }

unsigned long GetLocale() { return CVelReportApp::TheApp().GetLocale(); }

const platform::locale::SatelliteBundle* GetResourceModule() { return CVelReportApp::TheApp().GetResourceModule(); }

std::string LoadString(std::uint32_t id)
{
    const platform::locale::SatelliteBundle* satellite = GetResourceModule();
    // A missing satellite and an unknown id both give an empty string, so callers cannot tell them
    // apart.
    return satellite ? satellite->FindString(id).value_or(std::string()) : std::string();
}

} // namespace VelReport
