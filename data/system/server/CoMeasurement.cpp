/*
 * Puts the COM interfaces for units, conversions and value display over the C++ classes that do
 * the work. A typical call checks its pointers, enters a shell that keeps exceptions inside,
 * builds a short-lived CMeasurement from the current language and the custom units, and copies the
 * result into interface records or new strings. Display calls go through the presentation_ member,
 * which calls back for the display unit and for the conversion. The language belongs to the whole
 * process, so SetLocale on one object changes the texts of the others, and it lasts until the last
 * object is gone.
 */
#include "server/CoMeasurement.h"

#include "VelUtilities/Registration.h"
#include "locale/CClassLocale.h"
#include "presentation/CCommonMeas.h"
#include "platform/sys/NeverDestroyed.h"
#include "presentation/CNumberText.h"
#include "server/ComHelpers.h"
#include "server/OutArray.h"
#include "store/SystemDatabase.h"
#include "units/CMeasurement.h"
#include "units/CUnitCatalogue.h"

namespace OrviaData {

namespace {

// One language and one count for all measurement objects of the process.
CClassLocale& ClassLocale()
{
    // Built on first use, so it does not depend on the start-up order of other statics. The
    // failure record sets what a failed language load logs and that it returns E_ODT_RESOURCE_ERR.
    static platform::sys::NeverDestroyed<CClassLocale> locale(
        CClassLocale::LoadFailure{"E_ODT_RESOURCE_ERR", "In CCommonMeas::SetLocale()", E_ODT_RESOURCE_ERR});
    return locale.get();
}

// Raised in the constructor and lowered in the destructor of CoMeasurement. Reaching 0 is what
// resets the shared language, so the two must stay paired.
std::uint16_t& LiveObjects()
{
    static std::uint16_t count = 0;
    return count;
}

// Looks up the unit for the current language. It is a free function because it needs no object
// state: the presentation gets it as a callback, and GetDisplayUnit calls it directly, so both
// give the same unit.
HRESULT DisplayUnitOf(std::int32_t param, _E_UNIT_OF_MEAS& unit)
{
    return CCommonMeas::GetDisplayUnit(ClassLocale().Locale(), SystemDatabase::DisplayUnits(), param, unit);
}

// Copies the texts out as UTF-8, so the result does not depend on the caller's strings staying
// alive.
CMeasurement::CarbInfo CarbInfoOf(const _S_CARB_INFO& record)
{
    return {record.eUnit, record.eCarbConv, platform::com::BstrToUtf8(record.pszName),
            platform::com::BstrToUtf8(record.pszAbbr), record.dConvFactor};
}

// Fills a record from a unit; the texts are new strings the caller frees.
void FillCarbRecord(const CMeasurement::CarbInfo& info, _S_CARB_INFO& record)
{
    // Both strings are made before the record is touched. If the second allocation throws, the
    // first string is freed here, since no record owns it yet, and the record keeps its old
    // contents.
    BSTR name = NewBstr(info.name);
    BSTR abbr = nullptr;
    try {
        abbr = NewBstr(info.abbr);
    } catch (...) {
        SysFreeString(name);
        throw;
    }
    record = {info.unit, info.carbConv, name, abbr, info.convFactor};
}

// A count of 0 or less gives an empty list. The array must hold at least n elements, as nothing
// here can check its length.
std::vector<CCommonMeas::Row> RowsOf(const _S_MEAS_CATEGORY_UNIT* units, std::int16_t n)
{
    std::vector<CCommonMeas::Row> rows;
    for (std::int16_t i = 0; i < n; ++i) rows.push_back({units[i].eMeasCategory, units[i].eUnit});
    return rows;
}

} // namespace

HRESULT CoMeasurement::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 187, registering);
}

// The conversion callback captures this and builds a new CMeasurement on each call, so a language
// or custom unit changed later is taken into account. The callback is valid only as long as this
// object lives at the same address.
CoMeasurement::CoMeasurement()
    : presentation_(&DisplayUnitOf, [this](std::int32_t param, double stdValue, std::int32_t unit, double& value) {
          return Measurement().FromStandard(param, stdValue, unit, value);
      })
{
    // Counted after the members are built: if building presentation_ throws, the destructor does
    // not run and the count has not been raised. An object whose FinalConstruct fails has already
    // been counted, and its destructor takes it off again.
    ++LiveObjects();
}

CoMeasurement::~CoMeasurement()
{
    // The last measurement object frees the language and its bundle; the
    // display-unit cache stays.
    if (--LiveObjects() == 0) ClassLocale().Reset(true);
}

// A measurement object needs the database from the start: without the
// server-side connection (no access key kept yet, or the broker refuses) it
// is not created.
HRESULT CoMeasurement::FinalConstruct()
{
    // Connecting here rather than in the constructor lets the failure be returned as an HRESULT.
    return MethodShell("CoMeasurement::FinalConstruct()", [] { return SystemDatabase::Connect(); });
}

CMeasurement CoMeasurement::Measurement() const
{
    return CMeasurement(ClassLocale().Texts(), ClassLocale().Locale(), SystemDatabase::CustomUnits());
}

HRESULT CoMeasurement::SetLocale(std::uint32_t locale)
{
    // Takes effect for the other measurement objects as well, because the locale is the shared
    // one.
    return MethodShell("CCommonMeas::SetLocale()", [&] { return ClassLocale().SetLocale(locale); });
}

// ---- IMeasCategories ----

HRESULT CoMeasurement::GetAllMeasCategories(_S_MEAS_CATEGORY** ppMeasCategories, std::int16_t* pNumCat)
{
    if (!ppMeasCategories || !pNumCat) return E_POINTER;
    *ppMeasCategories = nullptr;
    *pNumCat = 0;
    // The outputs are already null and 0 at this point, so an error or exception inside the shell
    // leaves the caller with a valid empty result.
    return MethodShell("CMeasurement::GetAllMeasCategories()", [&] {
        std::vector<std::pair<_E_MEAS_PARAM, std::string>> categories;
        HRESULT hr = Measurement().GetAllMeasCategories(categories);
        if (FAILED(hr)) return hr;
        OutArray<_S_MEAS_CATEGORY> out(categories.size());
        for (std::size_t i = 0; i < categories.size(); ++i) {
            out[i].eMeasCategory = categories[i].first;
            out[i].pszMeasName = NewBstr(categories[i].second);
        }
        // The array reaches the caller only here, once each record has its name. An allocation
        // that fails halfway therefore never exposes a partly filled list.
        out.Release(ppMeasCategories, pNumCat);
        return S_OK;
    });
}

HRESULT CoMeasurement::GetMeasName(_E_MEAS_PARAM eMeas, BSTR* ppszMeasName)
{
    return TextMethod(ppszMeasName, "CMeasurement::GetMeasName()", [&](std::string& name) {
        HRESULT hr = Measurement().GetMeasName(eMeas, name);
        // A text that cannot be loaded gets its own log line, written with the code of S_OK. The
        // caller still receives E_ODT_LOAD_STRING_ERR.
        if (hr == E_ODT_LOAD_STRING_ERR)
            WriteLogLine(HexCode(S_OK), "LoadString exception in CMeasurement::GetMeasName()");
        return hr;
    });
}

// ---- IUnits: names and carbohydrate units ----

HRESULT CoMeasurement::GetStandardUnit(_E_MEAS_PARAM eMeasParam, _E_UNIT_OF_MEAS* peStdUnit)
{
    if (!peStdUnit) return E_POINTER;
    // Needs neither the language nor the custom units, so it asks the catalogue directly without
    // building a CMeasurement.
    return CUnitCatalogue::GetStandardUnit(eMeasParam, *peStdUnit);
}

HRESULT CoMeasurement::UnitText(_E_UNIT_OF_MEAS eUnit, bool abbreviation, BSTR* out)
{
    // The same name serves the shell and the log line. With abbreviation true, both report
    // CMeasurement::GetUnitAbbr(), although the work is done in this shared method.
    const char* where = abbreviation ? "CMeasurement::GetUnitAbbr()" : "CMeasurement::GetUnitName()";
    return TextMethod(out, where, [&](std::string& text) {
        const CMeasurement measurement = Measurement();
        HRESULT hr = abbreviation ? measurement.GetUnitAbbr(eUnit, text) : measurement.GetUnitName(eUnit, text);
        if (hr == E_ODT_LOAD_STRING_ERR) WriteLogLine(HexCode(S_OK), std::string("LoadString exception in ") + where);
        return hr;
    });
}

HRESULT CoMeasurement::GetUnitName(_E_UNIT_OF_MEAS eUnit, BSTR* ppszName) { return UnitText(eUnit, false, ppszName); }
HRESULT CoMeasurement::GetUnitAbbr(_E_UNIT_OF_MEAS eUnit, BSTR* ppszAbbr) { return UnitText(eUnit, true, ppszAbbr); }

HRESULT CoMeasurement::GetAllCarbsInfo(_S_CARB_INFO** ppCarbs, std::int16_t* pNumCarbs)
{
    if (!ppCarbs || !pNumCarbs) return E_POINTER;
    *ppCarbs = nullptr;
    *pNumCarbs = 0;
    return MethodShell("CMeasurement::GetAllCarbsInfo()", [&] {
        std::vector<CMeasurement::CarbInfo> carbs;
        HRESULT hr = Measurement().GetAllCarbsInfo(carbs);
        if (FAILED(hr)) return hr;
        OutArray<_S_CARB_INFO> out(carbs.size());
        // Each record receives two new strings, name and abbreviation, which the caller frees
        // along with the array.
        for (std::size_t i = 0; i < carbs.size(); ++i) FillCarbRecord(carbs[i], out[i]);
        out.Release(ppCarbs, pNumCarbs);
        return S_OK;
    });
}

HRESULT CoMeasurement::GetCarbInfo(_S_CARB_INFO* pCarb)
{
    if (!pCarb) return E_POINTER;
    // eUnit is the input key and must be a built-in carbohydrate unit or a custom one. Other units
    // are refused before the record is changed.
    if (!CUnitCatalogue::IsBuiltInCarbUnit(pCarb->eUnit) && !CUnitCatalogue::IsCustomUnit(pCarb->eUnit))
        return E_ODT_INVALID_ARG;
    // The text pointers are overwritten, not freed, so the caller must not pass in strings it
    // still has to release. After a failed lookup they stay null, while the other fields keep
    // their input values.
    pCarb->pszName = nullptr;
    pCarb->pszAbbr = nullptr;
    return MethodShell("CMeasurement::GetCarbInfo()", [&] {
        CMeasurement::CarbInfo info;
        HRESULT hr = Measurement().GetCarbInfo(pCarb->eUnit, info);
        if (SUCCEEDED(hr)) FillCarbRecord(info, *pCarb);
        return hr;
    });
}

HRESULT CoMeasurement::AddCustomCarb(_S_CARB_INFO* pCustomCarb)
{
    if (!pCustomCarb) return E_POINTER;
    return MethodShell("CMeasurement::AddCustomCarb()", [&] {
        CMeasurement::CarbInfo info = CarbInfoOf(*pCustomCarb);
        HRESULT hr = Measurement().AddCustomCarb(info);
        // The unit is read back from info after the add, so the caller learns which unit now
        // stands for the new entry. The other fields of its record are left alone.
        if (SUCCEEDED(hr)) pCustomCarb->eUnit = info.unit;
        return hr;
    });
}

HRESULT CoMeasurement::UpdateCustomCarb(_S_CARB_INFO* pCustomCarb)
{
    if (!pCustomCarb) return E_POINTER;
    // The record is input only here. Its eUnit goes along with the new values and nothing is
    // written back.
    return MethodShell("CMeasurement::UpdateCustomCarb()",
                       [&] { return Measurement().UpdateCustomCarb(CarbInfoOf(*pCustomCarb)); });
}

HRESULT CoMeasurement::DeleteCustomCarb(_E_UNIT_OF_MEAS eUnit)
{
    return MethodShell("CMeasurement::DeleteCustomCarb()", [&] { return Measurement().DeleteCustomCarb(eUnit); });
}

HRESULT CoMeasurement::ValidateCustomCarb(_S_CARB_INFO* pCustomCarb, _S_CUSTOM_CARB_VALIDATION* pValid)
{
    if (!pCustomCarb || !pValid) return E_POINTER;
    return MethodShell("CMeasurement::ValidateCustomCarb()", [&] {
        // The flags start at zero and are copied out whatever the result code, so a caller can see
        // which fields were judged even when the call reports an error.
        CMeasurement::CarbValidation valid{};
        HRESULT hr = Measurement().ValidateCustomCarb(CarbInfoOf(*pCustomCarb), valid);
        *pValid = {valid.unit, valid.carbConv, valid.name, valid.abbr, valid.convFactor};
        return hr;
    });
}

HRESULT CoMeasurement::GetCarbValidationCriteria(_S_CARB_INFO_CRITERIA* pValidCrit)
{
    if (!pValidCrit) return E_POINTER;
    // The limits are compile-time or static data of the class, so this works without the language
    // and without a shell.
    const auto& c = CMeasurement::c_carbCriteria;
    *pValidCrit = {ToDescr(c.intUnit), ToDescr(c.intCarbConv), ToDescr(c.txtName), ToDescr(c.txtAbbr),
                   ToDescr(c.fpConvFactor)};
    return S_OK;
}

// ---- IUnits: display units ----

HRESULT CoMeasurement::GetDisplayUnit(_E_MEAS_PARAM eMeasParam, _E_UNIT_OF_MEAS* peDisplayUnit)
{
    if (!peDisplayUnit) return E_POINTER;
    return MethodShell("CCommonMeas::GetDisplayUnit()", [&] { return DisplayUnitOf(eMeasParam, *peDisplayUnit); });
}

HRESULT CoMeasurement::GetDisplayUnits(_S_MEAS_CATEGORY_UNIT* pMeasUnits, std::int16_t nNumMeas)
{
    if (!pMeasUnits) return E_POINTER;
    // A negative count is accepted as nothing to do, whereas PutDisplayUnits refuses it. A count
    // of 0 goes on with an empty list.
    if (nNumMeas < 0) return S_OK;
    return MethodShell("CCommonMeas::GetDisplayUnits()", [&] {
        // The categories go in and the units come back through the same array: the rows are a
        // copy, and the loop below writes just eUnit back.
        std::vector<CCommonMeas::Row> rows = RowsOf(pMeasUnits, nNumMeas);
        HRESULT hr = CCommonMeas::GetDisplayUnits(ClassLocale().Locale(), SystemDatabase::DisplayUnits(), rows);
        // Units found before a failure are handed out as well.
        for (std::size_t i = 0; i < rows.size(); ++i) pMeasUnits[i].eUnit = static_cast<_E_UNIT_OF_MEAS>(rows[i].unit);
        return hr;
    });
}

HRESULT CoMeasurement::PutDisplayUnits(_S_MEAS_CATEGORY_UNIT* pMeasUnits, std::int16_t nNumMeas)
{
    if (!pMeasUnits) return E_POINTER;
    // Storing needs at least one row, so 0 is an error here, unlike in GetDisplayUnits.
    if (nNumMeas <= 0) return E_ODT_INVALID_ARG;
    return MethodShell("CCommonMeas::PutDisplayUnits()", [&] {
        return CCommonMeas::PutDisplayUnits(SystemDatabase::DisplayUnits(), RowsOf(pMeasUnits, nNumMeas));
    });
}

HRESULT CoMeasurement::ValidateDisplayUnits(_S_MEAS_CATEGORY_UNIT* pMeasUnits, _S_MEAS_CATEGORY_UNIT_VALIDATION* pValid,
                                            std::int16_t nNumMeas)
{
    if (!pMeasUnits || !pValid) return E_POINTER;
    if (nNumMeas < 1) return E_ODT_INVALID_ARG;
    return MethodShell("CCommonMeas::ValidateDisplayUnits()", [&] {
        // One result per input row, in the same order. With nNumMeas at 3, both caller arrays need
        // three elements, and pValid[2] answers for pMeasUnits[2].
        std::vector<CCommonMeas::Validation> valid(static_cast<std::size_t>(nNumMeas));
        HRESULT hr = CCommonMeas::ValidateDisplayUnits(RowsOf(pMeasUnits, nNumMeas), valid);
        for (std::size_t i = 0; i < valid.size(); ++i) pValid[i] = {valid[i].category, valid[i].unit};
        return hr;
    });
}

HRESULT CoMeasurement::GetMeasUnitValidationCriteria(_S_MEAS_CATEGORY_UNIT_CRITERIA* pValidCrit)
{
    if (!pValidCrit) return E_POINTER;
    *pValidCrit = {ToDescr(CCommonMeas::c_unitCriteria.intMeasCategory), ToDescr(CCommonMeas::c_unitCriteria.intUnit)};
    return S_OK;
}

// ---- IUnitConv ----

HRESULT CoMeasurement::Convert(_E_MEAS_PARAM eParam, _E_UNIT_OF_MEAS eFromUnit, double dFromValue,
                               _E_UNIT_OF_MEAS eToUnit, double* pdToValue)
{
    // Only the output pointer is checked here. Whether the two units fit the parameter is left to
    // CMeasurement, whose result code is passed on.
    if (!pdToValue) return E_POINTER;
    return MethodShell("CMeasurement::Convert()",
                       [&] { return Measurement().Convert(eParam, eFromUnit, dFromValue, eToUnit, *pdToValue); });
}

HRESULT CoMeasurement::FromStandard(_E_MEAS_PARAM eParam, double dStdvalue, _E_UNIT_OF_MEAS eToUnit, double* pdToValue)
{
    if (!pdToValue) return E_POINTER;
    // The same conversion the presentation reaches through its callback, so a converted value and
    // a displayed one rest on the same rule.
    return MethodShell("CMeasurement::FromStandard()",
                       [&] { return Measurement().FromStandard(eParam, dStdvalue, eToUnit, *pdToValue); });
}

HRESULT CoMeasurement::ToStandard(_E_MEAS_PARAM eParam, _E_UNIT_OF_MEAS eFromUnit, double dFromValue,
                                  double* pdStdValue)
{
    if (!pdStdValue) return E_POINTER;
    return MethodShell("CMeasurement::ToStandard()",
                       [&] { return Measurement().ToStandard(eParam, eFromUnit, dFromValue, *pdStdValue); });
}

// ---- IPresentation ----

HRESULT CoMeasurement::GetMeasDisplayParameters(_E_MEAS_PARAM eMeasParam, _S_MEAS_DISPLAY_PARAM* pDisplayParams)
{
    if (!pDisplayParams) return E_POINTER;
    return MethodShell("CPresentation::GetMeasDisplayParameters()", [&] {
        CPresentation::MeasDisplayParam params{};
        HRESULT hr = presentation_.GetMeasDisplayParameters(eMeasParam, params);
        // The record is replaced as a whole and only on success. The values are assigned by
        // position, with the maximum before the minimum, so a change to the field order of either
        // structure must be followed here.
        if (SUCCEEDED(hr))
            *pDisplayParams = {params.unit, params.limits.maxLimit, params.limits.minLimit, params.limits.precision,
                               params.limits.increment};
        return hr;
    });
}

HRESULT CoMeasurement::MeasDisplayText(_E_MEAS_PARAM eMeasParam, double dValue, std::int32_t bValueIsStdUnit,
                                       _E_METER_RANGE eMeterRange, const std::string& separator, BSTR* ppText)
{
    // Both public text methods end here and differ only in the separator. The flag counts as true
    // for any nonzero value, so 1 and -1 mean the same.
    return TextMethod(ppText, "CPresentation::GetMeasDisplayText()", [&](std::string& text) {
        return presentation_.GetMeasDisplayText(eMeasParam, dValue, bValueIsStdUnit != 0, eMeterRange, separator,
                                                ClassLocale().Texts(), text);
    });
}

HRESULT CoMeasurement::GetMeasDisplayText(_E_MEAS_PARAM eMeasParam, double dValue, std::int32_t bValueIsStdUnit,
                                          _E_METER_RANGE eMeterRange, BSTR* ppText)
{
    return MeasDisplayText(eMeasParam, dValue, bValueIsStdUnit, eMeterRange, UserDecimalSeparator(), ppText);
}

HRESULT CoMeasurement::GetCSVMeasDisplayText(_E_MEAS_PARAM eMeasParam, double dValue, std::int32_t bValueIsStdUnit,
                                             _E_METER_RANGE eMeterRange, BSTR* ppText)
{
    // The separator is fixed for CSV. Where the user's separator is a comma, a value shown as 5,5
    // is written as 5.5 here, which keeps it from being split at a comma between fields.
    return MeasDisplayText(eMeasParam, dValue, bValueIsStdUnit, eMeterRange, ".", ppText);
}

HRESULT CoMeasurement::GetItemDisplayParameters(_S_ITEM_DISPLAY_PARAM* pDisplayParams)
{
    if (!pDisplayParams) return E_POINTER;
    // eItem selects the entry and is written back unchanged, because the assignment below replaces
    // the whole record. On failure the record stays as it was passed.
    CPresentationTable::Limits limits{};
    HRESULT hr = presentation_.GetItemDisplayParameters(pDisplayParams->eItem, limits);
    if (SUCCEEDED(hr))
        *pDisplayParams = {pDisplayParams->eItem, limits.maxLimit, limits.minLimit, limits.precision, limits.increment};
    return hr;
}

HRESULT CoMeasurement::ItemDisplayText(_E_DISPLAY_ITEM eItem, double dValue, const std::string& separator, BSTR* ppText)
{
    // Unlike a measurement, an item is formatted without the language texts or a meter range.
    return TextMethod(ppText, "CPresentation::GetItemDisplayText()", [&](std::string& text) {
        return presentation_.GetItemDisplayText(eItem, dValue, separator, text);
    });
}

HRESULT CoMeasurement::GetItemDisplayText(_E_DISPLAY_ITEM eItem, double dValue, BSTR* ppText)
{
    return ItemDisplayText(eItem, dValue, UserDecimalSeparator(), ppText);
}

HRESULT CoMeasurement::GetCSVItemDisplayText(_E_DISPLAY_ITEM eItem, double dValue, BSTR* ppText)
{
    return ItemDisplayText(eItem, dValue, ".", ppText);
}

HRESULT CoMeasurement::GetNumberAsDisplayText(double dValue, std::int16_t nPrecision, BSTR* ppText)
{
    return TextMethod(ppText, "CPresentation::GetNumberAsDisplayText()", [&](std::string& text) {
        // The precision comes from the caller here, not from the limits of a parameter or item.
        return CNumberText::Format(dValue, nPrecision, UserDecimalSeparator(), text);
    });
}

HRESULT CoMeasurement::GetValueFromText(BSTR pText, double* pdValue)
{
    if (!pdValue) return E_POINTER;
    return MethodShell("CPresentation::GetValueFromText()", [&] {
        // Reads with the user's separator, the one GetNumberAsDisplayText writes with, and not
        // with the fixed point of the CSV methods.
        return CNumberText::Parse(platform::com::BstrToUtf8(pText), UserDecimalSeparator(), *pdValue);
    });
}

} // namespace OrviaData
