#pragma once
// One command line of the command-line meter family: sent character by
// character against the meter's echo, acknowledged, optionally answered with
// data frames, and with the meter's status fetched after a refusal.

#include <cstdint>
#include <string>

#include "drivers/serial/ComportObj.h"
#include "drivers/serial/DriverExceptions.h"

namespace beacon::meridel {

class ZephComsException : public serialdrv::NumberedException {
    using NumberedException::NumberedException;
};
class ZephMtrException : public ZephComsException {
    using ZephComsException::ZephComsException;
};

class CommandObj {
public:
    explicit CommandObj(serialdrv::ComportObj& port, std::string command = {}, double timeOutSeconds = 1.0,
                        bool expectsData = false);
    virtual ~CommandObj() = default;

    // The command, its echo, CR, and the meter's ACK (NAK: FetchStatus).
    void Send();
    // Send, a wait of up to TimeOut for the answer, the frames when data is
    // expected, and the final ACK.
    void Execute();
    // Every frame up to the one ending with EOT, joined into ReplyText. A
    // meter that never ends is cut off after kMaxFrames frames.
    void ReadFrames();
    std::string ReadFrame();
    // Fetches the meter's status and raises 507 with its text.
    void FetchStatus();
    virtual std::string StatusText(int status) const;

    static constexpr int kMaxFrames = 256;

    serialdrv::ComportObj& Port;
    bool MoreFrames = false;
    std::string CommandText;
    std::string ReplyText;
    double TimeOut = 1.0;
    int16_t Status = 0;
    bool ExpectsData = false;

private:
    void ExpectAck(uint8_t byte);
};

// The commands of that family that the Meridel driver needs: the reset it
// sends when a Meridel wake-up comes back echoed.
class ZephMeter {
public:
    explicit ZephMeter(serialdrv::ComportObj& port) : port_(port) {}
    virtual ~ZephMeter() = default;
    virtual void Reset();

private:
    serialdrv::ComportObj& port_;
};

} // namespace beacon::meridel
