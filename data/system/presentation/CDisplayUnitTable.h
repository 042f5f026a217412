#pragma once
// Display units in the table DISPLAY_UNIT: columns (key), MeasCategoryID, unit.
#include "presentation/CDisplayUnitStore.h"

namespace OrviaData {

class CDisplayUnitTable final : public CDisplayUnitStore {
public:
    HRESULT ReadAll(std::vector<Row>& rows) override;
    HRESULT Write(std::span<const Row> units, std::size_t& written, const char* context) override;
};

} // namespace OrviaData
