/*
 * Makes reference-counted event sinks that also answer for the one event interface they were
 * created with.
 */
#include "platform/com/EventSinkMap.h"

namespace platform::com {

ComPtr<EventSinkMap> EventSinkMap::Create(REFIID events)
{
    ComObject<EventSinkMap>* sink = nullptr;
    CheckHr(ComObject<EventSinkMap>::Create(&sink, events), "cannot create an event sink");
    ComPtr<EventSinkMap> held(sink);
    sink->Release(); // `held` keeps the one reference
    return held;
}

HRESULT EventSinkMap::QueryInterfaceFallback(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    // Events arrive through IDispatch, so a request for the event IID is answered with that
    // pointer.
    if (iid != events_) return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IDispatch*>(this);
    return S_OK;
}

} // namespace platform::com
