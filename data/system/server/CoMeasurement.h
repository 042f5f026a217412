/*
 * Declares one COM object that answers for five interfaces, so a client can move from unit names
 * to conversion to display text without creating another. The object itself holds little: its one
 * data member is the presentation, and unit work is done by a CMeasurement made afresh for each
 * call. Creation takes two steps, the constructor and then FinalConstruct, and the object is
 * usable only if the second succeeds. Most methods return an HRESULT and deliver their result
 * through pointers, which must not be null.
 */
#pragma once
// The measurement object: categories, units and their names, carbohydrate
// units (built-in and custom), conversions, display units and the
// presentation of values. Every module that shows or converts values makes
// its own; the language and the display-unit cache are shared by all of them.
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/ComObject.h"
#include "presentation/CPresentation.h"
#include "units/CMeasurement.h"

namespace OrviaData {

using namespace VELORVIADATALib;

class CoMeasurement : public platform::com::ComObjectRoot,
                      public IMeasCategories,
                      public VELORVIADATALib::IUnits,
                      public IUnitConv,
                      public IPresentation,
                      public ILocale {
public:
    static constexpr CLSID Clsid = CLSID_CoMeasurement;
    // Has to name the same interfaces as the base class list. One that is added above but left out
    // here would not be found when a client asks for it.
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CoMeasurement, IMeasCategories, VELORVIADATALib::IUnits, IUnitConv,
                                             IPresentation, ILocale>();
    }
    static HRESULT UpdateRegistry(bool registering);

    CoMeasurement();
    ~CoMeasurement();
    // Runs after the constructor and opens the database connection. A failure code means the
    // object must not be used.
    HRESULT FinalConstruct();

    // ILocale
    HRESULT SetLocale(std::uint32_t locale) override;
    // IMeasCategories
    HRESULT GetAllMeasCategories(_S_MEAS_CATEGORY** ppMeasCategories, std::int16_t* pNumCat) override;
    HRESULT GetMeasName(_E_MEAS_PARAM eMeas, BSTR* ppszMeasName) override;
    // IUnits
    HRESULT GetStandardUnit(_E_MEAS_PARAM eMeasParam, _E_UNIT_OF_MEAS* peStdUnit) override;
    HRESULT GetUnitName(_E_UNIT_OF_MEAS eUnit, BSTR* ppszName) override;
    HRESULT GetUnitAbbr(_E_UNIT_OF_MEAS eUnit, BSTR* ppszAbbr) override;
    // Returns built records in a new array. The caller owns the array and the two strings in each
    // record.
    HRESULT GetAllCarbsInfo(_S_CARB_INFO** ppCarbs, std::int16_t* pNumCarbs) override;
    // The caller sets eUnit before the call, and the rest of the record is filled in.
    HRESULT GetCarbInfo(_S_CARB_INFO* pCarb) override;
    // On success eUnit of the passed record is overwritten with the unit of the new entry.
    HRESULT AddCustomCarb(_S_CARB_INFO* pCustomCarb) override;
    HRESULT UpdateCustomCarb(_S_CARB_INFO* pCustomCarb) override;
    HRESULT DeleteCustomCarb(_E_UNIT_OF_MEAS eUnit) override;
    HRESULT ValidateCustomCarb(_S_CARB_INFO* pCustomCarb, _S_CUSTOM_CARB_VALIDATION* pValid) override;
    HRESULT GetCarbValidationCriteria(_S_CARB_INFO_CRITERIA* pValidCrit) override;
    HRESULT GetDisplayUnit(_E_MEAS_PARAM eMeasParam, _E_UNIT_OF_MEAS* peDisplayUnit) override;
    // The caller fills in the categories and finds the units in the same array afterwards.
    HRESULT GetDisplayUnits(_S_MEAS_CATEGORY_UNIT* pMeasUnits, std::int16_t nNumMeas) override;
    HRESULT PutDisplayUnits(_S_MEAS_CATEGORY_UNIT* pMeasUnits, std::int16_t nNumMeas) override;
    // Both arrays must have nNumMeas elements, and a count below 1 is refused.
    HRESULT ValidateDisplayUnits(_S_MEAS_CATEGORY_UNIT* pMeasUnits, _S_MEAS_CATEGORY_UNIT_VALIDATION* pValid,
                                 std::int16_t nNumMeas) override;
    HRESULT GetMeasUnitValidationCriteria(_S_MEAS_CATEGORY_UNIT_CRITERIA* pValidCrit) override;
    // IUnitConv
    HRESULT Convert(_E_MEAS_PARAM eParam, _E_UNIT_OF_MEAS eFromUnit, double dFromValue, _E_UNIT_OF_MEAS eToUnit,
                    double* pdToValue) override;
    HRESULT FromStandard(_E_MEAS_PARAM eParam, double dStdvalue, _E_UNIT_OF_MEAS eToUnit, double* pdToValue) override;
    HRESULT ToStandard(_E_MEAS_PARAM eParam, _E_UNIT_OF_MEAS eFromUnit, double dFromValue, double* pdStdValue) override;
    // IPresentation
    HRESULT GetMeasDisplayParameters(_E_MEAS_PARAM eMeasParam, _S_MEAS_DISPLAY_PARAM* pDisplayParams) override;
    HRESULT GetMeasDisplayText(_E_MEAS_PARAM eMeasParam, double dValue, std::int32_t bValueIsStdUnit,
                               _E_METER_RANGE eMeterRange, BSTR* ppText) override;
    HRESULT GetCSVMeasDisplayText(_E_MEAS_PARAM eMeasParam, double dValue, std::int32_t bValueIsStdUnit,
                                  _E_METER_RANGE eMeterRange, BSTR* ppText) override;
    // The caller sets eItem to choose the item. The limits are written into the same record.
    HRESULT GetItemDisplayParameters(_S_ITEM_DISPLAY_PARAM* pDisplayParams) override;
    HRESULT GetItemDisplayText(_E_DISPLAY_ITEM eItem, double dValue, BSTR* ppText) override;
    HRESULT GetCSVItemDisplayText(_E_DISPLAY_ITEM eItem, double dValue, BSTR* ppText) override;
    HRESULT GetNumberAsDisplayText(double dValue, std::int16_t nPrecision, BSTR* ppText) override;
    HRESULT GetValueFromText(BSTR pText, double* pdValue) override;

private:
    // The unit object for one call, with the language as it stands now.
    CMeasurement Measurement() const;
    // Common body of GetUnitName and GetUnitAbbr, with the flag choosing between them.
    HRESULT UnitText(_E_UNIT_OF_MEAS eUnit, bool abbreviation, BSTR* out);
    HRESULT MeasDisplayText(_E_MEAS_PARAM eMeasParam, double dValue, std::int32_t bValueIsStdUnit,
                            _E_METER_RANGE eMeterRange, const std::string& separator, BSTR* ppText);
    HRESULT ItemDisplayText(_E_DISPLAY_ITEM eItem, double dValue, const std::string& separator, BSTR* ppText);

    // Holds a callback that points back to this object, so a copied or moved CoMeasurement would
    // leave it calling the old one.
    CPresentation presentation_;
};

} // namespace OrviaData
