#pragma once
// Runs one call on a thread of its own with a stack of a given size, for
// library code that recurses deeper than the caller's stack may hold.
#include <cstddef>
#include <functional>

#include "platform/com/HResult.h"

namespace platform::storage::detail {

// Runs `call` on a new thread with `stackBytes` of stack and waits for it.
// S_OK once it has run; STG_E_INSUFFICIENTMEMORY when no such thread can be
// made (the call has not run).
HRESULT RunWithStack(std::size_t stackBytes, const std::function<void()>& call);

} // namespace platform::storage::detail
