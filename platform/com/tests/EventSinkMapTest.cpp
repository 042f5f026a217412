/*
 * Exercises the event path from a COM object to EventSinkMap over a connection point. Fixture
 * creates a CoButton; a sink gets its handlers by DISPID, AdviseSink connects it to the button's
 * events_ and yields a cookie, and FireEvent then delivers an id with its Variant arguments to the
 * connected sinks. The handlers write into locals of the test, which is how delivery is observed.
 * A sink has to be advised before the firing, and the cookie is what ends the connection again.
 */
#include "platform/com/ConnectionPoints.h"
#include "platform/com/EventSinkMap.h"

#include <gtest/gtest.h>

using namespace platform::com;

namespace {

struct _DButtonEvents : IDispatch {
    BEACON_INTERFACE_ID("{5E0A2B10-0000-4000-8000-00000000E101}")
};

// An object that fires its events to dispatch sinks.
class CoButton : public ComObjectRoot, public IConnectionPointContainer {
public:
    static const InterfaceEntry* InterfaceMap() { return InterfaceMapOf<CoButton, IConnectionPointContainer>(); }
    // Ends the connections that are still open when the object dies, such as the two that
    // EverySinkHearsTheEventEvenWhenOneFails never unadvises.
    ~CoButton() { events_.UnadviseAll(); }
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override
    {
        return FindConnectionPointIn({&events_}, iid, point);
    }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** e) override { return EnumConnectionPointsOf({&events_}, e); }

    ConnectionPoint events_{this, _DButtonEvents::Iid};
};

struct Fixture {
    Fixture()
    {
        CheckHr(CreateComInstance<CoButton>(nullptr, IID_IUnknown, object.ReleaseAndGetVoidAddress()));
        // The downcast is valid only if the IUnknown handed out is the one inside
        // IConnectionPointContainer, the sole interface in the map. The raw pointer takes no
        // reference, so it lives no longer than object does.
        button = static_cast<CoButton*>(static_cast<IConnectionPointContainer*>(object.Get()));
    }
    ComPtr<IUnknown> object;
    CoButton* button = nullptr;
};

TEST(EventSinkMap, EventsReachTheirHandlersWithTheirArguments)
{
    Fixture f;
    ComPtr<EventSinkMap> sink = EventSinkMap::Create(_DButtonEvents::Iid);
    std::vector<std::string> seen;
    sink->On(-600, [&] { seen.push_back("click"); });
    sink->On(-605, [&](SHORT button, SHORT shift, LONG x, LONG y) {
        seen.push_back("down " + std::to_string(button) + " " + std::to_string(shift) + " " + std::to_string(x) +
                       " " + std::to_string(y));
    });
    // A pointer parameter lets a handler answer the sender: the 0 goes straight into the variable
    // that the firing side passed by reference.
    sink->On(-603, [&](SHORT* key) { *key = 0; });
    DWORD cookie = 0;
    ASSERT_EQ(AdviseSink(f.object.Get(), sink.Get(), _DButtonEvents::Iid, &cookie), S_OK);

    // In the second case a LONG 2, the text "0", a SHORT -1 and the double 5.0 arrive as SHORT,
    // SHORT, LONG and LONG, so the last one prints as 5 and not as 5.000000.
    struct Case {
        DISPID id;
        std::vector<Variant> args;
        // Null means that no handler may have run.
        const char* seen;
    } cases[] = {
        {-605, {Variant(SHORT(1)), Variant(SHORT(2)), Variant(LONG(30)), Variant(LONG(40))}, "down 1 2 30 40"},
        // Arguments are converted to the handler's types.
        {-605, {Variant(LONG(2)), Variant("0"), Variant(SHORT(-1)), Variant(5.0)}, "down 2 0 -1 5"},
        {-600, {}, "click"},
        // An event without a handler, or with arguments that do not fit, reaches nobody.
        {-601, {}, nullptr},
        {-600, {Variant(LONG(1))}, nullptr},
    };
    for (const Case& c : cases) {
        seen.clear();
        FireEvent(f.button->events_, c.id, c.args);
        if (c.seen)
            EXPECT_EQ(seen, std::vector<std::string>{c.seen}) << c.id;
        else
            EXPECT_TRUE(seen.empty()) << c.id;
    }

    // Starts at a nonzero value, so the 0 checked below can only come from the handler.
    SHORT key = 'a';
    FireEvent(f.button->events_, -603, {Variant::ByRef(VT_I2, &key)});
    EXPECT_EQ(key, 0);

    ASSERT_EQ(UnadviseSink(f.object.Get(), _DButtonEvents::Iid, cookie), S_OK);
    seen.clear();
    // The click handler is still registered in the sink, so silence here shows that the connection
    // is gone, not the handler.
    FireEvent(f.button->events_, -600);
    EXPECT_TRUE(seen.empty());
}

TEST(EventSinkMap, ASinkAnswersOnlyItsEventInterface)
{
    ComPtr<EventSinkMap> sink = EventSinkMap::Create(_DButtonEvents::Iid);
    ComPtr<IDispatch> asEvents;
    EXPECT_EQ(sink->QueryInterface(_DButtonEvents::Iid, asEvents.ReleaseAndGetVoidAddress()), S_OK);
    // The event interface has no object of its own: asking for its id gives the same pointer as
    // asking for IDispatch.
    EXPECT_EQ(sink.As<IDispatch>().Get(), asEvents.Get());
    ComPtr<IUnknown> other;
    EXPECT_EQ(sink->QueryInterface(IPropertyNotifySink::Iid, other.ReleaseAndGetVoidAddress()), E_NOINTERFACE);
}

TEST(EventSinkMap, EverySinkHearsTheEventEvenWhenOneFails)
{
    Fixture f;
    int heard = 0;
    ComPtr<EventSinkMap> failing = EventSinkMap::Create(_DButtonEvents::Iid);
    failing->On(-600, [&] {
        ++heard;
        // Counts before it throws, so heard proves that this handler ran; the exception must not
        // keep FireEvent from reaching the other sink, which makes 1 + 1 = 2.
        ThrowComError(E_FAIL, "sink failed");
    });
    ComPtr<EventSinkMap> counting = EventSinkMap::Create(_DButtonEvents::Iid);
    counting->On(-600, [&] { ++heard; });
    DWORD c1 = 0, c2 = 0;
    ASSERT_EQ(AdviseSink(f.object.Get(), failing.Get(), _DButtonEvents::Iid, &c1), S_OK);
    ASSERT_EQ(AdviseSink(f.object.Get(), counting.Get(), _DButtonEvents::Iid, &c2), S_OK);
    FireEvent(f.button->events_, -600);
    EXPECT_EQ(heard, 2);
}

} // namespace
