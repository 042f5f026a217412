#pragma once
// Connections and record sets as components, for handing them across module
// boundaries as IUnknown: the access broker hands out its connections this
// way, the data stores their record sets, and grids and reports take them.
// The receiver asks for IDbConnection / IDbRecordset and takes the C++ object
// out; the component keeps the object alive while it is referenced.
#include <memory>

#include "platform/com/Unknown.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace platform::db {

struct IDbConnection : IUnknown {
    BEACON_INTERFACE_ID("{17899F4C-5E50-4C70-BA2C-75C3D3802EE3}")
    virtual std::shared_ptr<Connection> GetConnection() = 0;

protected:
    ~IDbConnection() = default;
};

struct IDbRecordset : IUnknown {
    BEACON_INTERFACE_ID("{9D069A4C-1849-4ADE-B3F6-82FB5E2365D9}")
    virtual std::shared_ptr<Recordset> GetRecordset() = 0;

protected:
    ~IDbRecordset() = default;
};

// A new component holding `connection` / `recordset`, with one reference for
// the caller (E_POINTER for a null argument, E_OUTOFMEMORY).
HRESULT createConnectionObject(std::shared_ptr<Connection> connection, IDbConnection** object);
HRESULT createRecordsetObject(std::shared_ptr<Recordset> recordset, IDbRecordset** object);

// The object behind a component, or null when `unknown` is null or not one of these.
std::shared_ptr<Connection> connectionOf(IUnknown* unknown);
std::shared_ptr<Recordset> recordsetOf(IUnknown* unknown);

} // namespace platform::db
