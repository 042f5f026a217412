#pragma once
// A report control's settings as the 31 numbers of its settings text, read
// through the settings interfaces of the report control contract and put
// back through them. A control without IOrvReportSettings reads as zeros, one
// without the one-page summary's per-graph settings as zeros from number 17.
// A member the control does not implement (E_NOTIMPL, or a dispatch member it
// lacks) reads as 0 and is not put; any other failure is raised as ComError.
#include "app/shell/screens/ScreenSettingsText.h"
#include "platform/com/Unknown.h"

SettingsNumbers ReadControlSettings(IUnknown* control);
// Nothing is put into a control without IOrvReportSettings (true), nor when
// the dates of numbers 2-7 and 8-13 do not exist (false); true when the
// numbers were put.
bool WriteControlSettings(IUnknown* control, const SettingsNumbers& numbers);
