#pragma once
// The change bits of the patient object: one per area, the same bit in the
// latest and the pending word. Bit 0x400 is not used.
#include <cstdint>

namespace MetaPatient::ChangeBits {

inline constexpr std::uint32_t kPersonal = 0x1;
inline constexpr std::uint32_t kPhysicians = 0x2;
inline constexpr std::uint32_t kMeters = 0x4;
inline constexpr std::uint32_t kInsulins = 0x8;
inline constexpr std::uint32_t kTargets = 0x10;
inline constexpr std::uint32_t kEvents = 0x20;
inline constexpr std::uint32_t kWorkdays = 0x40;
inline constexpr std::uint32_t kTimeBlocks = 0x80;
inline constexpr std::uint32_t kRegimen = 0x100;
inline constexpr std::uint32_t kPump = 0x200;
inline constexpr std::uint32_t kTips = 0x800;
inline constexpr std::uint32_t kMeterOptions = 0x1000;
inline constexpr std::uint32_t kMeterLanguage = 0x2000;
inline constexpr std::uint32_t kDiary = 0x4000;
inline constexpr std::uint32_t kParameters = 0x8000;
inline constexpr std::uint32_t kPumpData = 0x10000;
inline constexpr std::uint32_t kDownload = 0x20000;
inline constexpr std::uint32_t kImport = 0x40000;

} // namespace MetaPatient::ChangeBits
