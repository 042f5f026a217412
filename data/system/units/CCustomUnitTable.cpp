/*
 * Reads and writes custom carbohydrate units as rows of the database. Each operation runs as a
 * lambda inside TableWork, which gets the message text for that operation. Reads and updates open
 * a record set, bind a UnitRow to it and then use the row's fields, so the row must be declared
 * before its binding and stay in place while the set is used. The category is fixed to
 * PARAM_CARBOHYDRATE throughout.
 */
#include "units/CCustomUnitTable.h"

#include "data/common/CCommonDatabase.h"
#include "platform/db/RecordBinding.h"
#include "store/OpenSet.h"

namespace OrviaData {

using namespace VELORVIADATALib;

namespace {

// One row, bound by column position.
struct UnitRow {
    std::int16_t category = PARAM_CARBOHYDRATE;
    std::int16_t unit = 0;
    std::string name;
    std::string abbr;
    double grams = 0;

    platform::db::RecordBinding Binding()
    {
        platform::db::RecordBinding binding;
        // Column 1, the key, is not bound. The lengths 20 and 4 match the text limits in
        // CMeasurement::c_carbCriteria, so change them together.
        binding.bind(2, category).bind(3, unit).bind(4, name, 20).bind(5, abbr, 4).bind(6, grams);
        return binding;
    }
    CCustomUnits::Unit ToUnit() const { return {unit, name, abbr, grams}; }
};

} // namespace

HRESULT CCustomUnitTable::GetAll(std::vector<Unit>& units)
{
    units.clear();
    return TableWork("Error querying for custom carbs in CMeasurement::GetAllCarbsInfo()", [&] {
        OpenSet set(CSystemQueries::CustomUnitsOfCategory(PARAM_CARBOHYDRATE), false);
        UnitRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        // Binding has already loaded the first record, so the row is copied out before moveNext
        // refills it. An empty set ends the loop before eof is asked.
        for (; !set.Empty() && !set->eof(); set->moveNext()) units.push_back(row.ToUnit());
        return S_OK;
    });
}

HRESULT CCustomUnitTable::Get(std::int32_t unit, Unit& info)
{
    // Built-in units have no row here, so they are refused without opening the table.
    if (unit < c_firstUnit) return E_ODT_INVALID_ARG;
    return TableWork("Error accessing CUSTOM_UNIT table in CMeasurement::GetCustomUnitInfo()", [&] {
        OpenSet set(CSystemQueries::CustomUnit(unit), false);
        UnitRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        if (set.Empty()) return E_ODT_RECORD_NOT_FOUND;
        info = row.ToUnit();
        return S_OK;
    });
}

HRESULT CCustomUnitTable::Add(Unit& info)
{
    return TableWork("Error accessing CUSTOM_UNIT table in CMeasurement::AddCustomCarb()", [&] {
        UnitRow row;
        platform::db::RecordBinding binding = row.Binding();
        std::int32_t unit = 0;
        HRESULT hr = AddWithNewId(
            CSystemQueries::CustomUnitsOfCategory(PARAM_CARBOHYDRATE), CCommonDatabase::CUSTOM_UNIT, c_firstUnit,
            c_lastUnit, binding, [&] { return row.unit; },
            [&](std::int32_t newUnit) {
                // Assigns into the existing row, because the binding refers to its fields. The
                // cast loses nothing: c_lastUnit, 9999, fits in 16 bits.
                row = {PARAM_CARBOHYDRATE, static_cast<std::int16_t>(newUnit), info.name, info.abbr, info.gramsPerUnit};
            },
            unit);
        if (SUCCEEDED(hr)) info.unit = unit;
        return hr;
    });
}

HRESULT CCustomUnitTable::Update(const Unit& info)
{
    return TableWork("Error accessing CUSTOM_UNIT table in CMeasurement::UpdateCustomCarb()", [&] {
        OpenSet set(CSystemQueries::CustomUnit(info.unit), true);
        UnitRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        if (set.Empty()) return E_ODT_RECORD_NOT_FOUND;
        // Only these three fields change. Category and unit keep the values that binding loaded
        // from the record, so the update writes them back as they were.
        row.name = info.name;
        row.abbr = info.abbr;
        row.grams = info.gramsPerUnit;
        set->update(binding);
        return S_OK;
    });
}

HRESULT CCustomUnitTable::Delete(std::int32_t unit)
{
    return TableWork("Error deleting record in CMeasurement::DeleteCustomCarb()", [&] {
        RunStatement(CSystemQueries::DeleteCustomUnit(unit));
        return S_OK;
    });
}

} // namespace OrviaData
