#pragma once
// The system-data object of the date-range classes, made as every report
// object is: created, run and handed the library locale.
#include "platform/com/ComPtr.h"

namespace VelReport {

// A running system-data object speaking the library locale; a failing
// creation, run, query or SetLocale throws ComError with its HRESULT.
platform::com::ComPtr<IUnknown> CreateSystemDataObject();

} // namespace VelReport
