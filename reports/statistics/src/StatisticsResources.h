#pragma once
// The resource numbers of the statistics module: its registrar scripts and
// the texts of its satellite.
#include <cstdint>

inline constexpr unsigned kTypeLibraryScript = 1;
inline constexpr unsigned kStatsStandardScript = 102;
inline constexpr unsigned kStatsColumnScript = 104;

// Static labels of the standard table.
inline constexpr std::uint32_t kStatisticsLabel = 101;
inline constexpr std::uint32_t kNumberLabel = 102;
inline constexpr std::uint32_t kPercentLabel = 103;
inline constexpr std::uint32_t kTestsLabel = 105;
inline constexpr std::uint32_t kAboveLabel = 106;
inline constexpr std::uint32_t kTestsPerDayLabel = 112;
inline constexpr std::uint32_t kWithinLabel = 113;
inline constexpr std::uint32_t kDeviationLabel = 117;
inline constexpr std::uint32_t kBelowLabel = 118;
inline constexpr std::uint32_t kHiLabel = 119;
inline constexpr std::uint32_t kHypoLabel = 120;
inline constexpr std::uint32_t kLoLabel = 121;
// Stands for an empty label.
inline constexpr std::uint32_t kEmptyLabel = 134;

// Patterns (printf-style) of the value cells.
inline constexpr std::uint32_t kHighestPattern = 104;  // unit
inline constexpr std::uint32_t kCountPattern = 109;    // integer
inline constexpr std::uint32_t kLowestPattern = 111;   // unit
inline constexpr std::uint32_t kMeanPattern = 116;     // unit
inline constexpr std::uint32_t kPercentSuffix = 124;   // a text, no pattern
inline constexpr std::uint32_t kAbovePattern = 128;    // level, unit
inline constexpr std::uint32_t kValuePattern = 129;    // number text
inline constexpr std::uint32_t kBandPattern = 130;     // lower level, upper level, unit
inline constexpr std::uint32_t kHypoPattern = 131;     // level, unit
inline constexpr std::uint32_t kPercentPattern = 132;  // number text, suffix

// The column table's labels: tests, and the average with the unit (pattern).
inline constexpr std::uint32_t kColumnTestsLabel = 126;
inline constexpr std::uint32_t kColumnAveragePattern = 133;

// Shown in place of a table whose numbers could not be worked out.
inline constexpr std::uint32_t kUnavailableNotice = 135;
