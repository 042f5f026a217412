#pragma once
// The window message by which a meter connection tells its window how a
// connect ended: wParam 0, lParam 1 when the meter was connected, 0 when the
// connect failed. Registered by the name "c_MeterNotify".
#include "platform/ui/UiTypes.h"

// The message's number in this process.
UINT MeterNotifyMessage();
