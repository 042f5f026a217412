/*
 * Tests outgoing COM events from both ends: a source that owns two connection points and sinks
 * that record what they receive. A sink is advised on a point and gets a cookie, the source then
 * fires through that point, and the cookie later ends the connection. Events travel in three ways:
 * direct calls of ITestEvents, dispatch calls for stock events, and property notifications that
 * can veto a change. The recording lists in the sinks are the evidence that the tests compare.
 */
#include "platform/com/ConnectionPoints.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::com;

namespace {

// The point for this interface calls Happened directly through the vtable, so a sink must really
// implement it; answering IDispatch alone is not enough.
struct ITestEvents : IUnknown {
    BEACON_INTERFACE_ID("{5E0A2B10-0000-4000-8000-00000000E001}")
    virtual HRESULT Happened(LONG what) = 0;
};

// An object with two outgoing interfaces and one property.
class CoSource : public ComObjectRoot, public IConnectionPointContainer {
public:
    static const InterfaceEntry* InterfaceMap() { return InterfaceMapOf<CoSource, IConnectionPointContainer>(); }
    // The body runs before the member points are destroyed, so both can still drop their
    // connections here.
    ~CoSource()
    {
        events_.UnadviseAll();
        notify_.UnadviseAll();
    }
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override
    {
        // The search picks the point whose interface matches iid; an interface of neither point
        // gives CONNECT_E_NOCONNECTION.
        return FindConnectionPointIn({&events_, &notify_}, iid, point);
    }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** e) override
    {
        return EnumConnectionPointsOf({&events_, &notify_}, e);
    }

    void Fire(LONG what)
    {
        for (auto& sink : events_.Sinks<ITestEvents>()) sink->Happened(what);
    }
    // A stock event (key up, its code by reference) on the same point.
    void FireStock(DISPID id)
    {
        // The event carries the address of this local variable, so a sink may use the reference
        // during the call but must not keep it.
        SHORT key = 65;
        FireEvent(events_, id, {Variant::ByRef(VT_I2, &key), Variant(SHORT(0))});
    }
    // Changes the property unless a sink vetoes.
    bool SetValue(LONG value)
    {
        // Every sink is asked before the value is written. A veto therefore leaves value_ as it
        // was and sends no change notification.
        if (FireOnRequestEdit(notify_, 7) == S_FALSE) return false;
        value_ = value;
        // Sent after the assignment, so a sink that reads the property in response sees the new
        // value.
        FireOnChanged(notify_, 7);
        return true;
    }
    LONG value_ = 0;

private:
    // Each point is tied to its owner and to one interface id, which is what the lookup and the
    // container query go by.
    ConnectionPoint events_{this, ITestEvents::Iid};
    ConnectionPoint notify_{this, IPropertyNotifySink::Iid};
};

// Records calls in order of arrival. With veto set it answers S_FALSE to a request, which the
// source takes as a refusal.
class CoSink : public ComObjectRoot, public ITestEvents, public IPropertyNotifySink {
public:
    static const InterfaceEntry* InterfaceMap() { return InterfaceMapOf<CoSink, ITestEvents, IPropertyNotifySink>(); }
    HRESULT Happened(LONG what) override
    {
        events.push_back(what);
        return S_OK;
    }
    HRESULT OnChanged(DISPID id) override
    {
        changed.push_back(id);
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID) override { return veto ? S_FALSE : S_OK; }
    std::vector<LONG> events;
    std::vector<DISPID> changed;
    bool veto = false;
};

// A sink of the vtable interface that also answers IDispatch: it hears both
// kinds of events, each through its own interface.
class CoBothSink : public ComObjectRoot, public ITestEvents, public IDispatch {
public:
    static const InterfaceEntry* InterfaceMap() { return InterfaceMapOf<CoBothSink, ITestEvents, IDispatch>(); }
    HRESULT Happened(LONG what) override
    {
        events.push_back(what);
        return S_OK;
    }
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Keeps only the id and ignores the arguments, so the tests see which events were dispatched
    // but not what they carried.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        dispatched.push_back(id);
        return S_OK;
    }
    std::vector<LONG> events;
    std::vector<DISPID> dispatched;
};

struct Objects {
    Objects()
    {
        ComObject<CoSource>* s = nullptr;
        ComObject<CoSink>* k = nullptr;
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_EQ(ComObject<CoSource>::Create(&s), S_OK);
        EXPECT_EQ(ComObject<CoSink>::Create(&k), S_OK);
        // Attach hands each raw pointer to a ComPtr member, which releases the object at the end
        // of the test.
        source.Attach(s);
        sink.Attach(k);
    }
    ComPtr<ComObject<CoSource>> source;
    ComPtr<ComObject<CoSink>> sink;
};

} // namespace

TEST(ConnectionPoints, AdviseFireUnadvise)
{
    Objects o;
    DWORD first = 0, second = 0;
    // The cast chooses one base, since the sink derives from IUnknown along two paths and a plain
    // conversion would be ambiguous.
    ASSERT_EQ(AdviseSink(o.source.Get(), static_cast<ITestEvents*>(o.sink.Get()), ITestEvents::Iid, &first), S_OK);
    ASSERT_EQ(AdviseSink(o.source.Get(), static_cast<ITestEvents*>(o.sink.Get()), ITestEvents::Iid, &second), S_OK);
    EXPECT_NE(first, second);
    o.source->Fire(5);
    // One sink advised twice makes two connections, so a single event reaches it twice. Once the
    // first cookie is gone, the 6 fired below arrives only once.
    EXPECT_EQ(o.sink->events, (std::vector<LONG>{5, 5}));
    EXPECT_EQ(UnadviseSink(o.source.Get(), ITestEvents::Iid, first), S_OK);
    // A cookie is spent after use; ending the same connection again is an error and leaves the
    // second one alone.
    EXPECT_EQ(UnadviseSink(o.source.Get(), ITestEvents::Iid, first), CONNECT_E_NOCONNECTION);
    o.source->Fire(6);
    EXPECT_EQ(o.sink->events, (std::vector<LONG>{5, 5, 6}));
}

TEST(ConnectionPoints, FindEnumerateAndRefuse)
{
    Objects o;
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(o.source->FindConnectionPoint(ITestEvents::Iid, point.ReleaseAndGetAddressOf()), S_OK);
    IID iid{};
    EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, ITestEvents::Iid);
    ComPtr<IConnectionPointContainer> back;
    EXPECT_EQ(point->GetConnectionPointContainer(back.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_TRUE(IsSameObject(back.Get(), o.source.Get()));
    EXPECT_EQ(o.source->FindConnectionPoint(IID_IDispatch, point.ReleaseAndGetAddressOf()), CONNECT_E_NOCONNECTION);

    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(o.source->EnumConnectionPoints(points.ReleaseAndGetAddressOf()), S_OK);
    // Raw pointers filled by the enumerator each carry a reference, which the loop below must
    // release.
    IConnectionPoint* got[3]{};
    ULONG fetched = 0;
    EXPECT_EQ(points->Next(3, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    for (ULONG i = 0; i < fetched; ++i) got[i]->Release();

    // A sink without the outgoing interface is refused.
    ComObject<CoSource>* notASink = nullptr;
    ASSERT_EQ(ComObject<CoSource>::Create(&notASink), S_OK);
    ComPtr<ComObject<CoSource>> holder;
    holder.Attach(notASink);
    // Starts at a nonzero value so that the later check for 0 proves that a refused Advise resets
    // the cookie.
    DWORD cookie = 99;
    // The point must be fetched again because the failed search for IID_IDispatch had already
    // released the earlier one.
    ASSERT_EQ(o.source->FindConnectionPoint(ITestEvents::Iid, point.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(point->Advise(static_cast<IConnectionPointContainer*>(notASink), &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);

    // Connections enumerate with their cookies.
    ASSERT_EQ(point->Advise(static_cast<ITestEvents*>(o.sink.Get()), &cookie), S_OK);
    ComPtr<IEnumConnections> connections;
    ASSERT_EQ(point->EnumConnections(connections.ReleaseAndGetAddressOf()), S_OK);
    CONNECTDATA data{};
    ASSERT_EQ(connections->Next(1, &data, nullptr), S_OK);
    EXPECT_EQ(data.dwCookie, cookie);
    EXPECT_TRUE(IsSameObject(data.pUnk, static_cast<ITestEvents*>(o.sink.Get())));
    // The enumerator returns the sink with a reference that belongs to the caller.
    data.pUnk->Release();
    EXPECT_EQ(connections->Next(1, &data, nullptr), S_FALSE);
}

TEST(PropertyNotifySinks, RequestEditVetoesAndChangedNotifies)
{
    Objects o;
    DWORD cookie = 0;
    ASSERT_EQ(
        AdviseSink(o.source.Get(), static_cast<IPropertyNotifySink*>(o.sink.Get()), IPropertyNotifySink::Iid, &cookie),
        S_OK);
    EXPECT_TRUE(o.source->SetValue(3));
    EXPECT_EQ(o.sink->changed, (std::vector<DISPID>{7}));
    o.sink->veto = true;
    EXPECT_FALSE(o.source->SetValue(4));
    // The refused 4 must leave the 3 in place, and the sink's list must still hold just the one
    // notification from the accepted change.
    EXPECT_EQ(o.source->value_, 3);
    EXPECT_EQ(o.sink->changed.size(), 1u);
}

TEST(ConnectionPoints, EachEventReachesOnlyTheSinksOfItsOwnInterface)
{
    // Two sinks advised on a point of a vtable interface: one answers only
    // that interface, one also IDispatch. A stock event (dispatch) must pass
    // the first by instead of calling it through a slot it does not have.
    Objects o;
    ComObject<CoBothSink>* made = nullptr;
    ASSERT_EQ(ComObject<CoBothSink>::Create(&made), S_OK);
    ComPtr<ComObject<CoBothSink>> both;
    both.Attach(made);
    DWORD c1 = 0, c2 = 0;
    ASSERT_EQ(AdviseSink(o.source.Get(), static_cast<ITestEvents*>(o.sink.Get()), ITestEvents::Iid, &c1), S_OK);
    ASSERT_EQ(AdviseSink(o.source.Get(), static_cast<ITestEvents*>(both.Get()), ITestEvents::Iid, &c2), S_OK);

    // The expected lists are running totals, because both sinks live through all cases and never
    // clear their records. Reordering or inserting a case changes the expectations of those after
    // it.
    struct Case {
        const char* what;
        std::function<void()> fire;
        std::vector<LONG> vtableOnly, bothVtable;
        std::vector<DISPID> bothDispatch;
    };
    // After the first stock event only the dispatch list holds -602. The 5 then enters both vtable
    // lists and leaves the dispatch list alone, and the last case adds -604 to the dispatch list
    // only.
    const Case cases[] = {
        {"key up", [&] { o.source->FireStock(-602); }, {}, {}, {-602}},
        {"own event", [&] { o.source->Fire(5); }, {5}, {5}, {-602}},
        {"key down", [&] { o.source->FireStock(-604); }, {5}, {5}, {-602, -604}},
    };
    for (const Case& c : cases) {
        c.fire();
        EXPECT_EQ(o.sink->events, c.vtableOnly) << c.what;
        EXPECT_EQ(both->events, c.bothVtable) << c.what;
        EXPECT_EQ(both->dispatched, c.bothDispatch) << c.what;
    }
}
