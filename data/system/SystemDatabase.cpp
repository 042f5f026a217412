/*
 * Opens the server-side connection, asks the access broker for the database path and hands out the
 * table stores. The path lookup passes the broker the key that CCommonDatabase holds, which the
 * keyed Connect sets. The stores are created without checking for a connection.
 */
#include "SystemDatabase.h"

#include "CCustomTipTable.h"
#include "CCustomUnitTable.h"
#include "CDisplayUnitTable.h"
#include "CSysConfigTable.h"
#include "ComHelpers.h"
#include "VelDBAccess/VelDBAccess.h"
#include "data/common/CCommonDatabase.h"
#include "platform/com/ComPtr.h"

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
    if (FAILED(hr))
        WriteLogLine("E_ADO_COULD_NOT_CONNECT", "Unable to connect to database.");
    // The caller gets CreateConnection's own code, not the one named in the log.
    return hr;
}

HRESULT SystemDatabase::GetDatabasePath(std::string& path)
{
    platform::com::ComPtr<VELDBACCESSLib::IDatabase> broker;
    platform::com::Bstr text;
    HRESULT hr = broker.CreateInstance(VELDBACCESSLib::CLSID_CoDatabaseAccess);
    if (SUCCEEDED(hr))
        hr = broker->GetDatabasePath(CCommonDatabase::AccessKey(), text.GetAddress());
    // Failing to create the broker and a failed call both end here as one code, with `path` left
    // unchanged.
    if (FAILED(hr)) {
        WriteLogLine("E_ADO_COULD_NOT_CONNECT", "Unable to get database path from Registry.");
        return E_ADO_COULD_NOT_CONNECT;
    }
    path = text.ToUtf8();
    return S_OK;
}

CCustomUnits& SystemDatabase::CustomUnits()
{
    // Built on the first call, then shared by later callers until program exit; the three stores
    // below work alike.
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
