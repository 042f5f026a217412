#pragma once
// Where display units are kept: one row per category.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "VelOrviaData/VelOrviaDataTypes.h"

namespace OrviaData {

class CDisplayUnitStore {
public:
    struct Row {
        std::int32_t category; // _E_MEAS_PARAM
        std::int32_t unit;     // _E_UNIT_OF_MEAS
        friend bool operator==(const Row&, const Row&) = default;
    };
    virtual ~CDisplayUnitStore() = default;
    // Every stored row in stored order (none is no failure). Failures are
    // logged by the store and answered with E_ODT_DATABASE_ERR.
    virtual HRESULT ReadAll(std::vector<Row>& rows) = 0;
    // Stores each element in order, changing the row of its category or adding
    // one; stops at the first failure, which is logged with `context` and
    // answered with E_ODT_DATABASE_ERR. `written` counts the elements stored.
    virtual HRESULT Write(std::span<const Row> units, std::size_t& written, const char* context) = 0;
};

} // namespace OrviaData
