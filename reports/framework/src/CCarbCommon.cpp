/*
 * Supplies the carbohydrate unit's name, abbreviation and display parameters from one measurement
 * object, which Initialize must create first. Texts arrive as Bstr and are handed back as task
 * memory text.
 */
#include "VelReport/CCarbCommon.h"

#include "VelReport/ReportObjects.h"

using namespace VELORVIADATALib;
using platform::com::Bstr;
using platform::com::CheckHr;
using VelReport::MakeTaskMemTextOf;
using VelReport::Require;
using VelReport::TaskMemText;

namespace {

_E_UNIT_OF_MEAS CarbDisplayUnit(IUnits* units)
{
    _E_UNIT_OF_MEAS unit{};
    CheckHr(units->GetDisplayUnit(PARAM_CARBOHYDRATE, &unit));
    return unit;
}

} // namespace

void CCarbCommon::Initialize()
{
    // Releasing the old object first means a failed creation leaves none behind.
    measurement_.Reset();
    measurement_ = VelReport::CreateLocalisedObject(CLSID_CoMeasurement);
}

TaskMemText CCarbCommon::GetCarbName()
{
    const auto units = Require<IUnits>(measurement_);
    Bstr name;
    // The result is the name of the display unit, not of the nutrient.
    CheckHr(units->GetUnitName(CarbDisplayUnit(units.Get()), name.GetAddress()));
    return MakeTaskMemTextOf(name);
}

TaskMemText CCarbCommon::GetCarbUnitAbbr()
{
    const auto units = Require<IUnits>(measurement_);
    Bstr abbreviation;
    CheckHr(units->GetUnitAbbr(CarbDisplayUnit(units.Get()), abbreviation.GetAddress()));
    return MakeTaskMemTextOf(abbreviation);
}

_S_MEAS_DISPLAY_PARAM CCarbCommon::GetCarbDisplayParameters()
{
    _S_MEAS_DISPLAY_PARAM parameters{};
    CheckHr(Require<IPresentation>(measurement_)->GetMeasDisplayParameters(PARAM_CARBOHYDRATE, &parameters));
    return parameters;
}
