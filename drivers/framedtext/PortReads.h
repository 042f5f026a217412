#pragma once
// Reads from a serial port with one limit for the whole read.

#include <cstddef>
#include <cstdint>

#include "platform/serial/Port.h"

namespace beacon::framedtext {

// Reads exactly count bytes within timeoutMs in all (the gap between two bytes
// may take all of it); the port's time-outs are restored and its line errors
// cleared afterwards. True only when every byte arrived.
bool readWithin(platform::serial::Port& port, uint8_t* buffer, size_t count, uint32_t timeoutMs);

} // namespace beacon::framedtext
