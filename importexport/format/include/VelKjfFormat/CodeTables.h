#pragma once
// Translation between this system's codes and the older program's codes that
// the exchange file carries.
#include "VelKjfFormat/Records.h"

#include <array>
#include <cstdint>
#include <string>

namespace VelKjfFormat {

// Measurement codes (m_dwMID, and m_dwCID of "Coding").
inline constexpr std::uint32_t kMidBloodGlucose = 1001;
inline constexpr std::uint32_t kMidKetones = 1002;
inline constexpr std::uint32_t kMidHbA1c = 1003;
inline constexpr std::uint32_t kMidPrivateKetones = 1000001; // "Private Ketones"
inline constexpr std::uint32_t kMidPrivateHbA1c = 1000002;   // "Private HBA1C"
// Parent code (m_dwPCID) of the measurement parameters in "Coding".
inline constexpr std::uint32_t kCidMeasurementParameters = 163;
// Qualitative levels of the private ketone parameter, in order.
inline constexpr std::array<const char*, 6> kPrivateKetoneLevels{"None",  "Negative", "Trace",
                                                                 "Small", "Moderate", "Large"};

// Insulin: this system's _E_INSULIN value to the older program's code and back.
std::int32_t InsulinToFile(std::int32_t insulin);
std::int32_t InsulinFromFile(std::int32_t code);

// Events: this system's _E_EVENT value to the older program's code and back;
// anything outside the table becomes 0.
std::int32_t EventToFile(std::int32_t event);
std::int32_t EventFromFile(std::int32_t code);

// Meal codes (m_sMT).
inline constexpr std::int16_t kMealNone = 0;
inline constexpr std::int16_t kMealBefore = 1;
inline constexpr std::int16_t kMealAfter = 2;
// Meal code of this system's time block (_E_TIME_BLOCK, 0 none, 1 to 8).
std::int16_t MealFromTimeBlock(std::int32_t timeBlock);

// The From and To texts of time block 1 (before breakfast) to 8 (night).
// Other block numbers throw std::out_of_range.
std::string& TimeBlockFrom(tagPATIENTDATA5& record, int timeBlock);
const std::string& TimeBlockFrom(const tagPATIENTDATA5& record, int timeBlock);
std::string& TimeBlockTo(tagPATIENTDATA5& record, int timeBlock);
const std::string& TimeBlockTo(const tagPATIENTDATA5& record, int timeBlock);

// Flag bits (m_lFlags of logbook and measurement records).
inline constexpr std::int32_t kFlagSkipOnImport = 0x80;
inline constexpr std::int32_t kFlagClearedOnImport = 0x04;
bool SkippedOnImport(std::int32_t flags);
// The flags a record keeps once imported: the low byte without bit 2.
std::int32_t FlagsOnImport(std::int32_t flags);

} // namespace VelKjfFormat
