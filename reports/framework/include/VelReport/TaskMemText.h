#pragma once
// Text handed between modules in task-allocator memory: a zero-ended UTF-8
// string that the receiver frees with CoTaskMemFree. The pointer type frees it
// unless the holder passes it on with release().
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"

#include <memory>
#include <string_view>

namespace VelReport {

struct TaskMemFree {
    void operator()(void* block) const { CoTaskMemFree(block); }
};
using TaskMemText = std::unique_ptr<char, TaskMemFree>;

// A task-memory copy of `utf8`; an empty text is a one-byte empty string,
// never null. Out of memory throws ComError E_OUTOFMEMORY.
TaskMemText MakeTaskMemText(std::string_view utf8);
// The same of a text a store handed out (a null text is empty).
TaskMemText MakeTaskMemTextOf(const platform::com::Bstr& text);

} // namespace VelReport
