#pragma once
// A registration pass (registering or unregistering a script, a class, a
// library) as one registry batch: its changes are written together when it
// ends, one write per hive instead of one per key. A pass inside another
// writes nothing itself; the outermost one writes. A write that fails fails
// the pass with the registry's error (nothing of the batch is written then).
#include "platform/com/HResult.h"
#include "platform/registry/RegBatch.h"

namespace platform::com {

template <class Pass>
HRESULT RunRegistryPass(Pass&& pass)
{
    registry::RegBatch batch;
    HRESULT hr = pass();
    LONG written = batch.End();
    return FAILED(hr) || written == ERROR_SUCCESS ? hr : HRESULT_FROM_WIN32(static_cast<DWORD>(written));
}

} // namespace platform::com
