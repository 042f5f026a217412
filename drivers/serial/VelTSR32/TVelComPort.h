#pragma once
// The connection to a Glimra Tessera over the command layer: line settings,
// cable tests, wake-up and model check, speed switch, keypad lock, write
// unlock, power-down, configuration and set-up reads and writes, and the
// bulk downloads into the block table.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "drivers/api/JxDriverApi.h"
#include "drivers/serial/VelTSR32/ComPort.h"

namespace beacon::tessera {

class TVelComPort : public ComPort {
public:
    static constexpr int kCablePulses = 30;
    static constexpr int kReadyPolls = 6;

    void InitialComport(int portNumber);
    bool OpenComport();  // 9600 8N2, 1 ms between command bytes, RTS on
    bool CloseComport(); // the port goes; later calls fail with 3/101
    bool CableDetected();
    bool CableOn();
    bool WakeUpTessera();
    bool CheckModelNum(const std::string& text);
    void SetBaudRate(int32_t rate);
    void LocalLockout(int value);
    void PowerDown();
    void EnablePassword();
    void Delay(uint32_t ms);

    std::string GetConfig(int item);
    std::string GetSetup(const std::string& code);
    std::string GetTimeBlocks(int n);
    void PutSetup(const std::string& item, std::string value);
    void PutTimeBlocks(const std::string& text);
    bool Ready();
    void ResetMemory();

    // The meter's memory, one record per block, newest first.
    void GetRawData();
    // The twelve segments of a basal profile.
    std::vector<std::string> GetBasalProfile(int profile);

    int32_t BaudRate() const { return baud_; }
    bool Unlocked() const { return unlocked_; }
    int ModelVariant() const { return modelVariant_; }
    // Configuration item 8; 0xFFFF until asked.
    uint16_t RecordCount = 0xFFFF;
    // The caller's progress bar (0 for none): a bulk download sets its range
    // to 0..1000 and steps it after every tenth frame.
    JX_HWND Progress = 0;

private:
    void progress(uint32_t message, uintptr_t wParam, intptr_t lParam) const;

    int32_t baud_ = 9600;
    int16_t dataBits_ = 8;
    int16_t stopBits_ = 2;
    bool unlocked_ = false;
    int modelVariant_ = 0;
};

} // namespace beacon::tessera
