#pragma once
// The text in which a screen's report settings are stored: 31 unsigned
// decimal numbers separated by tab characters ("%u" then 30 times "\t%u"),
// written and read the same way whatever the process locale. Dates travel as
// six of those numbers: year, month, day, hour, minute, second.
#include "platform/sys/OleDate.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t c_settingsNumberCount = 31;
using SettingsNumbers = std::array<std::uint32_t, c_settingsNumberCount>;

std::string FormatSettingsText(const SettingsNumbers& numbers);

// The 31 numbers at the start of `text`, each after any white space (as a
// scan with the format text reads them; what follows the 31st is not read).
// Nothing when fewer than 31 can be read: a number missing, not decimal, or
// beyond 32 bits.
std::optional<SettingsNumbers> ScanSettingsText(std::string_view text);

// `date` split into six numbers at `fields`, rounded to the nearest second;
// six zeros for a date outside the years 100 to 9999.
void SplitSettingsDate(DATE date, std::uint32_t* fields);
// The date of six numbers; nothing when they name no real date and time
// (month 0, day 32, hour 24, ...).
std::optional<DATE> BuildSettingsDate(const std::uint32_t* fields);
