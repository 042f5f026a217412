#pragma once
// What every JX_ export of a driver of this framework does around its body:
// clear the error record, and turn any exception into it and the result 1.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "drivers/serial/TErrorObj.h"

namespace beacon::serialdrv {

template <typename Body>
int32_t Guarded(TErrorObj& error, Body&& body)
{
    error.Clear();
    try {
        return body();
    } catch (...) {
        error.SetFromCurrentException();
        return 1;
    }
}

// Copies text into a caller's buffer of size bytes, cut to fit its zero.
inline void CopyText(char* buffer, size_t size, const std::string& text)
{
    if (!buffer || size == 0)
        return;
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

} // namespace beacon::serialdrv
