/*
 * Answers how blood glucose is shown: its unit, name, number text and display parameters. The
 * answers come from one shared measurement object, so Initialize must run before the other
 * methods, which ask that object for the interface they need. Texts arrive as Bstr and are handed
 * back as task memory text.
 */
#include "VelReport/CBgCommon.h"

#include "VelReport/ReportObjects.h"

using namespace VELORVIADATALib;
using platform::com::Bstr;
using platform::com::CheckHr;
using platform::com::ComPtr;
using VelReport::MakeTaskMemTextOf;
using VelReport::Require;
using VelReport::TaskMemText;

void CBgCommon::Initialize()
{
    // The old object is released first, so a failed creation leaves no stale one behind.
    measurement_.Reset();
    measurement_ = VelReport::CreateLocalisedObject(CLSID_CoMeasurement);
}

TaskMemText CBgCommon::GetBgAxisUnitsOfMeasure()
{
    // The unit is asked for on each call, so the abbreviation matches the display unit in force
    // now.
    const _E_UNIT_OF_MEAS unit = GetBgDisplayUnits();
    Bstr abbreviation;
    CheckHr(Require<IUnits>(measurement_)->GetUnitAbbr(unit, abbreviation.GetAddress()));
    return MakeTaskMemTextOf(abbreviation);
}

TaskMemText CBgCommon::GetBgAxisTitle()
{
    Bstr name;
    CheckHr(Require<IMeasCategories>(measurement_)->GetMeasName(PARAM_BG, name.GetAddress()));
    return MakeTaskMemTextOf(name);
}

_E_UNIT_OF_MEAS CBgCommon::GetBgDisplayUnits()
{
    _E_UNIT_OF_MEAS unit{};
    CheckHr(Require<IUnits>(measurement_)->GetDisplayUnit(PARAM_BG, &unit));
    return unit;
}

TaskMemText CBgCommon::GetNumberAsDisplayText(double value, std::int16_t precision)
{
    Bstr text;
    CheckHr(Require<IPresentation>(measurement_)->GetNumberAsDisplayText(value, precision, text.GetAddress()));
    return MakeTaskMemTextOf(text);
}

_S_MEAS_DISPLAY_PARAM CBgCommon::GetBgDisplayParameters()
{
    _S_MEAS_DISPLAY_PARAM parameters{};
    CheckHr(Require<IPresentation>(measurement_)->GetMeasDisplayParameters(PARAM_BG, &parameters));
    return parameters;
}

ComPtr<IUnknown> CBgCommon::GetMeasInterface() { return measurement_; }
