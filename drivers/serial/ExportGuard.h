#pragma once
// What every export of a driver of this framework does around its body: it
// clears the error record, and any exception becomes the record and the
// result 1. And the copy of a text into a caller's buffer of known size.

#include <algorithm>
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
