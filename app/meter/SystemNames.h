#pragma once
// The names the system data store gives insulins and diary events, in the
// program's language: a system data object created for the purpose with the
// application's locale applied. Failures raise COM errors.
#include "app/shell/frame/AppContext.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <string>

class SystemNames {
public:
    explicit SystemNames(const S_APP_CONTEXT* context);

    std::string EventName(std::int32_t event) const;
    std::string InsulinName(std::int32_t insulin) const;
    std::string InsulinAbbreviation(std::int32_t insulin) const;

private:
    platform::com::ComPtr<VELORVIADATALib::IEvents> events_;
    platform::com::ComPtr<VELORVIADATALib::IInsulins> insulins_;
};
