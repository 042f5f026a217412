#pragma once
// The unit object of the measurement object: category and unit names, the
// built-in and custom carbohydrate units, validation of custom units and
// conversions between units. Custom units are kept in the database and
// reached through CCustomUnits.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "VelOrviaData/VelOrviaDataTypes.h"
#include "locale/SatelliteText.h"
#include "store/FieldValidation.h"
#include "units/CCustomUnits.h"

namespace OrviaData {

class CMeasurement {
public:
    struct CarbInfo {
        VELORVIADATALib::_E_UNIT_OF_MEAS unit;
        VELORVIADATALib::_E_CARB_CONVERSION carbConv;
        std::string name;
        std::string abbr;
        double convFactor; // grams per unit
    };
    struct CarbValidation {
        VELORVIADATALib::_E_VALIDATION unit, carbConv, name, abbr, convFactor;
    };
    struct CarbCriteria {
        NumericCriteria intUnit, intCarbConv;
        TextCriteria txtName, txtAbbr;
        NumericCriteria fpConvFactor;
    };
    static const CarbCriteria c_carbCriteria;

    // `locale` is the measurement object's locale (0 when none is set).
    CMeasurement(TextLookup texts, std::uint32_t locale, CCustomUnits& custom)
        : texts_(std::move(texts)), locale_(locale), custom_(custom)
    {}

    HRESULT GetMeasName(std::int32_t param, std::string& name) const;
    HRESULT GetAllMeasCategories(std::vector<std::pair<VELORVIADATALib::_E_MEAS_PARAM, std::string>>& categories) const;
    HRESULT GetUnitName(std::int32_t unit, std::string& name) const;
    HRESULT GetUnitAbbr(std::int32_t unit, std::string& abbr) const;
    HRESULT GetCarbInfo(std::int32_t unit, CarbInfo& info) const;
    HRESULT GetAllCarbsInfo(std::vector<CarbInfo>& carbs) const;

    HRESULT ValidateCustomCarb(const CarbInfo& info, CarbValidation& valid) const;
    HRESULT AddCustomCarb(CarbInfo& info);
    HRESULT UpdateCustomCarb(const CarbInfo& info);
    HRESULT DeleteCustomCarb(std::int32_t unit);

    HRESULT Convert(std::int32_t param, std::int32_t from, double value, std::int32_t to, double& result) const;
    HRESULT FromStandard(std::int32_t param, double stdValue, std::int32_t to, double& result) const;
    HRESULT ToStandard(std::int32_t param, std::int32_t from, double value, double& stdValue) const;

private:
    HRESULT SatelliteName(std::uint32_t id, std::string& text) const;
    HRESULT UnitText(std::int32_t unit, bool abbreviation, std::string& text) const;
    HRESULT BuiltInCarb(std::int32_t unit, VELORVIADATALib::_E_CARB_CONVERSION carbConv, CarbInfo& info) const;

    TextLookup texts_;
    std::uint32_t locale_;
    CCustomUnits& custom_;
};

} // namespace OrviaData
