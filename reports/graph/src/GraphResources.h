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
inline constexpr unsigned kOnePageSummaryScript = 180;

// Report names.
inline constexpr std::uint32_t kTrendName = 125;
inline constexpr std::uint32_t kAverageWeekName = 176;
inline constexpr std::uint32_t kAverageDayName = 177;
inline constexpr std::uint32_t kTargetRangeName = 178;
inline constexpr std::uint32_t kHypoMeasurementsName = 179;
inline constexpr std::uint32_t kOnePageSummaryName = 180;

// The one-page summary's trend graph title; its other graphs take their
// report's name.
inline constexpr std::uint32_t kTrendGraphTitle = 159;

// Title: name and title word; adornment: first and last date, then the
// filter's or comparison's name; the printed range line under a title.
inline constexpr std::uint32_t kTitleFormat = 175;
inline constexpr std::uint32_t kTitleWord = 126;
inline constexpr std::uint32_t kAdornmentFormat = 174;
inline constexpr std::uint32_t kAdornmentNameFormat = 181;
inline constexpr std::uint32_t kPrintedRangeLine = 183;

// A report's name is cut to this many characters.
inline constexpr int kReportNameCharacters = 200;
