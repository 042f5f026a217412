#pragma once
// The resource numbers of the graph reports module: its registrar scripts
// and the texts of its satellite.
#include <cstdint>

inline constexpr unsigned kTypeLibraryScript = 1;
inline constexpr unsigned kTrendScript = 128;
inline constexpr unsigned kAverageWeekScript = 176;
inline constexpr unsigned kAverageDayScript = 177;
inline constexpr unsigned kTargetRangeScript = 178;
inline constexpr unsigned kHypoMeasurementsScript = 179;

// Report names.
inline constexpr std::uint32_t kTrendName = 125;
inline constexpr std::uint32_t kAverageWeekName = 176;
inline constexpr std::uint32_t kAverageDayName = 177;
inline constexpr std::uint32_t kTargetRangeName = 178;
inline constexpr std::uint32_t kHypoMeasurementsName = 179;

// Title: name and title word; adornment: first and last date, then the
// filter's or comparison's name; the printed range line under a title.
inline constexpr std::uint32_t kTitleFormat = 175;
inline constexpr std::uint32_t kTitleWord = 126;
inline constexpr std::uint32_t kAdornmentFormat = 174;
inline constexpr std::uint32_t kAdornmentNameFormat = 181;
inline constexpr std::uint32_t kPrintedRangeLine = 183;

// A report's name is cut to this many characters.
inline constexpr int kReportNameCharacters = 200;

// The settings pages' registrar scripts.
inline constexpr unsigned kTrendPageScript = 105;
inline constexpr unsigned kAverageDayPageScript = 110;
inline constexpr unsigned kAverageWeekPageScript = 115;
inline constexpr unsigned kTargetRangePageScript = 120;
inline constexpr unsigned kTimeRangeOnlyPageScript = 146;
inline constexpr unsigned kOnePageSummaryPageScript = 159;

// The graph types' names on the one-page summary's settings page, and its tab captions (separated by tabs).
inline constexpr std::uint32_t kGraphTypeTrend = 159;
inline constexpr std::uint32_t kGraphTypeAverageDay = 160;
inline constexpr std::uint32_t kGraphTypeAverageWeek = 161;
inline constexpr std::uint32_t kGraphTypeTargetRange = 162;
inline constexpr std::uint32_t kGraphTypeHypo = 163;
inline constexpr std::uint32_t kGraphTypeNone = 164;
inline constexpr std::uint32_t kGraphTabCaptions = 182;
