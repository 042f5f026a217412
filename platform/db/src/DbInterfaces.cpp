/*
 * Carries shared connections and recordsets across COM interfaces: one pair of functions wraps a
 * shared_ptr in a new COM object, the other pair gets it back through QueryInterface. Both
 * wrappers are filled by one template, which refuses a null pointer, so an object it hands out
 * holds one. Ownership is shared, so both sides work on the same database object.
 */
#include "platform/db/DbInterfaces.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace platform::db {

namespace {

using platform::com::ComObject;
using platform::com::ComObjectRoot;

class CDbConnection : public ComObjectRoot, public IDbConnection {
public:
    static constexpr bool NotAggregatable = true;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CDbConnection, IDbConnection>();
    }
    std::shared_ptr<Connection> GetConnection() override { return connection_; }
    std::shared_ptr<Connection> connection_;
};

class CDbRecordset : public ComObjectRoot, public IDbRecordset {
public:
    static constexpr bool NotAggregatable = true;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CDbRecordset, IDbRecordset>();
    }
    std::shared_ptr<Recordset> GetRecordset() override { return recordset_; }
    std::shared_ptr<Recordset> recordset_;
};

// Impl is deduced from the member pointer, so one body serves both wrappers. *out is cleared
// before held is checked and the object created, so after either failure the caller finds null
// there.
template <class Impl, class Itf, class Object>
HRESULT createObject(std::shared_ptr<Object> held, std::shared_ptr<Object> Impl::*member, Itf** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!held) return E_POINTER;
    ComObject<Impl>* p = nullptr;
    const HRESULT hr = ComObject<Impl>::Create(&p);
    if (FAILED(hr)) return hr;
    p->*member = std::move(held);
    *out = p;
    return S_OK;
}

} // namespace

HRESULT createConnectionObject(std::shared_ptr<Connection> connection, IDbConnection** object)
{
    return createObject(std::move(connection), &CDbConnection::connection_, object);
}

HRESULT createRecordsetObject(std::shared_ptr<Recordset> recordset, IDbRecordset** object)
{
    return createObject(std::move(recordset), &CDbRecordset::recordset_, object);
}

// Null for a null pointer or an object without IDbConnection. The returned shared_ptr keeps the
// connection alive after itf releases its COM reference on return.
std::shared_ptr<Connection> connectionOf(IUnknown* unknown)
{
    platform::com::ComPtr<IDbConnection> itf;
    if (!unknown || FAILED(unknown->QueryInterface(itf.ReleaseAndGetAddressOf()))) return nullptr;
    return itf->GetConnection();
}

std::shared_ptr<Recordset> recordsetOf(IUnknown* unknown)
{
    platform::com::ComPtr<IDbRecordset> itf;
    if (!unknown || FAILED(unknown->QueryInterface(itf.ReleaseAndGetAddressOf()))) return nullptr;
    return itf->GetRecordset();
}

} // namespace platform::db
