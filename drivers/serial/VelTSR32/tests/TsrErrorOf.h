#pragma once
// The class and number of the error record that a call's exception gives
// ({0, 0} when it raises none).

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "drivers/serial/TErrorObj.h"

namespace beacon::tessera::testing {

using ErrorPair = std::pair<int16_t, int16_t>;

inline ErrorPair ErrorOf(const std::function<void()>& call)
{
    serialdrv::TErrorObj error;
    try {
        call();
    } catch (const std::exception& e) {
        error.SetFromException(e);
    }
    return {error.ClassId, error.Number};
}

} // namespace beacon::tessera::testing
