#pragma once
// The back end under a Port: one open line. A Port adds the Win32 read and
// write semantics (time-outs, pacing, error word) on top of these primitives.

#include <cstddef>
#include <cstdint>

#include "platform/serial/SerialTypes.h"

namespace platform::serial {

class Link {
public:
    virtual ~Link() = default;

    // Applies speed, framing and the DTR/RTS modes; false leaves the old settings.
    virtual bool apply(const LineSettings& settings) = 0;
    // Copies up to size queued bytes without waiting; returns how many.
    virtual size_t readAvailable(uint8_t* buffer, size_t size) = 0;
    // Waits until at least one byte is queued or timeoutMs passed (negative: no limit).
    virtual bool waitReadable(int64_t timeoutMs) = 0;
    // Queues bytes for sending; returns how many were accepted.
    virtual size_t write(const uint8_t* data, size_t size) = 0;
    // Waits until every byte written has left the line (RTS toggling drops
    // RTS only then); a back end without an output queue returns at once.
    virtual void drain() {}

    virtual void setModemLines(bool dtr, bool rts) = 0;
    // MS_* bits of the lines the other side drives.
    virtual uint32_t modemStatus() = 0;
    virtual QueueCounts queues() = 0;
    virtual void purge(bool input, bool output) = 0;
    virtual bool setBreak(bool on) = 0;
    // CE_* bits seen since the last call.
    virtual uint32_t takeLineErrors() = 0;

    // The clock the link's time-outs run on (a virtual one for the in-memory pair).
    virtual int64_t nowMs() = 0;
    virtual void sleepMs(uint32_t ms) = 0;
};

} // namespace platform::serial
