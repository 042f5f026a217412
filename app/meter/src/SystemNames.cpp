#include "app/meter/SystemNames.h"

#include "VelUtilities/ILocale.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"

using platform::com::CheckHr;

SystemNames::SystemNames(const S_APP_CONTEXT* context)
{
    CheckHr(events_.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData), "CoOrviaData");
    ILocale* locale = nullptr;
    CheckHr(events_->QueryInterface(ILocale::Iid, reinterpret_cast<void**>(&locale)), "CoOrviaData ILocale");
    context->ApplyLocale(locale);
    CheckHr(events_.As(insulins_), "CoOrviaData IInsulins");
}

std::string SystemNames::EventName(std::int32_t event) const
{
    platform::com::Bstr name;
    CheckHr(events_->GetEventName(static_cast<VELORVIADATALib::_E_EVENT>(event), name.GetAddress()),
            "GetEventName");
    return name.ToUtf8();
}

std::string SystemNames::InsulinName(std::int32_t insulin) const
{
    platform::com::Bstr name, abbreviation;
    CheckHr(insulins_->GetInsulinName(static_cast<VELORVIADATALib::_E_INSULIN>(insulin), name.GetAddress(),
                                      abbreviation.GetAddress()),
            "GetInsulinName");
    return name.ToUtf8();
}

std::string SystemNames::InsulinAbbreviation(std::int32_t insulin) const
{
    platform::com::Bstr name, abbreviation;
    CheckHr(insulins_->GetInsulinName(static_cast<VELORVIADATALib::_E_INSULIN>(insulin), name.GetAddress(),
                                      abbreviation.GetAddress()),
            "GetInsulinName");
    return abbreviation.ToUtf8();
}
