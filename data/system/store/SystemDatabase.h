#pragma once
// The system data store's way to the database: the access key and the shared
// server-side connection of the process, and the tables the areas keep their
// data in.
#include <cstdint>
#include <string>

#include "config/CSysConfigStore.h"
#include "presentation/CDisplayUnitStore.h"
#include "tips/CCustomTips.h"
#include "units/CCustomUnits.h"

namespace OrviaData {

class SystemDatabase {
public:
    // Keeps the access key (a zero key keeps the previous one) and takes the
    // broker's server-side connection. A failure is logged
    // ("E_ADO_COULD_NOT_CONNECT", "Unable to connect to database.") and returned.
    static HRESULT Connect(std::uint32_t accessKey);
    // Takes the server-side connection with the key already kept, as a new
    // measurement object does; logged and returned like Connect.
    static HRESULT Connect();
    // The database file's path, asked of the access broker with the key kept.
    // E_ADO_COULD_NOT_CONNECT (logged) when the broker cannot tell it.
    static HRESULT GetDatabasePath(std::string& path);
    // The path of the lock file the broker holds while the database is open,
    // from the registry value the broker reads. E_ADO_COULD_NOT_CONNECT
    // (logged) when it cannot be read.
    static HRESULT GetLockPath(std::string& path);

    static CCustomUnits& CustomUnits();
    static CCustomTips& CustomTips();
    static CSysConfigStore& SysConfig();
    static CDisplayUnitStore& DisplayUnits();
};

} // namespace OrviaData
