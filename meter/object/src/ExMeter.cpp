/*
 * Defines ExMeter's destructor and the helper that throws it by value.
 */
#include "ExMeter.h"

namespace velmeter {

ExMeter::~ExMeter() = default;

void ThrowMeterError(HRESULT code, std::string message) { throw ExMeter(code, std::move(message)); }

} // namespace velmeter
