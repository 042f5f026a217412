#pragma once
// A serial port with the semantics of a Win32 communications handle, as the
// meter drivers use it: open "COMn" exclusively, line settings, time-outs,
// modem lines, queues, purge, break and the line-error word.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/serial/Link.h"
#include "platform/serial/SerialTypes.h"

namespace platform::serial {

class Port {
public:
    // Wraps an already open back end (in-memory pair, pseudo-terminal).
    explicit Port(std::unique_ptr<Link> link);
    ~Port();
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // Opens "COMn" (any case) for exclusive use: the device path comes from
    // devicePathOf. Null on failure with lastError() set (2 not found, 5 in use
    // or denied, 123 not a COM name).
    static std::unique_ptr<Port> open(const std::string& name, uint32_t* lastError = nullptr);
    // Opens a device path directly (termios device or pseudo-terminal), or an
    // in-memory endpoint this process published ("memory:<name>", MemoryPorts.h).
    static std::unique_ptr<Port> openDevice(const std::string& path, uint32_t* lastError = nullptr);

    bool getSettings(LineSettings& settings) const;
    bool setSettings(const LineSettings& settings);
    Timeouts getTimeouts() const { return timeouts_; }
    bool setTimeouts(const Timeouts& timeouts);

    // ReadFile: waits as the time-outs say and returns the number of bytes read.
    size_t read(uint8_t* buffer, size_t size);
    // Reads exactly size bytes within timeoutMs per byte; true only when all arrived.
    // The time-outs in force are restored afterwards.
    bool readExactly(uint8_t* buffer, size_t size, uint32_t timeoutMs);
    // Waits until input is queued or timeoutMs passed on the port's clock
    // (negative: no limit); true when input is queued.
    bool waitInput(int64_t timeoutMs) { return link_->waitReadable(timeoutMs); }
    // WriteFile: returns the number of bytes sent. With RTS control Toggle,
    // RTS goes up for the write and down once the output has drained.
    size_t write(const uint8_t* data, size_t size);
    // Sends byte by byte with pauseMs before each one; true when all went out.
    bool writePaced(const uint8_t* data, size_t size, uint32_t pauseMs);

    // Explicit line control (EscapeCommFunction).
    bool setDtr(bool on);
    bool setRts(bool on);
    bool dtr() const { return dtr_; }
    bool rts() const { return rts_; }
    uint32_t modemStatus();
    bool cts() { return (modemStatus() & MS_CTS_ON) != 0; }
    bool dsr() { return (modemStatus() & MS_DSR_ON) != 0; }
    bool ring() { return (modemStatus() & MS_RING_ON) != 0; }
    bool dcd() { return (modemStatus() & MS_RLSD_ON) != 0; }

    QueueCounts queues();
    bool purge(uint32_t flags);
    bool setBreak(bool on);
    // ClearCommError: the CE_* bits gathered since the last call, then cleared.
    uint32_t clearErrors();

    int64_t nowMs() { return link_->nowMs(); }
    void sleepMs(uint32_t ms) { link_->sleepMs(ms); }
    uint32_t lastError() const { return lastError_; }

private:
    std::unique_ptr<Link> link_;
    LineSettings settings_;
    Timeouts timeouts_;
    bool dtr_ = true;
    bool rts_ = true;
    uint32_t errors_ = 0;
    uint32_t lastError_ = 0;
};

// The device path of COMn: the environment variable BEACON_COM<n> when set,
// else the value "COM<n>" under the machine key "Software\Corvane\Beacon\Serial
// Ports", else /dev/ttyS<n-1>. Empty for n below 1.
std::string devicePathOf(int comNumber);
// The number n of a name "COMn" (case ignored, n from 1); 0 when it is none.
int comNumberOf(const std::string& name);

} // namespace platform::serial
