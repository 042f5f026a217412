#pragma once
// The Brisa family's link to a meter behind the infrared cable: the cable's
// reset and power through RTS and DTR, the probe for meters of other
// families, the wake-up, commands sent byte by byte with their echo and
// closed by CR, reply frames (hex length, payload, XOR checksum) awaited in
// bounded passes, the status register after a NAK, the recovery every
// command shares and the download of the stored results. One copy serves
// VelBRS32 and VelBRP32; their differences come in as a BrisaVariant.
//
// Delay is a plain sleep: drivers have no windows, so there are no window
// messages to handle while waiting.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drivers/api/JxDriverApi.h"
#include "drivers/common/Timing.h"
#include "drivers/serial/ComportObj.h"
#include "drivers/serial/VelBRS32/BrisaVariant.h"

namespace beacon::brisa {

namespace bytes {
inline constexpr char SOH = 0x01, STX = 0x02, ETX = 0x03, EOT = 0x04, ACK = 0x06, TAB = 0x09, VT = 0x0B, FF = 0x0C,
                      CR = 0x0D, DC4 = 0x14, NAK = 0x15, GS = 0x1D;
}

class TVelComPort {
public:
    static constexpr size_t kReceiveBufferSize = 512;
    static constexpr int kWakeUpAttempts = 6;
    static constexpr int kCommandAttempts = 4;
    static constexpr int kRecoveryAttempts = 3;
    static constexpr int kCommandRetries = 3;
    static constexpr int kDownloadFailures = 3;
    static constexpr int kPasses = 7;

    // clearError empties the driver's error record before each recovery.
    TVelComPort(const BrisaVariant& variant, std::function<void()> clearError);
    ~TVelComPort();
    TVelComPort(const TVelComPort&) = delete;
    TVelComPort& operator=(const TVelComPort&) = delete;

    void SetPortParameters(int port);
    bool OpenComport();
    bool CloseComport();
    void ResetCable();
    void PowerCable();
    bool ProbeForeignMeter();
    bool WakeUpMeter();
    bool IdentifyMeter();

    std::string sendCommand(const std::string& text, bool echo);
    std::string sendCommandAndExecute(const std::string& text, const std::string& expected);
    std::string sendCR(const std::string& expected);
    std::string sendACK_or_NAK(char b);
    std::string sendACK() { return sendACK_or_NAK(bytes::ACK); }
    void ReadStatusRegister();

    void LoadReply(const std::string& text);
    void AppendReply(const std::string& text);
    void FillDataBuffer();
    std::string GetLine(size_t k) const; // from 1; empty beyond the lines
    size_t LineCount() const { return lines_.size(); }

    std::string ClearStatus();
    void PowerDown();
    std::string GetConfig(int item);
    std::string GetSetup(int item);
    void PutSetup(const std::string& text);
    int GetRecords();
    void ResetMtr();
    void GetRawData();
    void Delay(uint32_t ms);

    bool PortOpen() const { return portOpen_; }
    const BrisaModel& Model() const { return *model_; }
    const std::vector<std::string>& Results() const { return results_; }
    int RecordCount = 0; // set by GetRecords
    JX_HWND Progress = 0;
    bool Mmol = false;

private:
    void discardInput();
    // Appends what arrives to reply until done(); 4/506 with `text` when it
    // does not hold within seven times timeoutMs (the protocol's seven passes).
    void passes(std::string& reply, uint32_t timeoutMs, const std::function<bool()>& done, const char* text);
    std::string withRecovery(const std::string& command);
    bool recover();
    void pause(uint32_t ms);
    void progress(uint32_t message, uintptr_t wParam, intptr_t lParam) const;

    const BrisaVariant& variant_;
    std::function<void()> clearError_;
    std::unique_ptr<serialdrv::ComportObj> port_;
    drivers::Timing timing_;
    int portNumber_ = 1;
    std::string receive_;
    std::vector<std::string> lines_;
    std::vector<std::string> results_;
    const BrisaModel* model_;
    bool portOpen_ = false;
    bool moreFrames_ = false;
    int frames_ = 0;
};

} // namespace beacon::brisa
