#pragma once
// The vocabulary window code shares: window handles and message parameters
// (message numbers are UINT, as everywhere).
#include "platform/sys/WinTypes.h"

#include <cstdint>

namespace platform::ui {

// A window handle is a 32-bit number standing for one live widget (see
// WindowHandles.h), so it travels in a 32-bit property or message parameter
// as the controls' hWnd does. 0 is no window.
using HWND = std::uint32_t;

// Message parameters and results are pointer-sized.
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// A timer's number, chosen by its window.
using TimerId = std::uintptr_t;

} // namespace platform::ui
