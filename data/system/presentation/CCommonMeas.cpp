/*
 * Answers which unit a measurement category is shown in, from one static cache of four entries
 * backed by the store the caller passes in. GetDisplayUnit is the read path: while the cache is
 * marked invalid it runs Initialize, which sets the locale's defaults and then lays the stored
 * rows over them, or writes the entries out when the store has no rows. PutDisplayUnits goes the
 * other way, store first and cache second. Invalidate only clears the flag, so the reload happens
 * at the next read. Validation uses neither cache nor store.
 */
#include "presentation/CCommonMeas.h"

#include <array>

#include "presentation/CPresentationTable.h"
#include "units/CUnitCatalogue.h"

namespace OrviaData {

using namespace VELORVIADATALib;

namespace {

struct Cache {
    std::array<CCommonMeas::Row, 4> entries{
        {{PARAM_BG, UNIT_NONE}, {PARAM_KETONES, UNIT_NONE}, {PARAM_HBA1C, UNIT_NONE}, {PARAM_CARBOHYDRATE, UNIT_NONE}}};
    bool valid = false;

    // Returns a pointer into the cache itself, so callers change the entry through it; a category
    // other than the four listed gives nullptr.
    CCommonMeas::Row* Find(std::int32_t category)
    {
        for (auto& entry : entries)
            if (entry.category == category) return &entry;
        return nullptr;
    }
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

} // namespace

const CCommonMeas::Criteria CCommonMeas::c_unitCriteria{
    {true, 1, 12, 0, 0, 1},   // category
    {true, 0, 9999, 0, 0, 1}, // unit
};

HRESULT CCommonMeas::Initialize(std::uint32_t locale, CDisplayUnitStore& store)
{
    if (locale == 0) return E_ODT_LOCALE_NOT_SET;
    Cache& cache = TheCache();
    bool allDefaults = true;
    // An unknown locale has no default for the first category already, so the loop ends there and
    // the entries keep the units they had.
    for (auto& entry : cache.entries) {
        const auto unit = CPresentationTable::DefaultDisplayUnit(locale, entry.category);
        if (!unit) {
            allDefaults = false;
            break;
        }
        entry.unit = *unit;
    }
    cache.valid = allDefaults;

    std::vector<Row> rows;
    HRESULT hr = store.ReadAll(rows);
    if (FAILED(hr)) return hr;
    if (rows.empty()) {
        // A fresh database: it takes the defaults (or what the cache holds).
        std::size_t written = 0;
        return store.Write(cache.entries, written, "Error accessing DISPLAY_UNIT table in CCommonMeas::Initialize().");
    }
    cache.valid = false;
    // Stored rows override the defaults one category at a time. A category without a row keeps its
    // present entry, a row of a category outside the cache is skipped, and of two rows for one
    // category the later wins.
    for (const Row& row : rows)
        if (Row* entry = cache.Find(row.category)) entry->unit = row.unit;
    cache.valid = true;
    return S_OK;
}

HRESULT CCommonMeas::GetDisplayUnit(std::uint32_t locale, CDisplayUnitStore& store, std::int32_t category,
                                    _E_UNIT_OF_MEAS& unit)
{
    if (!TheCache().valid) {
        HRESULT hr = Initialize(locale, store);
        if (FAILED(hr)) return hr;
    }
    const Row* entry = TheCache().Find(category);
    if (!entry) return E_ODT_INVALID_ARG;
    unit = static_cast<_E_UNIT_OF_MEAS>(entry->unit);
    return S_OK;
}

HRESULT CCommonMeas::GetDisplayUnits(std::uint32_t locale, CDisplayUnitStore& store, std::span<Row> units)
{
    if (units.empty()) return E_ODT_INVALID_ARG;
    // Rows before the failing one keep the units already filled in; the failing row and those
    // after it are left as passed.
    for (Row& row : units) {
        _E_UNIT_OF_MEAS unit = UNIT_NONE;
        HRESULT hr = GetDisplayUnit(locale, store, row.category, unit);
        if (FAILED(hr)) return hr;
        row.unit = unit;
    }
    return S_OK;
}

HRESULT CCommonMeas::PutDisplayUnits(CDisplayUnitStore& store, std::span<const Row> units)
{
    if (units.empty()) return E_ODT_INVALID_ARG;
    std::size_t written = 0;
    HRESULT hr = store.Write(units, written, "Error accessing DISPLAY_UNIT table in CCommonMeas::PutDisplayUnits()");
    // What was stored is cached, also when a later element failed.
    for (std::size_t i = 0; i < written && i < units.size(); ++i)
        if (Row* entry = TheCache().Find(units[i].category)) entry->unit = units[i].unit;
    return hr;
}

HRESULT CCommonMeas::ValidateDisplayUnits(std::span<const Row> units, std::span<Validation> valid)
{
    if (units.empty() || valid.size() < units.size()) return E_ODT_INVALID_ARG;
    bool allValid = true;
    // No early exit, so each element gets its own verdict even when an earlier one failed; entries
    // of `valid` beyond the number of units stay untouched.
    for (std::size_t i = 0; i < units.size(); ++i) {
        Validation& v = valid[i];
        v.category = ValidateNumber(units[i].category, c_unitCriteria.intMeasCategory);
        if (v.category == DATA_VALID && !CUnitCatalogue::IsCategory(units[i].category)) v.category = DATA_INVALID_VALUE;
        v.unit = ValidateNumber(units[i].unit, c_unitCriteria.intUnit);
        // The pair is checked only when both numbers pass alone, because a legal unit may still
        // not suit the category: percent is refused for blood glucose, and the fault is put on the
        // unit.
        if (v.category == DATA_VALID && v.unit == DATA_VALID &&
            !CPresentationTable::IsDisplayUnitOf(units[i].category, units[i].unit))
            v.unit = DATA_INVALID_VALUE;
        allValid = allValid && v.category == DATA_VALID && v.unit == DATA_VALID;
    }
    return allValid ? S_OK : E_ODT_VALIDATION_ERR;
}

void CCommonMeas::Invalidate() { TheCache().valid = false; }

} // namespace OrviaData
