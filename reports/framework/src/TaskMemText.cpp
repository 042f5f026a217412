/*
 * Copies UTF-8 text into a null-terminated buffer from the COM task allocator, which the returned
 * TaskMemText holds.
 */
#include "VelReport/TaskMemText.h"

#include "platform/com/ComError.h"

#include <cstring>

namespace VelReport {

TaskMemText MakeTaskMemText(std::string_view utf8)
{
    TaskMemText text(static_cast<char*>(CoTaskMemAlloc(utf8.size() + 1)));
    if (!text) platform::com::ThrowComError(E_OUTOFMEMORY);
    // An empty view may carry a null data pointer, which memcpy must not be given.
    if (!utf8.empty()) std::memcpy(text.get(), utf8.data(), utf8.size());
    text.get()[utf8.size()] = '\0';
    return text;
}

TaskMemText MakeTaskMemTextOf(const platform::com::Bstr& text) { return MakeTaskMemText(text.ToUtf8()); }

} // namespace VelReport
