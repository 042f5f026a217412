#pragma once
// Where the custom carbohydrate units of the unit object are kept (units 100 and up).
#include <cstdint>
#include <string>
#include <vector>

#include "VelOrviaData/VelOrviaDataTypes.h"

namespace OrviaData {

class CCustomUnits {
public:
    struct Unit {
        std::int32_t unit; // 100 and up
        std::string name;
        std::string abbr;
        double gramsPerUnit;
    };
    virtual ~CCustomUnits() = default;
    // Every custom carbohydrate unit in ascending unit order.
    virtual HRESULT GetAll(std::vector<Unit>& units) = 0;
    // E_ODT_RECORD_NOT_FOUND when there is no such unit.
    virtual HRESULT Get(std::int32_t unit, Unit& info) = 0;
    // Stores a new unit under a value never given before, written to `info.unit`.
    virtual HRESULT Add(Unit& info) = 0;
    virtual HRESULT Update(const Unit& info) = 0;
    virtual HRESULT Delete(std::int32_t unit) = 0;
};

} // namespace OrviaData
