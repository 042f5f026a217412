#pragma once
// The serial port of the drivers of this framework: keeps the line settings
// in a Win32-shaped control block, applies them to the open platform Port at
// once, reads and writes with time-outs, reports line errors as exceptions
// and drives the modem lines for cable checks. A thin layer over
// platform::serial::Port: every wait and the stopwatch run on the Port's
// clock (virtual on the in-memory pair). The configuration dialog of the
// original component is left out: drivers show no windows.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "drivers/common/Timing.h"
#include "drivers/serial/BitFns.h"
#include "platform/serial/Port.h"

namespace beacon::serialdrv {

enum class Paritys : uint8_t { None, Odd, Even, Mark, Space };

// The device control block as the Win32 call takes it (28 bytes).
struct DCB {
    uint32_t DCBlength = 28;
    uint32_t BaudRate = 9600;
    uint32_t Flags = 0;
    uint16_t wReserved = 0;
    uint16_t XonLim = 1;
    uint16_t XoffLim = 20;
    uint8_t ByteSize = 8;
    uint8_t Parity = 0;
    uint8_t StopBits = 0; // 0 one, 1 one and a half, 2 two
    char XonChar = 0x11;
    char XoffChar = 0x13;
    char ErrorChar = 0;
    char EofChar = 0;
    char EvtChar = 0;
    uint16_t wReserved1 = 0;
};

// Named views of the control block's flags word.
struct DCB_Flags {
    explicit DCB_Flags(uint32_t* w)
        : fBinary(w, 0, 0), fParity(w, 1, 1), fOutxCtsFlow(w, 2, 2), fOutxDsrFlow(w, 3, 3), fDtrControl(w, 4, 5),
          fDsrSensitivity(w, 6, 6), fTXContinueOnXoff(w, 7, 7), fOutX(w, 8, 8), fInX(w, 9, 9), fErrorChar(w, 10, 10),
          fNull(w, 11, 11), fRtsControl(w, 12, 13), fAbortOnError(w, 14, 14), fDummy2(w, 15, 31)
    {}
    BitFld fBinary, fParity, fOutxCtsFlow, fOutxDsrFlow, fDtrControl, fDsrSensitivity, fTXContinueOnXoff, fOutX, fInX,
        fErrorChar, fNull, fRtsControl, fAbortOnError, fDummy2;
};

struct COMMTIMEOUTS {
    uint32_t ReadIntervalTimeout = 0xFFFFFFFFu;
    uint32_t ReadTotalTimeoutMultiplier = 0xFFFFFFFFu;
    uint32_t ReadTotalTimeoutConstant = 10000;
    uint32_t WriteTotalTimeoutMultiplier = 100;
    uint32_t WriteTotalTimeoutConstant = 10000;
};

class ComportObj {
public:
    ComportObj();
    virtual ~ComportObj(); // closes an open port
    ComportObj(const ComportObj&) = delete;
    ComportObj& operator=(const ComportObj&) = delete;

    // Properties. Setters store; on an open port line settings and time-outs
    // are applied at once and followed by CheckLineErrors.
    uint8_t PortNumber() const { return portNumber_; }
    void SetPortNumber(int number); // 1..9, else the range error; reopens an open port
    int32_t BaudRate() const { return static_cast<int32_t>(dcb_.BaudRate); }
    void SetBaudRate(int32_t baud);
    double StopBits() const;
    void SetStopBits(double stopBits); // 1, 1.5 or 2, else ComportsException -102
    uint8_t DataBits() const { return dcb_.ByteSize; }
    void SetDataBits(uint8_t bits);
    Paritys Parity() const { return static_cast<Paritys>(dcb_.Parity); }
    void SetParity(int parity); // 0..4, else the range error
    uint16_t TimeOut() const { return static_cast<uint16_t>(timeouts_.ReadTotalTimeoutConstant); }
    void SetTimeOut(uint16_t ms);
    uint16_t TransmitDelay() const { return transmitDelay_; }
    void SetTransmitDelay(uint16_t ms) { transmitDelay_ = ms; }
    // With this set, the transmit delay runs from the byte sent before: a
    // byte that follows a quiet spell of at least the delay (an ACK after a
    // whole frame was read) goes out at once, while bytes sent one after
    // another are still spaced by the delay. Off: the delay comes before
    // every byte.
    void SetDelayFromLastByte(bool on) { delayFromLastByte_ = on; }
    bool RTS_Enabled() const;
    void SetRTS_Enabled(bool on); // true: RTS toggles with sending (code 3), false: held on (code 1)
    bool CTS_Enabled() const { return flags_.fOutxCtsFlow.GetValue() != 0; }
    void SetCTS_Enabled(bool on);
    bool DTR_Enabled() const { return flags_.fDtrControl.GetValue() == 2; }
    void SetDTR_Enabled(bool on); // true: handshake (code 2), false: held on (code 1)
    bool DSR_Enabled() const { return flags_.fOutxDsrFlow.GetValue() != 0; }
    void SetDSR_Enabled(bool on);

    bool DetectBreaks = true;
    std::string Terminator;
    // Every wait asks for input through DataAvailableHook; protocol classes
    // clear the port through PurgeHook. Both default to this port's own.
    std::function<bool()> DataAvailableHook;
    std::function<void()> PurgeHook;

    bool IsOpen() const { return port_ != nullptr; }
    const DCB& Dcb() const { return dcb_; }
    const COMMTIMEOUTS& Timeouts() const { return timeouts_; }

    void Open();
    void SetupAndOpen(int32_t baud, int parity, double stopBits, uint8_t dataBits);
    bool PortExists() const;
    void Close();
    std::string PortName() const { return "COM" + std::to_string(portNumber_); }

    bool DataAvailable();
    uint32_t InQueueCount();
    // True at once when input waits; otherwise waits until input arrives or
    // more than ms milliseconds passed.
    bool WaitForData(uint32_t ms);
    void Purge();
    uint8_t ReadChar();
    void ReadBuffer(uint8_t* buffer, size_t count);
    std::string ReadString(size_t count);
    std::string ReadAvailable();
    std::string ReadUntil();
    void WriteChar(uint8_t byte);
    void WriteBuffer(const uint8_t* data, size_t count);
    void WriteString(const std::string& text);
    void CheckLineErrors();

    void SetRTS(bool on);
    void SetDTR(bool on);
    bool CTS_On();
    bool DSR_On();

    // The port's clock (a steady clock while closed) and a pause on it.
    int64_t NowMs() const;
    void SleepMs(uint32_t ms);

private:
    void ApplyDcb(bool checkResult);
    void ApplyTimeouts();
    void RequireOpen() const;

    // The pause a byte still needs before it goes out.
    uint32_t PauseBeforeByte() const;

    uint16_t transmitDelay_ = 0;
    bool delayFromLastByte_ = false;
    std::optional<int64_t> lastByteMs_; // when the last byte was handed to the line
    std::unique_ptr<platform::serial::Port> port_;
    DCB dcb_;
    DCB_Flags flags_{&dcb_.Flags};
    COMMTIMEOUTS timeouts_;
    uint8_t portNumber_ = 1;
    drivers::Timing timing_;
};

} // namespace beacon::serialdrv
