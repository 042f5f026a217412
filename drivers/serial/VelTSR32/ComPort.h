#pragma once
// The Tessera's command layer: command bytes echoed one by one, a closing
// CR answered by ACK or NAK, the status register read after a refusal, data
// frames and their acknowledgement, each wait a bounded number of passes and
// each command at most six attempts. Every failure is an exception of the
// serial framework; the export that started the exchange turns it into the
// error record.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "drivers/serial/ComportObj.h"
#include "drivers/serial/VelTSR32/TsrBlockTable.h"

namespace beacon::tessera {

class ComPort {
public:
    ComPort();
    virtual ~ComPort();

    static constexpr int kAttempts = 6;
    // A reply is awaited for at most seven times the step's wait (six tested
    // passes and one more before the error), and taken as soon as it is there.
    static constexpr uint32_t kWaits = 7;

    // The port; a closed connection (none yet, or after CloseComport) is the
    // error 3/101 "Comport not Open".
    serialdrv::ComportObj& Port();
    bool HasPort() const { return port_ != nullptr; }

    std::string sendCommand(std::string_view command, bool echo);
    std::string sendCR(std::string_view endBytes);
    std::string sendCR(); // up to the ACK or NAK
    std::string sendCommandAndExecute(std::string_view command, std::string_view endBytes, bool echo = true);
    std::string sendCommandAndExecute(std::string_view command);
    std::string sendCommandAndExecuteMultipleData(std::string_view command);
    std::string sendCommandString(std::string_view text, std::string_view expectedFirst);
    std::string sendACK_or_NAK(uint8_t byte);
    std::string sendACK();
    void ReadStatusRegister();

    TsrBlockTable& Blocks() { return blocks_; }
    // Cleared by the wake-up: the first status read after it only switches
    // evaluation back on.
    bool StatusEvaluation = true;

protected:
    std::unique_ptr<serialdrv::ComportObj> port_;
    TsrBlockTable blocks_;

private:
    void ClearInput();
    // Appends to reply what arrives until done holds; the meter error when
    // it does not within kWaits times waitMs.
    void Collect(std::string& reply, uint32_t waitMs, const std::function<bool(const std::string&)>& done, int number,
                 const char* text);
};

} // namespace beacon::tessera
