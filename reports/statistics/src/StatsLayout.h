#pragma once
// How the statistics tables share out their space, apart from any drawing.
#include <vector>

namespace StatsLayout {

// Fits column widths to `available`: a surplus goes one unit at a time to
// the `growing` columns in turn; an excess is taken one unit at a time from
// the `shrinking` columns in turn, passing over a column already at 0, until
// it is gone or all of them are at 0. No other column changes.
std::vector<int> FitColumns(std::vector<int> widths, int available, const std::vector<int>& growing,
                            const std::vector<int>& shrinking);

// `height` split into `rows` rows; the remainder adds one unit to each of
// the first rows.
std::vector<int> SplitHeight(int height, int rows);

} // namespace StatsLayout
