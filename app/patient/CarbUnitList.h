#pragma once
// The carbohydrate units as the system options and the other-conversions
// dialogs keep them: in the system data store's order (the standard units,
// then the other and the custom units), texts owned by the list. Both
// dialogs work on one list, which the other-conversions dialog reloads in
// place after each change it stores.
#include "VelOrviaData/VelOrviaData.h"

#include <string>
#include <vector>

struct CarbUnit {
    VELORVIADATALib::_E_UNIT_OF_MEAS unit = VELORVIADATALib::UNIT_NONE;
    VELORVIADATALib::_E_CARB_CONVERSION kind = VELORVIADATALib::CARB_UNKNOWN;
    std::string name;
    std::string abbr;
    double factor = 0; // grams of carbohydrate in one of the unit
};
using CarbUnitList = std::vector<CarbUnit>;

// Replaces `list` by every unit the store gives (IUnits::GetAllCarbsInfo);
// a failing read raises ComError and leaves `list` as it was.
void ReadCarbUnits(VELORVIADATALib::IUnits* units, CarbUnitList& list);
// The last unit of `list` with id `unit`; null when none has it.
const CarbUnit* FindCarbUnit(const CarbUnitList& list, VELORVIADATALib::_E_UNIT_OF_MEAS unit);
// `value` as the presentation writes it without decimals; raises ComError.
std::string WholeNumberText(VELORVIADATALib::IPresentation* presentation, double value);
// The number the presentation reads from `text`; false when it cannot read
// it (then `value` is unchanged).
bool ReadNumber(VELORVIADATALib::IPresentation* presentation, const std::string& text, double& value);
