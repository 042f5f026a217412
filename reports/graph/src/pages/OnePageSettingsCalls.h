#pragma once
// Calls of the one-page summary's per-place settings (the dispatch interface
// IOrvOnePageReportSettings): each property takes the place (0-2) first.
// A failing call throws ComError with its result.
#include "VelGraphReports/VelGraphReports.h"
#include "platform/com/ComPtr.h"

// The report's per-place settings interface; ComError when it has none.
platform::com::ComPtr<IDispatch> OnePageSettingsOf(IUnknown* report);
long GetPlaceSetting(IDispatch* settings, DISPID member, int place);
void PutPlaceSetting(IDispatch* settings, DISPID member, int place, long value);
