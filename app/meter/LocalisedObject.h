#pragma once
// A data-store object (the system data or the measurement object) created,
// run and set to the program's language, as the meter pages open them.
#include "app/shell/frame/AppContext.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"

namespace meter_dialogs {

// A failure raises its COM error; `name` names the class in its description.
platform::com::ComPtr<IUnknown> OpenLocalised(const S_APP_CONTEXT* context, const CLSID& clsid, const char* name);

} // namespace meter_dialogs
