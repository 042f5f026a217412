#pragma once
// The system configuration area of the system data object: the folders for
// backups, exports and imports and the meter's serial port, kept in the
// database's one configuration row and in a process-wide cache that the
// program's initialisation fills; also the database's schema version.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "VelOrviaData/VelOrviaDataTypes.h"
#include "config/CSysConfigStore.h"
#include "store/FieldValidation.h"

namespace OrviaData {

class CSysConfig {
public:
    enum class Folder { Backup, Export, Import };

    static const TextCriteria c_folderCriteria;
    static const NumericCriteria c_portCriteria;

    // Fills the cache from the stored row, or with the defaults below the
    // installation folder when there is none (nothing is written then).
    static HRESULT Initialize(CSysConfigStore& store, const std::string& installationFolder);
    // The installation folder the registry names ("" when it names none).
    static std::string InstallationFolder();

    static const std::string& GetFolder(Folder folder);
    static std::int16_t GetMeterSerialPort();

    static VELORVIADATALib::_E_VALIDATION ValidateFolder(std::string_view folder);
    static VELORVIADATALib::_E_VALIDATION ValidateMeterSerialPort(std::int16_t port);

    // Validate (E_FAIL with `valid` set when invalid, nothing changed), cache,
    // then store the whole configuration.
    static HRESULT PutFolder(CSysConfigStore& store, Folder folder, std::string_view value,
                             VELORVIADATALib::_E_VALIDATION& valid);
    static HRESULT PutMeterSerialPort(CSysConfigStore& store, std::int16_t port, VELORVIADATALib::_E_VALIDATION& valid);

    // The stored schema version as "%f" text (1.000000); E_ODT_RECORD_NOT_FOUND without a row.
    static HRESULT GetSchemaVersion(CSysConfigStore& store, std::string& version);
};

} // namespace OrviaData
