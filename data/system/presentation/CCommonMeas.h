#pragma once
// The display units of the measurement object: one unit per category, kept
// in the database and in a process-wide cache that survives the objects. The
// cache is filled on first use (a database without rows gets the defaults of
// the measurement object's locale written) and read again after a restore.
#include <cstdint>
#include <span>
#include <vector>

#include "VelOrviaData/VelOrviaDataTypes.h"
#include "presentation/CDisplayUnitStore.h"
#include "store/FieldValidation.h"

namespace OrviaData {

class CCommonMeas {
public:
    using Row = CDisplayUnitStore::Row;
    struct Validation {
        VELORVIADATALib::_E_VALIDATION category, unit;
    };
    struct Criteria {
        NumericCriteria intMeasCategory, intUnit;
    };
    static const Criteria c_unitCriteria;

    // The display unit of a category; `locale` is the measurement object's
    // (0: none), used when the cache is filled from the defaults.
    static HRESULT GetDisplayUnit(std::uint32_t locale, CDisplayUnitStore& store, std::int32_t category,
                                  VELORVIADATALib::_E_UNIT_OF_MEAS& unit);
    // The units of the given categories, in order; the first failure ends the call.
    static HRESULT GetDisplayUnits(std::uint32_t locale, CDisplayUnitStore& store, std::span<Row> units);
    // Stores the units (callers validate first) and keeps the cache in step.
    static HRESULT PutDisplayUnits(CDisplayUnitStore& store, std::span<const Row> units);
    static HRESULT ValidateDisplayUnits(std::span<const Row> units, std::span<Validation> valid);

    // The database was replaced: read the units again on next use.
    static void Invalidate();

private:
    static HRESULT Initialize(std::uint32_t locale, CDisplayUnitStore& store);
};

} // namespace OrviaData
