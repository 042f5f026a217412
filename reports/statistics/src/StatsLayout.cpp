/*
 * Whole-unit arithmetic with no state and no device access. FitColumns either grows or shrinks the
 * widths in one call, and SplitHeight cuts a height into rows that add up to it again.
 */
#include "reports/statistics/src/StatsLayout.h"

#include <algorithm>
#include <numeric>

namespace StatsLayout {

std::vector<int> FitColumns(std::vector<int> widths, int available, const std::vector<int>& growing,
                            const std::vector<int>& shrinking)
{
    // Summed in 64 bits so that wide columns cannot overflow an int. The total is taken before any
    // change, so once columns have grown the excess below is negative and its loop is skipped.
    const long long total = std::accumulate(widths.begin(), widths.end(), 0LL);
    if (total < available && !growing.empty()) {
        const long long surplus = available - total;
        const long long each = surplus / static_cast<long long>(growing.size());
        const long long rest = surplus % static_cast<long long>(growing.size());
        // A surplus of 11 over 3 columns makes each 3 and rest 2, so they gain 4, 4 and 3.
        for (std::size_t i = 0; i < growing.size(); ++i)
            widths[static_cast<std::size_t>(growing[i])] += static_cast<int>(each + (static_cast<long long>(i) < rest ? 1 : 0));
    }
    long long excess = total - available;
    while (excess > 0) {
        bool took = false;
        for (int column : shrinking) {
            int& width = widths[static_cast<std::size_t>(column)];
            if (excess == 0 || width <= 0) continue;
            --width;
            --excess;
            took = true;
        }
        // A pass that took nothing found every shrinking column at 0, or none listed; without this
        // exit the loop would not end.
        if (!took) break;
    }
    return widths;
}

std::vector<int> SplitHeight(int height, int rows)
{
    std::vector<int> heights;
    if (rows <= 0) return heights;
    height = std::max(height, 0);
    for (int row = 0; row < rows; ++row) heights.push_back(height / rows + (row < height % rows ? 1 : 0));
    return heights;
}

} // namespace StatsLayout
