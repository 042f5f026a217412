#pragma once
// Custom carbohydrate units in the table CUSTOM_UNIT: columns (key),
// MeasCategoryId, CustomUnitId, name, abbreviation, grams per unit.
#include "units/CCustomUnits.h"

namespace OrviaData {

class CCustomUnitTable final : public CCustomUnits {
public:
    // Unit values handed out, from the first custom one to the highest the
    // unit criteria accept.
    static constexpr std::int32_t c_firstUnit = 100;
    static constexpr std::int32_t c_lastUnit = 9999;

    HRESULT GetAll(std::vector<Unit>& units) override;
    HRESULT Get(std::int32_t unit, Unit& info) override;
    HRESULT Add(Unit& info) override;
    HRESULT Update(const Unit& info) override;
    HRESULT Delete(std::int32_t unit) override;
};

} // namespace OrviaData
