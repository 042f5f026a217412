#pragma once
// The selection criteria as the streams of a selection file hold them:
// field by field at fixed offsets, little-endian, fillers zero. The two
// lists (events, sport kinds) follow as code entries of 148 bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "JXComObj/JXComObj.h"

namespace JXComObj {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t kMealInfoSize = 40, kDateInfoSize = 24, kFoodInfoSize = 20, kGlucoseInfoSize = 24,
                             kHypoInfoSize = 12, kInsulinInfoSize = 24, kSportInfoSize = 20, kTimeInfoSize = 14,
                             kWeekdayInfoSize = 32, kCodingEntrySize = 148;

Bytes ToBytes(const JXCOMOBJLib::tagMEALINFO& r);
Bytes ToBytes(const JXCOMOBJLib::tagDATEINFO& r);
Bytes ToBytes(const JXCOMOBJLib::tagFOODINFO& r);
Bytes ToBytes(const JXCOMOBJLib::tagGLUCOSEINFO& r);
Bytes ToBytes(const JXCOMOBJLib::tagHYPOINFO& r);
Bytes ToBytes(const JXCOMOBJLib::tagINSULININFO& r);
Bytes ToBytes(const JXCOMOBJLib::tagSPORTINFO& r); // the 20 fixed bytes
Bytes ToBytes(const JXCOMOBJLib::tagTIMEINFO& r);
Bytes ToBytes(const JXCOMOBJLib::tagWEEKDAYINFO& r);

// Each reads the record's fixed bytes from the start of `bytes` (which holds at least that many).
void FromBytes(std::span<const std::uint8_t> bytes, JXCOMOBJLib::tagMEALINFO& r);
void FromBytes(std::span<const std::uint8_t> bytes, JXCOMOBJLib::tagDATEINFO& r);
void FromBytes(std::span<const std::uint8_t> bytes, JXCOMOBJLib::tagFOODINFO& r);
void FromBytes(std::span<const std::uint8_t> bytes, JXCOMOBJLib::tagGLUCOSEINFO& r);
void FromBytes(std::span<const std::uint8_t> bytes, JXCOMOBJLib::tagHYPOINFO& r);
void FromBytes(std::span<const std::uint8_t> bytes, JXCOMOBJLib::tagINSULININFO& r);
void FromBytes(std::span<const std::uint8_t> bytes, JXCOMOBJLib::tagSPORTINFO& r); // keeps the list pointer
void FromBytes(std::span<const std::uint8_t> bytes, JXCOMOBJLib::tagTIMEINFO& r);
void FromBytes(std::span<const std::uint8_t> bytes, JXCOMOBJLib::tagWEEKDAYINFO& r);

} // namespace JXComObj
