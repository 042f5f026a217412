/*
 * Talks to the meter one command at a time over a serial port and turns missing or wrong answers
 * into exceptions. A command goes out character by character, then a CR asks for the answer, which
 * is collected until a condition holds or time runs out. A NAK to the CR, or to a sent ACK or NAK,
 * leads to a read of the status register, which can raise the meter's error. The methods that send
 * and execute repeat the whole exchange when it throws, so a command may reach the meter more than
 * once.
 */
#include "drivers/serial/VelTSR32/ComPort.h"

#include "drivers/serial/AwaitReply.h"
#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/VelTSR32/TsrFrames.h"

namespace beacon::tessera {

using serialdrv::ETesseraComsException;
using serialdrv::ETesseraMtrException;

namespace {

std::string Bytes(std::initializer_list<uint8_t> list)
{
    return std::string(list.begin(), list.end());
}

bool FirstIn(const std::string& reply, const std::string& set)
{
    return !reply.empty() && set.find(reply[0]) != std::string::npos;
}

} // namespace

ComPort::ComPort() : port_(std::make_unique<serialdrv::ComportObj>()) {}
ComPort::~ComPort() = default;

serialdrv::ComportObj& ComPort::Port()
{
    if (!port_ || !port_->IsOpen())
        throw ETesseraComsException(101, "Comport not Open");
    return *port_;
}

void ComPort::ClearInput()
{
    Port().ReadAvailable();
}

// The reply may already hold its first bytes, as when sendCR(endBytes) waits for the rest. If done
// is not met within kWaits * waitMs, number and text become the exception.
void ComPort::Collect(std::string& reply, uint32_t waitMs, const std::function<bool(const std::string&)>& done,
                      int number, const char* text)
{
    if (!serialdrv::AwaitReply(Port(), reply, kWaits * waitMs, done))
        throw ETesseraMtrException(number, text);
}

// With echo on, each character must come back before the next is sent. Without it the method
// pauses 200 ms per character, so five take about a second, and returns whatever came in.
std::string ComPort::sendCommand(std::string_view command, bool echo)
{
    ClearInput();
    std::string result;
    for (const char c : command) {
        Port().WriteChar(static_cast<uint8_t>(c));
        if (echo) {
            if (!serialdrv::AwaitInput(Port(), 200))
                throw ETesseraMtrException(505, "505 Timeout after send command (must send echo)");
            const std::string got = Port().ReadAvailable();
            if (got.empty() || got[0] != c)
                throw ETesseraMtrException(505, "505 Difference between send and receive byte");
            result += got;
        } else {
            Port().SleepMs(200);
            if (Port().InQueueCount() > 0)
                result += Port().ReadAvailable();
        }
    }
    return result;
}

std::string ComPort::sendCR()
{
    ClearInput();
    Port().WriteChar(CR);
    std::string reply;
    Collect(reply, 200, [](const std::string& r) { return FirstIn(r, Bytes({ACK, NAK})); }, 506,
            "Timeout - Response byte must ACK ok NAK");
    // The status read may throw; if it does not, the reply starting with NAK is returned, so
    // callers must look at reply[0].
    if (reply[0] == static_cast<char>(NAK)) {
        Port().SleepMs(400);
        ClearInput();
        ReadStatusRegister();
    }
    return reply;
}

std::string ComPort::sendCR(std::string_view endBytes)
{
    std::string reply = sendCR();
    if (reply[0] != static_cast<char>(ACK) || ReplyComplete(reply, endBytes))
        return reply;
    Collect(reply, 500, [&](const std::string& r) { return ReplyComplete(r, endBytes); }, 506,
            "Response from meter not ok");
    return reply;
}

std::string ComPort::sendCommandAndExecute(std::string_view command, std::string_view endBytes, bool echo)
{
    for (int attempt = 1;; ++attempt) {
        try {
            sendCommand(command, echo);
            return sendCR(endBytes);
        } catch (const serialdrv::Exception&) {
            // Ends the loop by rethrowing the last error unchanged; otherwise the whole command is
            // sent again, not just its CR.
            if (attempt == kAttempts || !HasPort())
                throw;
        }
    }
}

std::string ComPort::sendCommandAndExecute(std::string_view command)
{
    return sendCommandAndExecute(command, Bytes({ACK}), true);
}

std::string ComPort::sendCommandAndExecuteMultipleData(std::string_view command)
{
    for (int attempt = 1;; ++attempt) {
        try {
            sendCommand(command, true);
            // Returns with what came by the first ACK or NAK and does not wait for any end bytes.
            return sendCR();
        } catch (const serialdrv::Exception&) {
            if (attempt == kAttempts || !HasPort())
                throw;
        }
    }
}

std::string ComPort::sendCommandString(std::string_view text, std::string_view expectedFirst)
{
    // The text goes out in one write without an echo check. Input is not cleared first, so bytes
    // already waiting count towards the reply.
    Port().WriteString(std::string(text));
    std::string reply;
    const std::string expected(expectedFirst);
    Collect(reply, 200, [&](const std::string& r) { return FirstIn(r, expected); }, 501,
            "Command Transmission Error");
    return reply;
}

std::string ComPort::sendACK_or_NAK(uint8_t byte)
{
    ClearInput();
    Port().WriteChar(byte);
    std::string reply;
    Collect(reply, 200, [](const std::string& r) { return FirstIn(r, Bytes({ACK, NAK, STX})); }, 506,
            "Timeout - After ACK or NAK Response byte must ACK, NAK or STX");
    if (reply[0] == static_cast<char>(NAK)) {
        Port().SleepMs(400);
        ClearInput();
        ReadStatusRegister();
    } else if (reply[0] == static_cast<char>(STX)) {
        // An answer that opens with STX is complete only at ETX or EOT, while a plain ACK is
        // returned at once.
        const std::string ends = Bytes({ETX, EOT});
        if (!ReplyComplete(reply, ends, 0))
            Collect(reply, 200, [&](const std::string& r) { return ReplyComplete(r, ends, 0); }, 506,
                    "Timeout after read data(must by ACK or STX or ETX)");
    }
    return reply;
}

std::string ComPort::sendACK()
{
    return sendACK_or_NAK(ACK);
}

void ComPort::ReadStatusRegister()
{
    if (sendCommand(Bytes({VT}), true) != Bytes({VT}))
        throw ETesseraMtrException(503, "Cannot get status info from meter");
    // The CR is written here and not through sendCR, which calls this method on NAK and would
    // recurse for as long as the meter refused.
    ClearInput();
    Port().WriteChar(CR);
    std::string reply;
    Collect(reply, 200, [](const std::string& r) { return FirstIn(r, Bytes({ACK, NAK})); }, 506,
            "Timeout - Response byte must ACK, NAK");
    if (reply[0] != static_cast<char>(ACK))
        throw ETesseraMtrException(503, "Cannot get status info from meter");
    // The meter closes a status frame with ACK, as it does every reply that
    // carries data; the reply is taken up to that ACK, which would otherwise
    // reach the next command in place of its echo.
    const auto complete = [](const std::string& r) {
        // The search starts at 1 to skip the leading ACK. Once an STX is seen, ETX no longer ends
        // the reply.
        const bool frame = r.find(static_cast<char>(STX), 1) != std::string::npos;
        return ReplyComplete(r, frame ? Bytes({ACK}) : Bytes({ACK, ETX, EOT}));
    };
    if (!complete(reply))
        Collect(reply, 500, complete, 506, "Timeout after read data(must by ACK or STX or ETX)");
    blocks_.StatusCapture = true;
    blocks_.FillData(reply);
    // Setting StatusEvaluation to false skips the error for one status read, after which it is
    // restored. A throw earlier in this method leaves it false for the next read.
    if (StatusEvaluation)
        RaiseStatus(blocks_.StatusWord());
    else
        StatusEvaluation = true;
}

} // namespace beacon::tessera
