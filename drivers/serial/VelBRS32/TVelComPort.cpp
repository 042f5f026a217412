/*
 * Runs the dialogue with the meter over the serial port. A command goes out through
 * sendCommandAndExecute, is checked by its echo and closed by sendCR; LoadReply then unpacks the
 * reply frame into lines_, which GetLine reads. withRecovery wraps the sending with further
 * attempts and a clearing of the status between them. The port is set and opened first, then the
 * meter is woken and identified; GetRecords must come before GetRawData, because RecordCount
 * bounds the download. CloseComport destroys the port object, so nothing that touches the port may
 * be called after it.
 */
#include "drivers/serial/VelBRS32/TVelComPort.h"

#include "drivers/serial/AwaitReply.h"
#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/TextFns.h"

namespace beacon::brisa {
namespace {

using namespace bytes;
using serialdrv::EBrisaComsException;
using serialdrv::EBrisaMtrException;

constexpr char kNoResponse[] = "Meter will not respond";
constexpr char kNoStatus[] = "Cannot get status info from meter";
constexpr char kReadTimeout[] = "Timeout after read data(must by ACK or STX or ETX)";
// Seed of the XOR over a frame's payload: for "2100" the sum is 0x6E ^ 0x32 ^ 0x31 ^ 0x30 ^ 0x30 =
// 0x6D, sent as the two characters "6D".
constexpr uint8_t kChecksumStart = 0x6E;

// Whether any byte of `set` stands in text at index `from` or later.
bool holds(const std::string& text, const std::string& set, size_t from)
{
    return text.size() > from && text.find_first_of(set, from) != std::string::npos;
}

bool startsWith(const std::string& text, char c) { return !text.empty() && text[0] == c; }

int decimal(const std::string& text)
{
    // Nine digits at most stay below the largest 32-bit int, so stoi cannot overflow; signs and
    // blanks are refused as well.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        throw serialdrv::EConvertError("'" + text + "' is not a valid integer value");
    return std::stoi(text);
}

} // namespace

// The variant is held by reference and must outlive the link. model_ starts at the table's first
// entry so that Model() has something to return before IdentifyMeter has found the real one.
TVelComPort::TVelComPort(const BrisaVariant& variant, std::function<void()> clearError)
    : variant_(variant), clearError_(std::move(clearError)), port_(std::make_unique<serialdrv::ComportObj>()),
      model_(&variant.models[0])
{}

TVelComPort::~TVelComPort() = default;

void TVelComPort::SetPortParameters(int port)
{
    portNumber_ = port;
    port_->SetPortNumber(port);
    portOpen_ = false;
}

bool TVelComPort::OpenComport()
{
    // Each byte is written on its own, a millisecond after the call.
    port_->SetTransmitDelay(1);
    port_->SetupAndOpen(9600, 0, 1, 8);
    portOpen_ = true;
    return true;
}

// The cable is pulsed only if the link was open. Should that throw, the port object is still
// released before the exception goes on, so the port is not left held.
bool TVelComPort::CloseComport()
{
    const bool wasOpen = portOpen_;
    portOpen_ = false;
    try {
        if (wasOpen) {
            ResetCable();
            PowerCable();
        }
    } catch (...) {
        port_.reset();
        throw;
    }
    port_.reset();
    return true;
}

// Both lines drop for 50 ms, then RTS rises 2 ms ahead of DTR; the order and the gaps make up the
// pulse, which ends with both lines high.
void TVelComPort::ResetCable()
{
    port_->SetRTS(false);
    port_->SetDTR(false);
    pause(50);
    port_->SetRTS(true);
    port_->SetDTR(false);
    pause(2);
    port_->SetDTR(true);
    pause(1);
}

void TVelComPort::PowerCable()
{
    port_->SetRTS(true);
    port_->SetDTR(true);
    pause(100);
}

// True takes two answers: ACK or NAK to SOH, then an ACK to TAB at the second byte or later. An
// ACK that comes as the first byte after TAB does not count.
bool TVelComPort::ProbeForeignMeter()
{
    port_->SetDTR(false);
    port_->SetRTS(false);
    const std::string first = sendCommand(std::string(1, SOH), false);
    if (!holds(first, {NAK, ACK}, 0)) return false;
    return holds(sendCommand(std::string(1, TAB), false), {ACK}, 1);
}

// Sends DC4 until it comes back as the first byte. Silence makes sendCommand throw, which is
// caught here and counted as a failed attempt. The cable stays at DTR high and RTS low meanwhile;
// both lines go high once the meter is awake.
bool TVelComPort::WakeUpMeter()
{
    port_->SetDTR(true);
    port_->SetRTS(false);
    pause(50);
    int n = 0;
    bool final = false, awake = false;
    while (!final && !awake) {
        if (n >= kWakeUpAttempts) final = true;
        ++n;
        try {
            awake = startsWith(sendCommand(std::string(1, DC4), true), DC4);
        } catch (const serialdrv::Exception&) {
            if (n >= kWakeUpAttempts) final = true;
        }
    }
    if (final) throw EBrisaComsException(102, kNoResponse);
    PowerCable();
    return true;
}

// Clears the status, asks for configuration item 4 and looks the answer up in the variant's model
// table. An exception in the first round leads to a second one, in the second to error 102; a
// number that is not in the table in either round gives false.
bool TVelComPort::IdentifyMeter()
{
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            if (!startsWith(ClearStatus(), ACK)) throw EBrisaMtrException(503, kNoStatus);
            const std::string reply = sendCommandAndExecute("C 4", std::string(1, ACK));
            if (startsWith(reply, ACK)) LoadReply(reply);
            const std::string number = GetLine(1);
            for (size_t i = 0; i < variant_.modelCount; ++i) {
                if (number == variant_.models[i].number) {
                    model_ = &variant_.models[i];
                    return true;
                }
            }
        } catch (const serialdrv::Exception&) {
            if (attempt == 2) throw EBrisaComsException(102, kNoResponse);
        }
    }
    return false;
}

std::string TVelComPort::sendCommand(const std::string& text, bool echo)
{
    std::string received;
    for (const char c : text) {
        port_->WriteChar(static_cast<uint8_t>(c));
        if (echo) {
            if (!serialdrv::AwaitInput(*port_, timing_.timeout(200))) throw EBrisaMtrException(505, "505 Timeout after send command (must send echo)");
            const std::string got = port_->ReadAvailable();
            // Other bytes around the echo are let through here and returned, so a caller that
            // needs a clean echo compares the whole result with what it sent.
            if (got.find(c) == std::string::npos)
                throw EBrisaMtrException(505, "505 Difference between send and receive byte");
            received += got;
        } else {
            // Without echo there is nothing to wait for, so the full time-out passes after the
            // byte before the queue is looked at.
            port_->SleepMs(timing_.timeout(200));
            if (port_->InQueueCount() != 0) received += port_->ReadAvailable();
        }
    }
    return received;
}

// Up to four sends of the whole command. A failure in sendCR, a status error after NAK included,
// also starts the command again from its first byte.
std::string TVelComPort::sendCommandAndExecute(const std::string& text, const std::string& expected)
{
    for (int attempt = 1;; ++attempt) {
        try {
            if (sendCommand(text, true) == text) return sendCR(expected);
        } catch (const serialdrv::Exception&) {
            if (attempt >= kCommandAttempts) throw;
            continue;
        }
        // Every byte came back, but with others: bounded like a failure.
        if (attempt >= kCommandAttempts) throw EBrisaMtrException(505, "505 Difference between send and receive byte");
    }
}

std::string TVelComPort::sendCR(const std::string& expected)
{
    discardInput();
    port_->WriteChar(CR);
    std::string reply;
    passes(reply, 200, [&] { return holds(reply, {ACK, NAK}, 0); }, "Timeout - Response byte must ACK, NAK or STX");
    // After a NAK the status register decides: ReadStatusRegister throws for a word below 0x2100,
    // otherwise the NAK reply itself is returned and the caller has to look at its first byte.
    if (startsWith(reply, NAK)) {
        pause(400);
        discardInput();
        ReadStatusRegister();
        return reply;
    }
    // Searched from the second byte on, so that the leading ACK is not taken for the ACK that
    // closes the reply.
    if (!expected.empty()) passes(reply, 500, [&] { return holds(reply, expected, 1); }, kReadTimeout);
    return reply;
}

std::string TVelComPort::sendACK_or_NAK(char b)
{
    discardInput();
    port_->WriteChar(static_cast<uint8_t>(b));
    std::string reply;
    passes(reply, 200, [&] { return holds(reply, {ACK, NAK, STX}, 0); },
           "Timeout - After ACK or NAK Response byte must ACK, NAK or STX");
    if (startsWith(reply, NAK)) {
        pause(400);
        // A reply led by STX is the next frame and is read on to its EOT or ETX; one led by ACK is
        // complete as it stands.
        discardInput();
        ReadStatusRegister();
    } else if (startsWith(reply, STX)) {
        passes(reply, 200, [&] { return holds(reply, {EOT, ETX}, 1); }, kReadTimeout);
    }
    return reply;
}

// Sends VT directly and not through sendCommandAndExecute, whose sendCR would come back here on
// another NAK. Its LoadReply replaces whatever lines_ held before.
void TVelComPort::ReadStatusRegister()
{
    if (sendCommand(std::string(1, VT), true) != std::string(1, VT)) throw EBrisaMtrException(503, kNoStatus);
    discardInput();
    port_->WriteChar(CR);
    std::string reply;
    passes(reply, 200, [&] { return holds(reply, {ACK, NAK}, 0); }, "Timeout - Response byte must ACK, NAK");
    if (!startsWith(reply, ACK)) throw EBrisaMtrException(503, kNoStatus);
    // The meter closes the status frame with ACK; the reply is taken up to
    // it, which would otherwise reach the next command in place of its echo.
    passes(reply, 500,
           [&] {
               const size_t end = reply.find_first_of(std::string{EOT, ETX}, 1);
               return end == std::string::npos ? holds(reply, {ACK}, 1) : reply.find(ACK, end + 1) != std::string::npos;
           },
           kReadTimeout);
    LoadReply(reply);
    const uint16_t status = serialdrv::HexToWord(GetLine(1));
    // From 0x2100 on the word is no verdict on the command.
    if (status >= 0x2100) return;
    switch (status & 0xFF) {
    case 0x00: throw EBrisaMtrException(507, "Response from meter is NAK");
    case 0xFD: throw EBrisaMtrException(510, "Aborted Command");
    case 0xFE: throw EBrisaMtrException(511, "Unrecognized command");
    default: throw EBrisaMtrException(533, "Status value is undefined");
    }
}

void TVelComPort::passes(std::string& reply, uint32_t timeoutMs, const std::function<bool()>& done, const char* text)
{
    if (!serialdrv::AwaitReply(*port_, reply, kPasses * timing_.timeout(timeoutMs),
                               [&](const std::string&) { return done(); }))
        throw EBrisaMtrException(506, text);
}

void TVelComPort::discardInput() { port_->ReadAvailable(); }

// Clearing first means that a frame refused below leaves no lines of an earlier reply behind;
// AppendReply alone adds to the lines already held.
void TVelComPort::LoadReply(const std::string& text)
{
    lines_.clear();
    AppendReply(text);
}

void TVelComPort::AppendReply(const std::string& text)
{
    if (text.size() > kReceiveBufferSize) throw serialdrv::ERangeError(serialdrv::kRangeErrorText);
    receive_ = text;
    FillDataBuffer();
}

void TVelComPort::FillDataBuffer()
{
    std::string buffer;
    // The swap empties receive_ even if the frame turns out to be bad.
    buffer.swap(receive_);
    const size_t stx = buffer.find(STX);
    // A frame must lie wholly within the bytes received.
    if (stx == std::string::npos || stx + 3 > buffer.size())
        throw EBrisaMtrException(502, "Incorrect character from meter");
    // Two hex digits after STX count the payload's characters, and two more after it hold the
    // checksum: STX, "04", "2100", "6D".
    const size_t n = serialdrv::HexToInt(buffer.substr(stx + 1, 2));
    if (n < 1) {
        lines_.assign(1, std::string());
    } else {
        if (stx + 3 + n + 2 > buffer.size()) throw EBrisaMtrException(502, "Incorrect character from meter");
        const std::string payload = buffer.substr(stx + 3, n);
        uint8_t sum = kChecksumStart;
        for (const char c : payload) sum = static_cast<uint8_t>(sum ^ static_cast<uint8_t>(c));
        if (serialdrv::HexToInt(buffer.substr(stx + 3 + n, 2)) != sum)
            throw EBrisaMtrException(504, "Invalid CRC of Data from meter");
        if (lines_.size() >= variant_.entries) throw serialdrv::ERangeError(serialdrv::kRangeErrorText);
        lines_.push_back(payload);
        // One step per five frames fits the step width of 5 that GetRawData sets; without a
        // progress handle the frames are not counted.
        if (Progress != 0 && ++frames_ % 5 == 0) progress(JX_PBM_STEPIT, 0, 0);
    }
    // ETX in the reply says that a further frame can be fetched with ACK, which GetRawData does
    // until a reply comes without it.
    moreFrames_ = buffer.find(ETX) != std::string::npos;
}

std::string TVelComPort::GetLine(size_t k) const { return k >= 1 && k <= lines_.size() ? lines_[k - 1] : ""; }

std::string TVelComPort::ClearStatus() { return sendCommandAndExecute(std::string(1, VT), std::string(1, ACK)); }

// Up to three rounds of emptying the error record, waiting a second and clearing the status; false
// if the meter refuses every time.
bool TVelComPort::recover()
{
    for (int i = 0; i < kRecoveryAttempts; ++i) {
        clearError_();
        Delay(1000);
        try {
            ClearStatus();
            return true;
        } catch (const serialdrv::Exception&) {
        }
    }
    return false;
}

std::string TVelComPort::withRecovery(const std::string& command)
{
    for (int attempt = 1;; ++attempt) {
        try {
            return sendCommandAndExecute(command, std::string(1, ACK));
        } catch (const serialdrv::Exception&) {
            // The bare throw passes on the command's own exception, since those caught inside
            // recover are already done with.
            if (attempt >= kCommandRetries || !recover()) throw;
        }
    }
}

void TVelComPort::PowerDown() { withRecovery(std::string(1, GS)); }

std::string TVelComPort::GetConfig(int item)
{
    // Unpacking lies outside withRecovery, so a bad checksum goes straight to the caller without a
    // new attempt; GetSetup and GetRecords work alike.
    LoadReply(withRecovery("C " + std::to_string(item)));
    return GetLine(1);
}

std::string TVelComPort::GetSetup(int item)
{
    LoadReply(withRecovery("S " + std::to_string(item)));
    return GetLine(1);
}

void TVelComPort::PutSetup(const std::string& text) { withRecovery(std::string(1, FF) + " " + text); }

int TVelComPort::GetRecords()
{
    LoadReply(withRecovery("`"));
    RecordCount = decimal(GetLine(1));
    return RecordCount;
}

void TVelComPort::ResetMtr() { withRecovery("Y"); }

void TVelComPort::GetRawData()
{
    results_.clear();
    if (Progress != 0) {
        progress(JX_PBM_SETRANGE, 0, static_cast<intptr_t>(RecordCount) << 16);
        progress(JX_PBM_SETSTEP, 5, 0);
        progress(JX_PBM_SETPOS, 0, 0);
    }
    frames_ = 0;
    const auto keep = [this] {
        // Checked before the insert, so results_ stays within the variant's 200 or 300 entries.
        if (results_.size() + lines_.size() > variant_.entries) throw serialdrv::ERangeError(serialdrv::kRangeErrorText);
        results_.insert(results_.end(), lines_.begin(), lines_.end());
        return static_cast<int>(lines_.size());
    };
    int first = 1, failures = 0;
    while (first <= RecordCount) {
        bool loaded = false;
        try {
            const std::string command = "a " + std::to_string(first) + " " + std::to_string(RecordCount);
            const std::string reply = sendCommandAndExecute(command, {ETX, EOT});
            // Clearing and marking come after the command succeeded: if the command itself fails,
            // lines of an earlier round are still in lines_ and must not be kept twice.
            lines_.clear();
            loaded = true;
            LoadReply(reply);
            while (moreFrames_) AppendReply(sendACK());
            sendACK();
            first += keep();
        } catch (const serialdrv::ERangeError&) {
            // More than the table holds is no break to resume from.
            throw;
        } catch (const serialdrv::Exception&) {
            // Failures add up over the whole download and the third one ends it. keep has to run
            // before recover, whose status read can replace lines_. If a bad checksum follows five
            // good frames of 12, the next command is "a 6 12".
            if (++failures >= kDownloadFailures) throw;
            if (loaded) first += keep();
            if (!recover()) throw;
        }
    }
}

void TVelComPort::Delay(uint32_t ms)
{
    // About ten steps, rounded to whole milliseconds: 1000 gives ten of 100, 15 gives eight of 2
    // and so 16 ms in all.
    const uint32_t step = ms <= 10 ? ms : (ms + 5) / 10;
    for (uint32_t done = 0; done < ms && step > 0; done += step) pause(step);
}

void TVelComPort::pause(uint32_t ms) { port_->SleepMs(timing_.pause(ms)); }

void TVelComPort::progress(uint32_t message, uintptr_t wParam, intptr_t lParam) const
{
    // Progress is an integer handle that carries the address of a sink; a zero handle or a sink
    // without a callback drops the message.
    const auto* sink = reinterpret_cast<const JX_PROGRESSSINK*>(Progress);
    if (sink && sink->send) sink->send(sink->context, message, wParam, lParam);
}

} // namespace beacon::brisa
