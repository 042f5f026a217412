/*
 * Drives a serial port through the platform layer while keeping its own copy of the line settings
 * and time-outs. Setters change that copy first and then push it to the port if one is open; Open
 * applies the whole copy to a new port. Reads wait in WaitForData and then take what is queued,
 * while writes go out in one block, or byte by byte when a transmit delay is set. Pending line
 * errors surface as ComportsException, failed port calls as WinAPIException.
 */
#include "drivers/serial/ComportObj.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/MathLib.h"
#include "drivers/serial/Stopwatch.h"
#include "drivers/serial/TErrorObj.h"

namespace beacon::serialdrv {
namespace ps = platform::serial;

namespace {

constexpr size_t kMaxBuffer = 64000;

struct LineErrorText {
    uint32_t bit;
    const char* text;
};

// Searched from the top, so with several bits set the first listed one names the error: 0x0006
// reports the overrun, not the parity error.
const LineErrorText kLineErrors[] = {
    {0x0001, "Receive queue overflow"},
    {0x0002, "Received char overrun by next char"},
    {0x0004, "Parity Error"},
    {0x0008, "Framing Error"},
    {0x0010, "Break Detected"},
    {0x0100, "Transmit queue is full"},
    {0x0200, "LPTx timeout"},
    {0x0400, "LPTx IO error"},
    {0x0800, "LPTx device is not selected"},
    {0x1000, "LPTx out of paper"},
    {0x8000, "Communication mode is not supported, or Invalid ID"},
};

int64_t steadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

ComportObj::ComportObj()
{
    // The value 1 in both control fields holds RTS and DTR on without handshaking; together with
    // fBinary the flags word is 0x1011.
    flags_.fBinary.SetValue(1);
    flags_.fRtsControl.SetValue(1);
    flags_.fDtrControl.SetValue(1);
    // WaitForData and ReadUntil ask this hook instead of DataAvailable, so a replacement decides
    // when input counts as present.
    DataAvailableHook = [this] { return DataAvailable(); };
    PurgeHook = [this] { Purge(); };
}

ComportObj::~ComportObj() { Close(); }

void ComportObj::RequireOpen() const
{
    if (!port_) throw WinAPIException(ps::ERROR_INVALID_HANDLE, PortName() + ": The handle is invalid.");
}

void ComportObj::SetPortNumber(int number)
{
    if (number < 1 || number > 9) throw ERangeError(kRangeErrorText);
    if (number == portNumber_) return;
    // The old port is released before the number changes. If the new one cannot be opened, the
    // exception leaves the component closed with the new number already set.
    const bool reopen = IsOpen();
    if (reopen) Close();
    portNumber_ = static_cast<uint8_t>(number);
    if (reopen) Open();
}

void ComportObj::SetBaudRate(int32_t baud)
{
    if (baud < 0) throw ERangeError(kRangeErrorText);
    dcb_.BaudRate = static_cast<uint32_t>(baud);
    ApplyDcb(true);
}

double ComportObj::StopBits() const { return dcb_.StopBits == 0 ? 1.0 : dcb_.StopBits == 1 ? 1.5 : 2.0; }

void ComportObj::SetStopBits(double stopBits)
{
    // Compared at two significant digits, so 1.04 passes for 1.0 while 1.2 matches nothing and is
    // refused.
    if (FloatsEqual(2, stopBits, 1.0)) {
        dcb_.StopBits = 0;
    } else if (FloatsEqual(2, stopBits, 1.5)) {
        dcb_.StopBits = 1;
    } else if (FloatsEqual(2, stopBits, 2.0)) {
        dcb_.StopBits = 2;
    } else {
        throw ComportsException(-102, "Attempt to set invalid stop bit value");
    }
    ApplyDcb(true);
}

void ComportObj::SetDataBits(uint8_t bits)
{
    dcb_.ByteSize = bits;
    ApplyDcb(true);
}

void ComportObj::SetParity(int parity)
{
    if (parity < 0 || parity > 4) throw ERangeError(kRangeErrorText);
    dcb_.Parity = static_cast<uint8_t>(parity);
    ApplyDcb(true);
}

void ComportObj::SetTimeOut(uint16_t ms)
{
    // On a closed port the values are only stored; Open hands them over later.
    timeouts_.ReadTotalTimeoutConstant = ms;
    timeouts_.WriteTotalTimeoutConstant = ms;
    if (!IsOpen()) return;
    ApplyTimeouts();
    CheckLineErrors();
}

bool ComportObj::RTS_Enabled() const
{
    // Codes 2 and 3 both count as enabled. SetRTS_Enabled writes 3 for on and 1 for off, and 1
    // still keeps the line itself raised.
    const uint32_t code = flags_.fRtsControl.GetValue();
    return code == 2 || code == 3;
}

void ComportObj::SetRTS_Enabled(bool on)
{
    flags_.fRtsControl.SetValue(on ? 3 : 1);
    ApplyDcb(true);
}

void ComportObj::SetCTS_Enabled(bool on)
{
    flags_.fOutxCtsFlow.SetValue(on ? 1 : 0);
    ApplyDcb(false);
}

void ComportObj::SetDTR_Enabled(bool on)
{
    flags_.fDtrControl.SetValue(on ? 2 : 1);
    ApplyDcb(false);
}

void ComportObj::SetDSR_Enabled(bool on)
{
    flags_.fOutxDsrFlow.SetValue(on ? 1 : 0);
    flags_.fDsrSensitivity.SetValue(on ? 1 : 0);
    ApplyDcb(true);
}

void ComportObj::ApplyDcb(bool checkResult)
{
    // Lets the setters be used before Open, which calls this again once a port exists.
    if (!port_) return;
    ps::LineSettings s;
    s.baud = dcb_.BaudRate;
    s.dataBits = dcb_.ByteSize;
    s.parity = static_cast<ps::Parity>(dcb_.Parity);
    s.stopBits = static_cast<ps::StopBits>(dcb_.StopBits);
    s.dtrControl = static_cast<ps::DtrControl>(std::min<uint32_t>(flags_.fDtrControl.GetValue(), 2));
    s.rtsControl = static_cast<ps::RtsControl>(flags_.fRtsControl.GetValue());
    const bool ok = port_->setSettings(s);
    // Callers passing false let a refusal by the port go unreported, though a pending line error
    // still throws below.
    if (checkResult) Win32Check(ok, port_->lastError(), PortName());
    CheckLineErrors();
}

void ComportObj::ApplyTimeouts()
{
    // Every read of this component first waits with WaitForData, so the port
    // itself only ever hands over what is queued.
    ps::Timeouts t;
    t.readIntervalMs = ps::kMaxDword;
    t.writeTotalMultiplierMs = timeouts_.WriteTotalTimeoutMultiplier;
    t.writeTotalConstantMs = timeouts_.WriteTotalTimeoutConstant;
    Win32Check(port_->setTimeouts(t), port_->lastError(), PortName());
}

void ComportObj::Open()
{
    uint32_t error = 0;
    std::unique_ptr<ps::Port> port = ps::Port::open(PortName(), &error);
    // A failed open without a code is given ERROR_GEN_FAILURE, because Win32Check lets code 0 pass
    // and port_ would then be null in the calls below.
    Win32Check(port != nullptr, error == 0 ? ps::ERROR_GEN_FAILURE : error, PortName());
    port_ = std::move(port);
    lastByteMs_.reset(); // a new line: its clock starts afresh
    try {
        ApplyTimeouts();
        ApplyDcb(true);
        CheckLineErrors();
    } catch (...) {
        // A port that refuses its settings is released again, so a failed Open never leaves the
        // component half open.
        port_.reset();
        throw;
    }
}

void ComportObj::SetupAndOpen(int32_t baud, int parity, double stopBits, uint8_t dataBits)
{
    // While the port is closed these four only store their values, so Open judges the combination
    // as a whole: 1.5 stop bits may be stored before the data bits that go with them.
    SetBaudRate(baud);
    SetParity(parity);
    SetStopBits(stopBits);
    SetDataBits(dataBits);
    Open();
}

bool ComportObj::PortExists() const
{
    try {
        // The probe is a separate object with default settings, so this component's state is
        // untouched. Whatever makes its Open fail, a port held by someone else included, gives
        // false.
        ComportObj probe;
        probe.SetPortNumber(portNumber_);
        probe.Open();
        probe.Close();
        return true;
    } catch (...) {
        return false;
    }
}

void ComportObj::Close() { port_.reset(); }

bool ComportObj::DataAvailable() { return InQueueCount() > 0; }

uint32_t ComportObj::InQueueCount()
{
    RequireOpen();
    return port_->queues().inQueue;
}

bool ComportObj::WaitForData(uint32_t ms)
{
    if (DataAvailableHook()) return true;
    // Runs on NowMs, so waits follow the port's clock. Elapsed gives seconds, hence the factor
    // 1000 below.
    Stopwatch watch([this] { return NowMs(); });
    watch.Start();
    while (!DataAvailableHook()) {
        const double leftMs = static_cast<double>(ms) - watch.Elapsed() * 1000.0;
        // Gives up only once more than ms has passed: at exactly ms, leftMs is 0 and one more wait
        // of 1 ms follows. AwaitInput relies on this when it passes its limit less one.
        if (leftMs < 0) break;
        // Waits in slices of at most 10 ms so that the hook is asked again in between.
        port_->waitInput(std::min<int64_t>(10, static_cast<int64_t>(leftMs) + 1));
    }
    return DataAvailableHook();
}

void ComportObj::Purge()
{
    RequireOpen();
    Win32Check(port_->purge(ps::PURGE_TXCLEAR | ps::PURGE_RXCLEAR), port_->lastError(), PortName());
    CheckLineErrors();
}

uint8_t ComportObj::ReadChar()
{
    RequireOpen();
    if (!WaitForData(TimeOut())) throw ComportsException(-101, "No data available within time allowed");
    uint8_t byte = 0;
    port_->read(&byte, 1);
    // The byte is already out of the queue when a line error is thrown, so the next read goes on
    // behind it.
    CheckLineErrors();
    return byte;
}

void ComportObj::ReadBuffer(uint8_t* buffer, size_t count)
{
    RequireOpen();
    if (count > kMaxBuffer) throw ERangeError(kRangeErrorText);
    // The first read takes what is queued without waiting. Each wait in the loop then has the full
    // time-out, so the limit counts from the latest arrival and not from the call: with 300 ms and
    // a last byte after 100 ms, the failure comes at about 400 ms. Bytes read before it stay in
    // the buffer.
    size_t got = port_->read(buffer, count);
    while (got < count) {
        if (!WaitForData(TimeOut())) throw ComportsException(-101, "Data not available within time allowed");
        got += port_->read(buffer + got, count - got);
    }
    CheckLineErrors();
}

std::string ComportObj::ReadString(size_t count)
{
    std::string text(count, '\0');
    if (count > 0) ReadBuffer(reinterpret_cast<uint8_t*>(text.data()), count);
    return text;
}

std::string ComportObj::ReadAvailable()
{
    // Asks only for what is queued at this moment. More than kMaxBuffer bytes make ReadBuffer
    // throw ERangeError.
    const uint32_t n = InQueueCount();
    return n == 0 ? std::string() : ReadString(n);
}

std::string ComportObj::ReadUntil()
{
    std::string text;
    // The time-out serves here as a number of passes, each ending in a pause of 1 ms; time spent
    // reading comes on top.
    for (uint32_t pass = 0; pass < TimeOut() && text.size() < 255; ++pass) {
        while (DataAvailableHook() && text.size() < 255) {
            text += static_cast<char>(ReadChar());
            if (!Terminator.empty() && text.ends_with(Terminator)) {
                return text.substr(0, text.size() - Terminator.size());
            }
        }
        SleepMs(1);
    }
    // Passes used up or 255 characters without the terminator: the text read so far is dropped. An
    // empty Terminator always ends here.
    return std::string();
}

void ComportObj::WriteChar(uint8_t byte)
{
    try {
        RequireOpen();
        if (transmitDelay_ != 0) SleepMs(PauseBeforeByte());
        Win32Check(port_->write(&byte, 1) == 1, port_->lastError(), PortName());
        lastByteMs_ = NowMs();
    } catch (Exception& e) {
        // Changed through the reference and rethrown with a bare throw, so the caller still gets
        // the original exception type.
        e.setMessage("Could not Xmit Chr\r\n" + e.message());
        throw;
    }
}

uint32_t ComportObj::PauseBeforeByte() const
{
    const uint32_t pause = timing_.pause(transmitDelay_);
    // The first byte on a newly opened line has no predecessor and waits the whole pause.
    if (!delayFromLastByte_ || !lastByteMs_) return pause;
    // The clock counts whole milliseconds, so a difference of d means more
    // than d - 1 really passed: only d > pause proves the whole pause passed.
    const int64_t passed = NowMs() - *lastByteMs_;
    // With a pause of 5, 3 ms passed leave 5 + 1 - 3 = 3, exactly 5 passed leave 1, and 6 or more
    // leave none. The cap keeps 0 passed at 5 instead of 6.
    return passed > static_cast<int64_t>(pause) ? 0 : static_cast<uint32_t>(std::min<int64_t>(pause, pause + 1 - passed));
}

void ComportObj::WriteBuffer(const uint8_t* data, size_t count)
{
    if (count == 0) return;
    try {
        if (transmitDelay_ != 0) {
            for (size_t i = 0; i < count; ++i) WriteChar(data[i]);
            return;
        }
        RequireOpen();
        Win32Check(port_->write(data, count) == count, port_->lastError(), PortName());
    } catch (Exception& e) {
        // On the paced path the message already begins with WriteChar's line, so both lines
        // appear.
        e.setMessage("Could not Xmit Data\r\n" + e.message());
        throw;
    }
}

void ComportObj::WriteString(const std::string& text)
{
    WriteBuffer(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void ComportObj::CheckLineErrors()
{
    RequireOpen();
    const uint32_t word = port_->clearErrors();
    // Only a break on its own is ignored while DetectBreaks is off; together with another bit it
    // goes on to the table.
    if (word == 0 || (word == ps::CE_BREAK && !DetectBreaks)) return;
    for (const LineErrorText& e : kLineErrors) {
        if (word & e.bit) throw ComportsException(static_cast<int32_t>(e.bit), e.text);
    }
    // Reached when no listed bit is set; the number is then the whole word.
    throw ComportsException(static_cast<int32_t>(word), "Unknown Error");
}

void ComportObj::SetRTS(bool on)
{
    RequireOpen();
    Win32Check(port_->setRts(on), port_->lastError(), PortName());
}

void ComportObj::SetDTR(bool on)
{
    RequireOpen();
    Win32Check(port_->setDtr(on), port_->lastError(), PortName());
}

bool ComportObj::CTS_On()
{
    RequireOpen();
    return port_->cts();
}

bool ComportObj::DSR_On()
{
    RequireOpen();
    return port_->dsr();
}

// The two clocks need not share a starting point, so times taken before and after Open or Close
// must not be compared.
int64_t ComportObj::NowMs() const { return port_ ? port_->nowMs() : steadyNowMs(); }

void ComportObj::SleepMs(uint32_t ms)
{
    if (ms == 0) return;
    if (port_) {
        port_->sleepMs(ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

} // namespace beacon::serialdrv
