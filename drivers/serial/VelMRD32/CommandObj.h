#pragma once
// One command line of the command-line meter family: sent character by
// character against the meter's echo, acknowledged, optionally answered with
// data frames, and with the meter's status fetched after a refusal.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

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

// The commands of that family. The Meridel driver sends only the reset,
// when a Meridel wake-up comes back echoed; the others belong to the family.
// Each is one CommandObj on the meter's port; hexadecimal numbers in command
// texts are upper case without leading zeros.
class ZephMeter {
public:
    explicit ZephMeter(serialdrv::ComportObj& port) : port_(port) {}
    virtual ~ZephMeter() = default;

    // Bytes 2..4 of the meter's memory; byte 5 must be 'M', else 601.
    virtual uint32_t ReadSerialNumber();
    // The seven digits of n into addresses 533..539; above 9999999 is 602.
    virtual void ProgramSerialNumber(uint32_t n);
    // The empty command; a refusal as "Unrecognized command" is tried once more.
    virtual void Connect();
    virtual void Reset();
    virtual std::string ReadN3();
    // Sends "N3" and hands back the command for FinishCommand.
    virtual std::unique_ptr<CommandObj> StartN3();
    virtual std::string FinishCommand(std::unique_ptr<CommandObj> command);
    // Two values of "N2,n" (n 1..4); n 0 resets the meter and gives 0, 0.
    virtual std::pair<uint16_t, uint16_t> ReadN2(int n);
    uint8_t ReadMemory(uint32_t address);
    void WriteMemory(uint32_t address, uint32_t value);

private:
    serialdrv::ComportObj& port_;
};

} // namespace beacon::meridel
