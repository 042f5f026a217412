#pragma once
// A client's sink for the events of an object: a dispatch sink answering the
// object's event interface, which calls a typed handler per event DISPID.
//   ComPtr<EventSinkMap> sink = EventSinkMap::Create(DIID__DPelFrameEvents);
//   sink->On(-605, [&](SHORT button, SHORT shift, LONG x, LONG y) { ... });
//   sink->On(-603, [&](SHORT* keyAscii) { *keyAscii = 0; });   // by reference
//   AdviseSink(frame, sink.Get(), DIID__DPelFrameEvents, &cookie);
// Arguments are converted to the handler's parameter types as Invoke does
// for methods; an event without a handler answers DISP_E_MEMBERNOTFOUND.
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

#include <functional>

namespace platform::com {

class EventSinkMap : public ComObjectRoot, public DispatchImpl<EventSinkMap> {
public:
    static constexpr bool NotAggregatable = true;
    static const InterfaceEntry* InterfaceMap() { return InterfaceMapOf<EventSinkMap, IDispatch>(); }

    explicit EventSinkMap(REFIID events) : events_(events), table_("EventSinkMap", {}) {}
    // A new sink for the event interface `events`.
    static ComPtr<EventSinkMap> Create(REFIID events);

    const IID& Events() const { return events_; }

    // Handles event `id` with `handler` (any callable with a fixed signature).
    template <class F>
    EventSinkMap& On(DISPID id, F handler)
    {
        Add(id, std::function(std::move(handler)));
        return *this;
    }

    // The sink answers its event interface as IDispatch.
    HRESULT QueryInterfaceFallback(REFIID iid, void** object);

    const DispatchTable& DispatchMap() const { return table_; }

private:
    template <class R, class... A>
    void Add(DISPID id, std::function<R(A...)> handler)
    {
        DispatchMember m{id, {}, MemberKind::Method, VT_EMPTY, {ParamType<A>()...}, DISPID_UNKNOWN, {}, {}, {}};
        m.call = [handler](void*, std::vector<Variant>& args, Variant& result) mutable {
            CallTyped<R, A...>(handler, args, result);
        };
        table_.Add(std::move(m));
    }

    IID events_;
    DispatchTable table_;
};

} // namespace platform::com
