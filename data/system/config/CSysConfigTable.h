#pragma once
// The configuration row in SYS_CONFIG (meter serial port, export, import and
// backup folders) and the schema version in DATABASE_INFO.
#include "config/CSysConfigStore.h"

namespace OrviaData {

class CSysConfigTable final : public CSysConfigStore {
public:
    HRESULT Read(std::optional<Settings>& settings) override;
    HRESULT Write(const Settings& settings) override;
    HRESULT ReadSchemaVersion(std::optional<double>& version) override;
};

} // namespace OrviaData
