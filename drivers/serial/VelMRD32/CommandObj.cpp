/*
 * Sends text commands to a meter over a serial port and gathers the framed replies. Send checks
 * the meter's echo before CR, Execute then waits, reads the frames into ReplyText and takes the
 * closing ACK, and a NAK turns into a status fetch that ends in exception 507. ZephMeter builds
 * each command text, runs it through a CommandObj on its port and parses the reply. StartN3 and
 * FinishCommand split that run in two, with the sending first.
 */
#include "drivers/serial/VelMRD32/CommandObj.h"

#include <cstdio>

#include "drivers/serial/Stopwatch.h"
#include "drivers/serial/TextFns.h"

namespace beacon::meridel {
namespace {

constexpr uint8_t STX = 0x02, ETX = 0x03, EOT = 0x04, ACK = 0x06, CR = 0x0D, NAK = 0x15, CAN = 0x18;

// A status fetch started while another runs does nothing.
bool fetchingStatus = false;

// Eight digits and the terminator fill the nine characters for the largest value; 533 becomes 215.
std::string hex(uint32_t value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

[[noreturn]] void incorrectCharacter() { throw ZephComsException(504, "Incorrect character from meter"); }

} // namespace

CommandObj::CommandObj(serialdrv::ComportObj& port, std::string command, double timeOutSeconds, bool expectsData)
    : Port(port), CommandText(std::move(command)), TimeOut(timeOutSeconds), ExpectsData(expectsData)
{}

// FetchStatus ends by throwing, so the return after it is reached only when a status fetch is
// already under way.
void CommandObj::ExpectAck(uint8_t byte)
{
    if (byte == ACK) return;
    if (byte == NAK) {
        FetchStatus();
        return;
    }
    incorrectCharacter();
}

// CR follows only a correct echo, so a garbled command is not closed and raises 501 instead.
void CommandObj::Send()
{
    Port.PurgeHook();
    Port.WriteString(CommandText);
    if (Port.ReadString(CommandText.size()) != CommandText) {
        throw ZephComsException(501, "Command Transmission Error");
    }
    Port.WriteChar(CR);
    ExpectAck(Port.ReadChar());
}

void CommandObj::Execute()
{
    Send();
    serialdrv::Stopwatch watch([this] { return Port.NowMs(); });
    watch.Start();
    while (!Port.DataAvailableHook() && watch.Elapsed() <= TimeOut) Port.WaitForData(10);
    // A wait that runs out raises nothing here; the next read from the port meets the silence.
    if (ExpectsData) ReadFrames();
    ExpectAck(Port.ReadChar());
}

// ReadFrame sets MoreFrames each time, and frames counts those already read, so the loop throws
// once 256 have come without an EOT.
void CommandObj::ReadFrames()
{
    ReplyText = ReadFrame();
    for (int frames = 1; MoreFrames; ++frames) {
        if (frames >= kMaxFrames) throw ZephComsException(504, "Incorrect character from meter");
        ReplyText += ReadFrame();
    }
}

std::string CommandObj::ReadFrame()
{
    try {
        if (Port.ReadChar() != STX) incorrectCharacter();
        const uint8_t length = Port.ReadChar();
        std::string data = Port.ReadString(length);
        // The check byte is an XOR started at 0x6E: for the data 12 it goes 0x6E, 0x5F, 0x6D.
        uint8_t check = 0x6E;
        for (const char c : data) check ^= static_cast<uint8_t>(c);
        if (Port.ReadChar() != check) throw ZephComsException(505, "Invalid CRC of Data from meter");
        const uint8_t last = Port.ReadChar();
        if (last == EOT) {
            MoreFrames = false;
        } else if (last == ETX) {
            MoreFrames = true;
            // This ACK asks for the next frame, so it goes out only after the check byte matched.
            Port.WriteChar(ACK);
        } else {
            incorrectCharacter();
        }
        return data;
    } catch (...) {
        try {
            Port.WriteChar(CAN);
        } catch (...) {
            // The first failure is the one the caller hears of.
        }
        throw;
    }
}

void CommandObj::FetchStatus()
{
    // The status command goes through Send too, and a NAK to it would come back here without end
    // but for this flag.
    if (fetchingStatus) return;
    struct Guard {
        Guard() { fetchingStatus = true; }
        ~Guard() { fetchingStatus = false; }
    } guard;
    CommandObj status(Port, std::string(1, '\x0B'), 1.0, true);
    status.Send();
    const std::string data = status.ReadFrame();
    if (Port.ReadChar() != ACK) throw ZephComsException(505, "Cannot get status info from meter");
    // High byte first: 00 FE gives 254. A byte the frame lacks counts as 0.
    const int hi = data.size() > 0 ? static_cast<uint8_t>(data[0]) : 0;
    const int lo = data.size() > 1 ? static_cast<uint8_t>(data[1]) : 0;
    Status = static_cast<int16_t>(hi * 256 + lo);
    throw ZephComsException(507, StatusText(Status));
}

std::string CommandObj::StatusText(int status) const
{
    switch (status) {
    case 0: return "";
    case 251: return "Communications time-out occurred";
    case 252: return "Feature not implemented";
    case 253: return "Aborted Command";
    case 254: return "Unrecognized command";
    case 255: return "Inital instrument communication";
    default: return "Undefined status value";
    }
}

void ZephMeter::Reset()
{
    CommandObj reset(port_, std::string(1, '\x1D'), 1.0, false);
    reset.Execute();
}

uint8_t ZephMeter::ReadMemory(uint32_t address)
{
    CommandObj read(port_, "M3," + hex(address) + ",1", 1.0, true);
    read.Execute();
    return static_cast<uint8_t>(serialdrv::HexToWord(read.ReplyText) & 0xFF);
}

void ZephMeter::WriteMemory(uint32_t address, uint32_t value)
{
    // Address 533 with value 48 is sent as W2,215,30.
    CommandObj write(port_, "W2," + hex(address) + "," + hex(value), 5.0, false);
    write.Execute();
}

uint32_t ZephMeter::ReadSerialNumber()
{
    const uint32_t b2 = ReadMemory(2), b3 = ReadMemory(3), b4 = ReadMemory(4);
    if (ReadMemory(5) != 'M') throw ZephMtrException(601, "Serial number not programmed");
    return b2 * 65536 + b3 * 256 + b4;
}

void ZephMeter::ProgramSerialNumber(uint32_t n)
{
    if (n > 9999999) throw ZephMtrException(602, "Cannot program serial number > 9999999");
    const std::string digits = serialdrv::IntToStrZero(n, 7);
    for (size_t i = 0; i < digits.size(); ++i)
        WriteMemory(533 + static_cast<uint32_t>(i), static_cast<uint8_t>(digits[i]));
}

void ZephMeter::Connect()
{
    try {
        port_.PurgeHook();
    } catch (const std::exception&) {
        // The second purge is the one that counts.
    }
    port_.PurgeHook();
    for (int tries = 0; tries < 2; ++tries) {
        CommandObj connect(port_, "", 1.0, false);
        try {
            connect.Execute();
            return;
        } catch (const ZephComsException&) {
            // A meter that only woke up answers the first line as unrecognized.
            if (connect.Status != 254) return;
        }
    }
}

std::string ZephMeter::ReadN3()
{
    CommandObj n3(port_, "N3,0", 2.0, true);
    n3.Execute();
    return n3.ReplyText;
}

// The returned command keeps a reference to the meter's port, so it must be finished before the
// port goes away.
std::unique_ptr<CommandObj> ZephMeter::StartN3()
{
    auto n3 = std::make_unique<CommandObj>(port_, "N3", 10.0, true);
    n3->Send();
    return n3;
}

std::string ZephMeter::FinishCommand(std::unique_ptr<CommandObj> command)
{
    command->ReadFrames();
    return command->ReplyText;
}

std::pair<uint16_t, uint16_t> ZephMeter::ReadN2(int n)
{
    if (n == 0) {
        Reset();
        return {0, 0};
    }
    if (n < 1 || n > 4) throw serialdrv::ERangeError(serialdrv::kRangeErrorText);
    CommandObj n2(port_, "N2," + std::to_string(n), 1.0, true);
    n2.Execute();
    const std::string& r = n2.ReplyText;
    // The values sit at characters 0 to 3 and 5 to 8: 0012,00FF gives 18 and 255.
    return {serialdrv::HexToWord(r.substr(0, 4)), serialdrv::HexToWord(r.size() > 5 ? r.substr(5, 4) : std::string())};
}

} // namespace beacon::meridel
