#pragma once
// The connection to one meter of the framed-text family: owns the serial
// port, wakes the meter, speaks its command protocol with echoed command
// characters and check-summed frames, and downloads the stored results.
// Single-threaded: the driver host calls one export at a time.

#include <memory>
#include <string>
#include <vector>

#include "drivers/api/JxDriverApi.h"
#include "drivers/framedtext/FramedVariant.h"
#include "drivers/framedtext/LastError.h"
#include "drivers/common/ReferenceDate.h"
#include "drivers/common/Timing.h"
#include "platform/serial/Port.h"

namespace beacon::framedtext {

// Connect options.
enum : uint32_t {
    kOptInfraredAdapter = 0x01,
    kOptAccelerate = 0x02,
    kOptForeignProbe = 0x04,
    kOptNoTimeoutCommand = 0x08,
    kOptNoModelCompare = 0x10,
    kOptNoWakeUp = 0x20,
};

// Option setter codes.
enum : int { kOptionReadTimeout = 1, kOptionWritePacing = 2, kOptionBlockSize = 4 };

class MeterConnection {
public:
    MeterConnection(const FramedVariant& variant, LastError& error, drivers::ReferenceDate reference,
                    drivers::Timing timing = drivers::Timing());
    ~MeterConnection();

    // Opens "COM<port>", wakes and identifies the meter; on failure records
    // "Meter will not respond" and leaves the port closed.
    bool connect(int port, const std::string& expectedModel, uint32_t options);
    // Sends the sign-off command and closes the port (nothing when closed).
    void signOffAndClose();
    bool isOpen() const { return port_ != nullptr; }
    // The option setter; false for an option this variant does not serve.
    bool setOption(int option, int32_t value, bool blockSizeServed);

    // One exchange: command byte, up to two text arguments, an optional answer
    // (capacity bytes at most) and optional outgoing data. Records its error.
    bool exchange(uint8_t command, const std::vector<std::string>& args, std::string* answer, size_t capacity,
                  const std::string* data = nullptr);
    bool readConfig(const std::string& item, std::string& text, size_t capacity);
    // A set-up text; the date item's "--" year is completed from the reference date.
    bool readSetup(const std::string& item, std::string& text, size_t capacity);
    // Writes a value with command 0x0C; a line too long for one frame is
    // refused as "Invalid parameter" before anything is sent.
    bool writeSetup(const std::string& item, const std::string& value);
    bool clearMemory();
    // The number of stored results ("`"); false when the exchange failed.
    bool recordCount(long& count);
    // Downloads every stored result line into records (at most capacity).
    bool downloadRecords(JX_HWND progress, std::vector<MEASUREMENTREC>& records, size_t capacity);

    bool dataRefused() const { return dataRefused_; }
    const drivers::ReferenceDate& reference() const { return reference_; }
    int32_t blockSize() const { return blockSize_; }
    int32_t readTimeoutMs() const { return readTimeout_; }

private:
    void openPort(int port);
    void probe();
    void applyLine(uint32_t baud, bool twoStopBits, int32_t reason);
    void powerUpAdapter();
    bool wake();
    void accelerate(uint32_t options);
    bool sendCommandOnce(uint8_t command, const std::vector<std::string>& args, const std::string* data);
    bool sendDataFrames(const std::string& data);
    bool receive(std::string& out, size_t capacity);
    bool readStatus(std::string& status);
    bool sendByte(uint8_t byte, uint32_t pauseMs = 0);
    bool readBytes(uint8_t* buffer, size_t count, uint32_t timeoutMs);
    int awaitByte(uint32_t timeoutMs);
    void progress(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void sleep(uint32_t ms);
    bool bufferTooSmall();

    FramedVariant variant_;
    LastError& error_;
    drivers::ReferenceDate reference_;
    drivers::Timing timing_;
    std::unique_ptr<platform::serial::Port> port_;
    bool speedCommandEnabled_ = false;
    int32_t readTimeout_ = 500;
    int32_t writePacing_ = 0;
    int32_t blockSize_ = 25;
    JX_HWND progressWindow_ = 0;
    uint32_t connectOptions_ = 0;
    int32_t frameCount_ = 0;
    bool dataRefused_ = false;
    bool statusCheckRunning_ = false;
};

} // namespace beacon::framedtext
