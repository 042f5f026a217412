#pragma once
// Back end over a terminal file descriptor: a real serial device (termios) or
// the device side of a pseudo-terminal. Pseudo-terminals reject the modem-line
// calls; the link then keeps DTR and RTS in software and reports the inputs as
// a null-modem cable would (CTS follows RTS, DSR and DCD follow DTR).

#include <memory>
#include <string>

#include "platform/serial/Link.h"

namespace platform::serial {

class FdLink final : public Link {
public:
    // Opens path for reading and writing, non-blocking, without becoming its
    // controlling terminal, and locks it exclusively. Null on failure with the
    // Windows error code in lastError.
    static std::unique_ptr<FdLink> open(const std::string& path, uint32_t& lastError);
    ~FdLink() override;

    bool apply(const LineSettings& settings) override;
    size_t readAvailable(uint8_t* buffer, size_t size) override;
    bool waitReadable(int64_t timeoutMs) override;
    size_t write(const uint8_t* data, size_t size) override;
    void drain() override;
    void setModemLines(bool dtr, bool rts) override;
    uint32_t modemStatus() override;
    QueueCounts queues() override;
    void purge(bool input, bool output) override;
    bool setBreak(bool on) override;
    uint32_t takeLineErrors() override;
    int64_t nowMs() override;
    void sleepMs(uint32_t ms) override;

    bool softwareModemLines() const { return softwareLines_; }

private:
    explicit FdLink(int fd);
    int fd_;
    bool softwareLines_ = false;
    bool dtr_ = false;
    bool rts_ = false;
    bool haveCounts_ = false;
    uint32_t frame_ = 0, parity_ = 0, overrun_ = 0, brk_ = 0, bufOverrun_ = 0;
};

} // namespace platform::serial
