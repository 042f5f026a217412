#pragma once
// Connection points: how an object calls back the sinks its clients advise.
//
// An object with outgoing interfaces implements IConnectionPointContainer and
// keeps one ConnectionPoint member per outgoing interface:
//   class CoReport : public ComObjectRoot, public IOrvReport, public IConnectionPointContainer {
//       ConnectionPoint events_ {this, IOrvReportEvents::Iid};
//       ConnectionPoint notify_ {this, IPropertyNotifySink::Iid};
//       HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** cp) override
//       { return FindConnectionPointIn({&events_, &notify_}, iid, cp); }
//       HRESULT EnumConnectionPoints(IEnumConnectionPoints** e) override
//       { return EnumConnectionPointsOf({&events_, &notify_}, e); }
//   };
// A connection point lives inside its container: its AddRef and Release are
// the container's, so the container stays alive while a client holds it.
// Advise hands out cookies 1, 2, 3, ... (never reused by the point); sinks
// are asked for the outgoing interface and refused with
// CONNECT_E_CANNOTCONNECT when they lack it; an unknown cookie gives
// CONNECT_E_NOCONNECTION. Sinks() returns a snapshot, so a sink may
// unadvise while being called.
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Enumerators.h"

#include <initializer_list>
#include <vector>

struct IConnectionPointContainer;

struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};

struct IEnumConnections : IUnknown {
    BEACON_INTERFACE_ID("{B196B287-BAB4-101A-B69C-00AA00341D07}")
    virtual HRESULT Next(ULONG count, CONNECTDATA* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** copy) = 0;

protected:
    ~IEnumConnections() = default;
};

struct IConnectionPoint : IUnknown {
    BEACON_INTERFACE_ID("{B196B286-BAB4-101A-B69C-00AA00341D07}")
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IEnumConnectionPoints : IUnknown {
    BEACON_INTERFACE_ID("{B196B285-BAB4-101A-B69C-00AA00341D07}")
    virtual HRESULT Next(ULONG count, IConnectionPoint** items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** copy) = 0;

protected:
    ~IEnumConnectionPoints() = default;
};

struct IConnectionPointContainer : IUnknown {
    BEACON_INTERFACE_ID("{B196B284-BAB4-101A-B69C-00AA00341D07}")
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

// The sink of property changes: OnChanged after a property changed,
// OnRequestEdit before one changes (S_FALSE vetoes the change).
struct IPropertyNotifySink : IUnknown {
    BEACON_INTERFACE_ID("{9BFBBC02-EFF1-101A-84ED-00AA00341D07}")
    virtual HRESULT OnChanged(DISPID dispid) = 0;
    virtual HRESULT OnRequestEdit(DISPID dispid) = 0;

protected:
    ~IPropertyNotifySink() = default;
};

namespace platform::com {

class ConnectionPoint final : public IConnectionPoint {
public:
    ConnectionPoint(IConnectionPointContainer* container, REFIID iid) : container_(container), iid_(iid) {}
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return container_->AddRef(); }
    ULONG Release() override { return container_->Release(); }

    HRESULT GetConnectionInterface(IID* iid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;
    HRESULT EnumConnections(IEnumConnections** connections) override;

    const IID& Iid() const { return iid_; }
    // The advised sinks that answer interface I, each asked for it, in the
    // order they came. A point may hold sinks of another interface than the
    // events fired through it (a control's stock events on a point of a
    // vtable interface): those are left out, never called through I.
    template <class I>
    std::vector<ComPtr<I>> Sinks() const
    {
        std::vector<ComPtr<I>> sinks;
        for (const Connection& c : connections_) {
            ComPtr<I> sink;
            if (c.sink && SUCCEEDED(c.sink->QueryInterface(I::Iid, sink.ReleaseAndGetVoidAddress())) && sink)
                sinks.push_back(std::move(sink));
        }
        return sinks;
    }
    size_t Count() const { return connections_.size(); }

    // The container releases its sinks when it goes (breaks reference cycles).
    void UnadviseAll() { connections_.clear(); }

    struct Connection {
        ComPtr<IUnknown> sink; // the sink's outgoing interface, held as IUnknown
        DWORD cookie;
    };

private:
    IConnectionPointContainer* container_;
    IID iid_;
    std::vector<Connection> connections_;
    DWORD nextCookie_ = 1;
};

// Helpers for IConnectionPointContainer over the container's points.
HRESULT FindConnectionPointIn(std::initializer_list<ConnectionPoint*> points, REFIID iid, IConnectionPoint** point);
HRESULT EnumConnectionPointsOf(std::initializer_list<ConnectionPoint*> points, IEnumConnectionPoints** e);

// Asks every property-notification sink of `point` whether `dispid` may
// change: S_FALSE as soon as one refuses (answers S_FALSE), else S_OK.
HRESULT FireOnRequestEdit(const ConnectionPoint& point, DISPID dispid);
// Tells every property-notification sink of `point` that `dispid` changed:
// S_FALSE when one answered that it could not keep the change (any answer
// but S_OK; the sinks after it are told all the same), else S_OK.
HRESULT FireOnChanged(const ConnectionPoint& point, DISPID dispid);

// Calls event `id` on every sink of `point` that answers IDispatch (a method call with
// `args` in their natural order; by-reference arguments made with
// Variant::ByRef see what the sinks leave there). What a sink answers is its
// own affair: the event still reaches the sinks after it.
void FireEvent(const ConnectionPoint& point, DISPID id, std::vector<Variant> args = {});

// Client side: advises `sink` on `object`'s connection point for `iid`.
HRESULT AdviseSink(IUnknown* object, IUnknown* sink, REFIID iid, DWORD* cookie);
HRESULT UnadviseSink(IUnknown* object, REFIID iid, DWORD cookie);

} // namespace platform::com
