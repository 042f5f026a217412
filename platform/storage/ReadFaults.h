#pragma once
// A seam through which tests make the compound-file reader fail to open an
// element the way a damaged, locked or unreadable file would, without
// needing such a file. While a fault is set, the reader asks it before
// opening each child storage or stream; a failing answer is what the open
// returns. Process-wide, like the write faults.
#include <functional>
#include <string>

#include "platform/com/HResult.h"
#include "platform/storage/StorageTypes.h"

namespace platform::storage {

// S_OK lets the open run; any failure code is what the open answers.
using OpenFault = std::function<HRESULT(ElementKind kind, const std::string& name)>;

// Sets a fault for a scope and puts the previous one back afterwards.
class ScopedOpenFault {
public:
    explicit ScopedOpenFault(OpenFault fault);
    ~ScopedOpenFault();
    ScopedOpenFault(const ScopedOpenFault&) = delete;
    ScopedOpenFault& operator=(const ScopedOpenFault&) = delete;

private:
    OpenFault previous_;
};

// The answer of the fault in place (S_OK without a fault).
HRESULT InjectedOpenFault(ElementKind kind, const std::string& name);

} // namespace platform::storage
