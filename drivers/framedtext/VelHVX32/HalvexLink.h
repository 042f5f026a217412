#pragma once
// The Halvex meter's line: the port at 9600 8N1, the ENQ wake-up, commands
// with their acknowledgements and CRC-checked blocks in acknowledged 16-byte
// chunks. Every failure is recorded in the driver's last error.

#include <cstdint>
#include <memory>
#include <vector>

#include "drivers/api/JxDriverApi.h"
#include "drivers/framedtext/LastError.h"
#include "drivers/common/Timing.h"
#include "platform/serial/Port.h"

namespace beacon::halvex {

class HalvexLink {
public:
    HalvexLink(beacon::framedtext::LastError& error, beacon::drivers::Timing timing = {});
    ~HalvexLink();

    // Opens "COM<port>" and sets the line; false (nothing recorded) when it cannot.
    bool open(int port);
    void close();
    bool isOpen() const { return port_ != nullptr; }
    void setProgress(JX_HWND window) { progress_ = window; }

    // Sends a command and awaits its acknowledgement (and for CAN commands the
    // DC1 that ends the action): two tries, each after a wake-up.
    bool command(uint8_t prefix, char first, char second);
    // Receives a block whose length, CRC and all fit capacity bytes; payload
    // holds exactly the block's payload.
    bool receive(size_t capacity, std::vector<uint8_t>& payload);
    // Sends a block in acknowledged chunks.
    bool send(const std::vector<uint8_t>& payload);
    // A command answered by a block.
    bool ask(char first, char second, size_t capacity, std::vector<uint8_t>& payload);
    // A command followed by a block the driver sends.
    bool write(char first, char second, const std::vector<uint8_t>& payload);

private:
    bool wake();
    bool awaitByte(uint8_t expected, uint32_t timeoutMs);
    bool sendBytes(const uint8_t* data, size_t size);
    bool readChunk(uint8_t* data, size_t size);
    void step(size_t chunk);
    bool noResponse();

    beacon::framedtext::LastError& error_;
    beacon::drivers::Timing timing_;
    std::unique_ptr<platform::serial::Port> port_;
    JX_HWND progress_ = 0;
};

} // namespace beacon::halvex
