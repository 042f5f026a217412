/*
 * Gives the process its database connection, the paths of the database and its lock file, and one
 * shared table object per area. The access key is kept in CCommonDatabase, where GetDatabasePath
 * reads it back. A failed connection is returned with its own code, while both path lookups answer
 * a failure with E_ADO_COULD_NOT_CONNECT.
 */
#include "store/SystemDatabase.h"

#include "VelDBAccess/DatabaseRegistry.h"
#include "VelDBAccess/VelDBAccess.h"
#include "config/CSysConfigTable.h"
#include "data/common/CCommonDatabase.h"
#include "platform/com/ComPtr.h"
#include "platform/registry/RegKey.h"
#include "presentation/CDisplayUnitTable.h"
#include "server/ComHelpers.h"
#include "tips/CCustomTipTable.h"
#include "units/CCustomUnitTable.h"

namespace OrviaData {

HRESULT SystemDatabase::Connect(std::uint32_t accessKey)
{
    // A zero key leaves the key kept before in place.
    CCommonDatabase::SetAccessKey(accessKey);
    return Connect();
}

HRESULT SystemDatabase::Connect()
{
    HRESULT hr = CCommonDatabase::CreateConnection(CCommonDatabase::kServerSide);
    if (FAILED(hr)) WriteLogLine("E_ADO_COULD_NOT_CONNECT", "Unable to connect to database.");
    return hr;
}

HRESULT SystemDatabase::GetDatabasePath(std::string& path)
{
    platform::com::ComPtr<VELDBACCESSLib::IDatabase> broker;
    platform::com::Bstr text;
    HRESULT hr = broker.CreateInstance(VELDBACCESSLib::CLSID_CoDatabaseAccess);
    // The broker is asked only when it could be created; either failure ends in the same log line
    // and code.
    if (SUCCEEDED(hr)) hr = broker->GetDatabasePath(CCommonDatabase::AccessKey(), text.GetAddress());
    if (FAILED(hr)) {
        WriteLogLine("E_ADO_COULD_NOT_CONNECT", "Unable to get database path from Registry.");
        return E_ADO_COULD_NOT_CONNECT;
    }
    path = text.ToUtf8();
    return S_OK;
}

HRESULT SystemDatabase::GetLockPath(std::string& path)
{
    if (platform::registry::RegGetString(HKEY_LOCAL_MACHINE, VELDBACCESSLib::kDatabaseKey,
                                         VELDBACCESSLib::kLockPathValue, path) != ERROR_SUCCESS) {
        // Emptied so that a failed read leaves no earlier path in the caller's string.
        path.clear();
        WriteLogLine("E_ADO_COULD_NOT_CONNECT", "Unable to get lock file path from Registry.");
        return E_ADO_COULD_NOT_CONNECT;
    }
    return S_OK;
}

CCustomUnits& SystemDatabase::CustomUnits()
{
    // Built on the first call and kept until the process ends; callers share this one object and
    // must not delete it. The three accessors below work alike.
    static CCustomUnitTable table;
    return table;
}

CCustomTips& SystemDatabase::CustomTips()
{
    static CCustomTipTable table;
    return table;
}

CSysConfigStore& SystemDatabase::SysConfig()
{
    static CSysConfigTable table;
    return table;
}

CDisplayUnitStore& SystemDatabase::DisplayUnits()
{
    static CDisplayUnitTable table;
    return table;
}

} // namespace OrviaData
