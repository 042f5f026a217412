#pragma once
// The binary protocol of the Glimra Meridel over one ComportObj: one command
// byte with its arguments, answered by data and ACK, or by NAK and a status
// the host fetches. Memory reads and writes of both meter kinds, the clock,
// the stored results and their clearing.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drivers/common/Timing.h"
#include "drivers/serial/ComportObj.h"
#include "drivers/serial/VelMRD32/MrdRecords.h"

namespace beacon::meridel {

struct MrdTransaction {
    uint8_t Command = 0; // 0 sends nothing
    std::vector<uint8_t> Data;
    double TimeOut = 5.0;     // seconds, the whole attempt's deadline
    uint16_t ReplyLength = 0; // data bytes expected before the ACK
};

struct MeterClock {
    int year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
};

class MrdMeter {
public:
    explicit MrdMeter(drivers::Timing timing = drivers::Timing());
    virtual ~MrdMeter();

    serialdrv::ComportObj& Port() { return *port_; }

    void Init();
    bool WakeUp();
    uint8_t ReadStatus();
    static std::string StatusText(int status);
    void Transact(const MrdTransaction& t);
    void SignOff();

    std::string Identify();
    void SetMeterKind(int kind) { MeterKind = kind; }

    uint8_t ReadByte(uint8_t address);
    void WriteByte(uint8_t address, uint8_t value);
    void WriteBlock(uint8_t address, const std::vector<uint8_t>& bytes);
    uint16_t ReadWord(int address);
    std::vector<uint16_t> ReadWords(int address, int count);
    // Kind 2: the word changes in the range read last, whose checksum word is
    // recomputed and whose words are all written; address -1 writes the range as it is.
    virtual void WriteWord(int address, uint16_t value);
    void Execute(uint16_t argument);

    MeterClock ReadClock();
    int StoredCount();
    int MemorySize();
    // Kind 1: the word address of the newest result, even and within 54..252.
    int NewestSlot();
    uint32_t SerialNumber();
    uint16_t Options() { return ReadWord(35); }

    std::vector<DecodedResult> ReadShortRecords(int requested);
    std::vector<DecodedResult> ReadLongRecords(int requested);
    // Kind 1: the stored results are cleared and these written, newest last.
    // Every entry is checked before anything is cleared. Returns how many were written.
    int WriteRecords(std::vector<DecodedResult> entries);
    void ClearLongMemory();
    void UpdateChecksum(int area);
    // Writes the date or the time into the meter's clock.
    void WriteDate(int year, int month, int day);
    void WriteTime(int hours, int minutes, int seconds);

    std::string Message;
    bool CommsOk = false;
    bool ReplyDone = false;
    bool OtherMeterSeen = false;
    std::array<uint8_t, 512> Reply{};
    int32_t MeterKind = 1;
    std::vector<uint8_t> RangeCache; // at most 128 bytes
    int CachedRange = 0;
    bool NeedsInit = true;
    uint8_t LastStatus = 0;

private:
    void Attempt(const MrdTransaction& t);
    void SendByte(uint8_t command);
    void LoadRange(int range);
    void WriteClock(const MeterClock& clock, bool date);
    [[noreturn]] void Fail(int32_t number, const std::string& message);
    uint32_t TimeoutMs(double seconds) const;

    std::unique_ptr<serialdrv::ComportObj> port_;
    drivers::Timing timing_;
};

} // namespace beacon::meridel
