#pragma once
// The Halvex byte protocol as pure functions: CRC-16/ARC, commands, blocks,
// the device-information and parameter-set payloads, the kind table and the
// 8-byte result record.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "drivers/api/JxDriverApi.h"
#include "drivers/common/ReferenceDate.h"

namespace beacon::halvex {

inline constexpr uint8_t kEnq = 0x05, kAck = 0x06, kDc1 = 0x11, kNak = 0x15, kCan = 0x18, kSub = 0x1A, kEsc = 0x1B;
inline constexpr size_t kChunk = 16;
inline constexpr size_t kMaxRecords = 320;
// Block capacities: payload, length and CRC.
inline constexpr size_t kInfoCapacity = 64, kCountCapacity = 16, kMemoryCapacity = 2564;
inline constexpr size_t kInfoMin = 8, kSetMin = 11, kCountMin = 2;
inline constexpr size_t kRecordSize = 8;
inline constexpr int kFirstYear = 1996, kLastYear = 2058;

// CRC-16/ARC: reflected polynomial 0x8005, initial 0, no final XOR.
uint16_t crc16(const uint8_t* data, size_t size);
// A prefix byte, two letters and their CRC, low byte first.
std::vector<uint8_t> command(uint8_t prefix, char first, char second);
// Length (little-endian), payload and the CRC over both.
std::vector<uint8_t> block(const std::vector<uint8_t>& payload);

struct DeviceInfo {
    int kind = 0;
    std::string version; // "12.34"
    std::string serial;  // eight digits
};
// Null for a payload shorter than its fields.
std::optional<DeviceInfo> parseDeviceInfo(const std::vector<uint8_t>& payload);
// Two packed decimal digits a byte, high half first.
std::string unpackDigits(const uint8_t* data, size_t bytes);
// Eight decimal digits into 4 bytes; false for any other text.
bool packDigits(const std::string& digits, uint8_t* out);

struct KindInfo {
    int kind;
    const char* model;
    const char* maxRecords;
    const char* parameters;
    int memoryCount;
    int16_t memory[3];        // the parameter in memory 0, 1, 2
    int entryCount;
    PARAMETERINFO entries[3]; // JX_GetParameterConfig's entries
};
// Null for a kind the family does not have.
const KindInfo* kindInfo(int kind);
// The memory digit that holds the parameter; -1 when the kind has none.
int memoryOf(const KindInfo& kind, int16_t parameterId);

// One record of a result memory.
MEASUREMENTREC decodeRecord(const uint8_t* bytes, int kind, int16_t parameterId, int16_t mealFactor,
                            const beacon::drivers::ReferenceDate& reference);
// Why a record cannot be written; null when it can.
const char* recordProblem(const MEASUREMENTREC& record);
void encodeRecord(const MEASUREMENTREC& record, int16_t mealFactor, uint8_t* out);

} // namespace beacon::halvex
