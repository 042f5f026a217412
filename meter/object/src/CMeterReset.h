#pragma once
// Clearing the meter's memory.
#include "platform/com/HResult.h"

namespace velmeter {

class CMeterReset {
public:
    // S_MTR_NOT_SUPPORTED, unlogged, for a meter whose driver cannot clear it.
    HRESULT ClearMemory();
};

} // namespace velmeter
