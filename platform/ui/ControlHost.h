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
    // May property `id` of control `controlId` change? False vetoes it.
    virtual bool OnControlRequestEdit(int controlId, DISPID id) = 0;

protected:
    ~ControlHost() = default;
};

} // namespace platform::ui
