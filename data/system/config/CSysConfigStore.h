#pragma once
// Where the configuration is kept. Failures are logged by the store and
// answered with E_ODT_DATABASE_ERR.
#include <cstdint>
#include <optional>
#include <string>

#include "VelOrviaData/VelOrviaDataTypes.h"

namespace OrviaData {

class CSysConfigStore {
public:
    struct Settings {
        std::int16_t meterSerialPort; // 1 = COM1
        std::string exportDir;
        std::string importDir;
        std::string backupDir;
    };
    virtual ~CSysConfigStore() = default;
    // The stored row; nothing when the table is empty.
    virtual HRESULT Read(std::optional<Settings>& settings) = 0;
    // Adds the row when the table is empty, otherwise changes the first one.
    virtual HRESULT Write(const Settings& settings) = 0;
    // The schema version row; nothing when there is none.
    virtual HRESULT ReadSchemaVersion(std::optional<double>& version) = 0;
};

} // namespace OrviaData
