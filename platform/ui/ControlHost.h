#pragma once
// A widget told about the property changes of the controls it hosts: a
// control site passes them to its nearest ancestor that is one, with the
// site's control id.
#include "platform/com/Variant.h"

namespace platform::ui {

class ControlHost {
public:
    // Property `id` of control `controlId` changed.
    virtual void OnControlChanged(int controlId, DISPID id) = 0;
    // As OnControlChanged, answering whether the host kept the change: false
    // when it could not (a store the database refused), for the control to
    // keep what its user typed. By default told as OnControlChanged and kept.
    virtual bool OnControlChangeKept(int controlId, DISPID id)
    {
        OnControlChanged(controlId, id);
        return true;
    }
    // May property `id` of control `controlId` change? False vetoes it.
    virtual bool OnControlRequestEdit(int controlId, DISPID id) = 0;

protected:
    ~ControlHost() = default;
};

} // namespace platform::ui
