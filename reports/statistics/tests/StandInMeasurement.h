#pragma once
// The measurement object's stand-in of the report tests (its answers and
// failures as reporttest::Settings() says, the locales it is given
// recorded) made in place of the real one while an object of this class
// lives.
#include "reports/framework/tests/FakeReportStores.h"

#include "platform/com/Activation.h"

namespace stats_testing {

class StandInMeasurement {
public:
    StandInMeasurement()
    {
        reporttest::Settings() = reporttest::StoreSettings();
        reporttest::MadeObjects().clear();
        platform::com::RegisterBuiltinClass(VELORVIADATALib::CLSID_CoMeasurement, &reporttest::CreateMeasurement);
    }
    ~StandInMeasurement() { platform::com::RegisterBuiltinClass(VELORVIADATALib::CLSID_CoMeasurement, nullptr); }
    StandInMeasurement(const StandInMeasurement&) = delete;
    StandInMeasurement& operator=(const StandInMeasurement&) = delete;

    // Every call of `method` answers `result` from now on.
    static void Fail(const char* method, HRESULT result) { reporttest::Settings().failing[method] = result; }
    // The locales the stand-ins made so far were given (0: none).
    static std::vector<std::uint32_t> Locales()
    {
        std::vector<std::uint32_t> locales;
        for (const auto& made : reporttest::MadeObjects()) locales.push_back(made.locale);
        return locales;
    }
};

} // namespace stats_testing
