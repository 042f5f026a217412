#pragma once
// Collecting a meter's reply: what arrives is taken as soon as it is there,
// until the reply holds what is awaited or the protocol's time for it is over.
// The meter's pace alone sets how long this takes; nothing sleeps a fixed
// slice before looking at the line.

#include <cstdint>
#include <functional>
#include <string>

#include "drivers/serial/ComportObj.h"

namespace beacon::serialdrv {

// True as soon as input waits, false when none came within limitMs
// milliseconds on the port's clock.
bool AwaitInput(ComportObj& port, uint32_t limitMs);

// Appends every byte that arrives to reply until done(reply) holds (true)
// or more than limitMs milliseconds passed on the port's clock (false).
bool AwaitReply(ComportObj& port, std::string& reply, uint32_t limitMs,
                const std::function<bool(const std::string&)>& done);

} // namespace beacon::serialdrv
