#include "drivers/serial/VelMRD32/CommandObj.h"

#include "drivers/serial/Stopwatch.h"

namespace beacon::meridel {
namespace {

constexpr uint8_t STX = 0x02, ETX = 0x03, EOT = 0x04, ACK = 0x06, CR = 0x0D, NAK = 0x15, CAN = 0x18;

// A status fetch started while another runs does nothing.
bool fetchingStatus = false;

[[noreturn]] void incorrectCharacter() { throw ZephComsException(504, "Incorrect character from meter"); }

} // namespace

CommandObj::CommandObj(serialdrv::ComportObj& port, std::string command, double timeOutSeconds, bool expectsData)
    : Port(port), CommandText(std::move(command)), TimeOut(timeOutSeconds), ExpectsData(expectsData)
{}

void CommandObj::ExpectAck(uint8_t byte)
{
    if (byte == ACK) return;
    if (byte == NAK) {
        FetchStatus();
        return;
    }
    incorrectCharacter();
}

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
    if (ExpectsData) ReadFrames();
    ExpectAck(Port.ReadChar());
}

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
        uint8_t check = 0x6E;
        for (const char c : data) check ^= static_cast<uint8_t>(c);
        if (Port.ReadChar() != check) throw ZephComsException(505, "Invalid CRC of Data from meter");
        const uint8_t last = Port.ReadChar();
        if (last == EOT) {
            MoreFrames = false;
        } else if (last == ETX) {
            MoreFrames = true;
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
    if (fetchingStatus) return;
    struct Guard {
        Guard() { fetchingStatus = true; }
        ~Guard() { fetchingStatus = false; }
    } guard;
    CommandObj status(Port, std::string(1, '\x0B'), 1.0, true);
    status.Send();
    const std::string data = status.ReadFrame();
    if (Port.ReadChar() != ACK) throw ZephComsException(505, "Cannot get status info from meter");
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

} // namespace beacon::meridel
