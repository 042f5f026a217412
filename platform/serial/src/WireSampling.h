#pragma once
// What a UART receives from a serial waveform: the sender's bytes framed at
// its settings (start bit, data bits LSB first, parity, stop bits), sampled
// by a receiver at its own settings in the middle of each of its bit times.
// Equal settings give the bytes sent; other speeds give other bytes, and a
// stop bit sampled as 0 is a framing error.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/serial/SerialTypes.h"

namespace platform::serial {

struct WireByte {
    int64_t atUs; // when the receiver has it, from the first start bit
    uint8_t byte;
};

struct WireBytes {
    std::vector<WireByte> bytes;
    bool framingError = false;
    int64_t lengthUs = 0; // the sender's time on the wire
};

// One byte's frame time at these settings, in microseconds.
double FrameUs(const LineSettings& settings);

WireBytes SampleWire(const LineSettings& sender, const LineSettings& receiver, const uint8_t* data, size_t size);

} // namespace platform::serial
