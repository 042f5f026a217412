#pragma once
// A pseudo-terminal pair for simulated devices: the controlling side stays
// with the simulator, the device path is what a Port opens.

#include <cstdint>
#include <string>

namespace platform::serial {

class PseudoTerminal {
public:
    // Creates the pair in raw mode; throws std::system_error on failure.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& devicePath() const { return path_; }
    int controllerFd() const { return fd_; }

    // Reads what is queued, waiting up to timeoutMs for the first byte.
    size_t read(uint8_t* buffer, size_t size, int timeoutMs);
    // Writes all bytes (blocking as needed); false when the line is gone.
    bool write(const uint8_t* data, size_t size);

private:
    int fd_ = -1;
    int keepOpen_ = -1; // a device-side handle so the controller never sees a hang-up
    std::string path_;
};

} // namespace platform::serial
