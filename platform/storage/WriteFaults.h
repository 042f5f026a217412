#pragma once
// A seam through which tests make the compound-file builder fail the way a
// full disk, a refused access or a broken medium would, at one named step of
// one element, without needing such a medium. While a fault is set, the
// builder asks it before each step; a failing answer fails that step with the
// answered code and changes nothing. Process-wide, like platform/sys's file
// faults: the modules of a process share it.
#include <functional>
#include <string>

#include "platform/com/HResult.h"

namespace platform::storage {

enum class WriteStep {
    CreateFile,    // element: the target path
    CreateStorage, // element: the new storage's path below the root ("1")
    CreateStream,  // element: the new stream's path ("1/Logbook")
    Write,         // element: the stream's path
    Release,       // closing a child storage or a stream: its path
    CloseFile,     // completing the file; a failure drops the new file and
                   // leaves the target as it was. element: the target path
};

// S_OK lets the step run; any failure code is what the step answers.
using WriteFault = std::function<HRESULT(WriteStep step, const std::string& element)>;

// Sets the fault for the whole process; an empty one restores normal work.
void SetWriteFault(WriteFault fault);

// The answer of the fault in place for one step (S_OK without a fault).
HRESULT InjectedWriteFault(WriteStep step, const std::string& element);

// Sets a fault for a scope and puts the previous one back afterwards.
class ScopedWriteFault {
public:
    explicit ScopedWriteFault(WriteFault fault);
    ~ScopedWriteFault();
    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;

private:
    WriteFault previous_;
};

} // namespace platform::storage
