/*
 * Implements outgoing interfaces: a connection point keeps the sinks advised on it, each under a
 * cookie, and the Fire functions call them. Advise stores the interface the point is for, not the
 * pointer it was given, and Unadvise finds the entry again by cookie. Containers use the two
 * helpers taking a list of points to answer lookups and enumerations; clients connect through
 * AdviseSink and UnadviseSink, which find the point from the object.
 */
#include "platform/com/ConnectionPoints.h"

#include <algorithm>
#include <memory>

namespace platform::com {

namespace {

struct CopyConnection {
    static void Copy(CONNECTDATA& to, const ConnectionPoint::Connection& from)
    {
        to.pUnk = from.sink.Get();
        // Each CONNECTDATA handed out carries its own reference, which the receiver must release.
        if (to.pUnk) to.pUnk->AddRef();
        to.dwCookie = from.cookie;
    }
};

using ConnectionEnumerator =
    VectorEnumerator<IEnumConnections, CONNECTDATA, ConnectionPoint::Connection, CopyConnection>;
using PointEnumerator = VectorEnumerator<IEnumConnectionPoints, IConnectionPoint*, ComPtr<IConnectionPoint>>;

} // namespace

// Answers for the point alone and does not forward to the container, which is reached through
// GetConnectionPointContainer.
HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IConnectionPoint::Iid) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid)
{
    if (!iid) return E_POINTER;
    *iid = iid_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container)
{
    if (!container) return E_POINTER;
    *container = container_;
    container_->AddRef();
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    // Asking for iid_ here proves that the sink can take the calls and yields the pointer to
    // store. A sink without that interface is refused, with the cookie left at 0.
    ComPtr<IUnknown> outgoing;
    if (FAILED(sink->QueryInterface(iid_, outgoing.ReleaseAndGetVoidAddress())) || !outgoing)
        return CONNECT_E_CANNOTCONNECT;
    try {
        connections_.push_back({outgoing, nextCookie_});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *cookie = nextCookie_++;
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie)
{
    auto it =
        std::find_if(connections_.begin(), connections_.end(), [&](const Connection& c) { return c.cookie == cookie; });
    if (it == connections_.end()) return CONNECT_E_NOCONNECTION;
    // Erasing the entry drops the reference the point held on the sink.
    connections_.erase(it);
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections)
{
    if (!connections) return E_POINTER;
    *connections = nullptr;
    try {
        // Works on a copy of the list, so sinks that connect or leave later do not disturb a
        // running enumeration.
        return ConnectionEnumerator::Create(std::make_shared<const std::vector<Connection>>(connections_), 0,
                                            connections);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT FindConnectionPointIn(std::initializer_list<ConnectionPoint*> points, REFIID iid, IConnectionPoint** point)
{
    if (!point) return E_POINTER;
    *point = nullptr;
    for (ConnectionPoint* p : points) {
        if (p->Iid() == iid) {
            *point = p;
            // The caller receives its own reference and must release it.
            p->AddRef();
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT EnumConnectionPointsOf(std::initializer_list<ConnectionPoint*> points, IEnumConnectionPoints** e)
{
    if (!e) return E_POINTER;
    *e = nullptr;
    try {
        auto items = std::make_shared<std::vector<ComPtr<IConnectionPoint>>>();
        for (ConnectionPoint* p : points) items->emplace_back(p);
        return PointEnumerator::Create(std::move(items), 0, e);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT FireOnRequestEdit(const ConnectionPoint& point, DISPID dispid)
{
    // The first S_FALSE vetoes the change and later sinks are not asked. Any other answer, even an
    // error code, counts as consent.
    for (const ComPtr<IPropertyNotifySink>& sink : point.Sinks<IPropertyNotifySink>())
        if (sink->OnRequestEdit(dispid) == S_FALSE) return S_FALSE;
    return S_OK;
}

HRESULT FireOnChanged(const ConnectionPoint& point, DISPID dispid)
{
    HRESULT answer = S_OK;
    // Unlike the veto above, this tells every sink, since the change has already happened; an
    // answer other than S_OK only turns the result into S_FALSE.
    for (const ComPtr<IPropertyNotifySink>& sink : point.Sinks<IPropertyNotifySink>())
        if (sink->OnChanged(dispid) != S_OK) answer = S_FALSE;
    return answer;
}

void FireEvent(const ConnectionPoint& point, DISPID id, std::vector<Variant> args)
{
    std::reverse(args.begin(), args.end()); // the sinks take them last first
    // `args` is this function's own copy, so reversing it leaves the caller's order alone.
    // Arguments (x, y) arrive as element 0 = y, element 1 = x, with no named arguments.
    DISPPARAMS params{args.empty() ? nullptr : args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    // Stock and dispatch events reach the sinks that answer IDispatch; a sink
    // of a vtable event interface advised on the same point is passed by.
    for (const ComPtr<IDispatch>& sink : point.Sinks<IDispatch>()) {
        // Result and exception are fresh for each sink, so nothing carries over from one to the
        // next. A failing sink does not stop the rest, and its error is not reported; the strings
        // that come with DISP_E_EXCEPTION are freed here.
        Variant result;
        EXCEPINFO exception{};
        UINT argError = 0;
        if (sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &exception, &argError) ==
            DISP_E_EXCEPTION)
            ClearExcepInfo(exception);
    }
}

namespace {
// The connection point of `object` for outgoing interface `iid`.
HRESULT FindPoint(IUnknown* object, REFIID iid, ComPtr<IConnectionPoint>& point)
{
    if (!object) return E_INVALIDARG;
    ComPtr<IConnectionPointContainer> container;
    HRESULT hr = object->QueryInterface(IConnectionPointContainer::Iid, container.ReleaseAndGetVoidAddress());
    // An object that is no container gives its own QueryInterface error; one without a point for
    // `iid` gives whatever its FindConnectionPoint returns.
    return FAILED(hr) ? hr : container->FindConnectionPoint(iid, point.ReleaseAndGetAddressOf());
}
} // namespace

// The point is held only during the call. Keep the cookie together with `iid`: UnadviseSink needs
// both, as a cookie has meaning only within its own point.
HRESULT AdviseSink(IUnknown* object, IUnknown* sink, REFIID iid, DWORD* cookie)
{
    ComPtr<IConnectionPoint> point;
    HRESULT hr = FindPoint(object, iid, point);
    return FAILED(hr) ? hr : point->Advise(sink, cookie);
}

HRESULT UnadviseSink(IUnknown* object, REFIID iid, DWORD cookie)
{
    ComPtr<IConnectionPoint> point;
    HRESULT hr = FindPoint(object, iid, point);
    return FAILED(hr) ? hr : point->Unadvise(cookie);
}

} // namespace platform::com
