#include "reports/grid/src/LogbookDay.h"

#include <algorithm>

namespace {

// The lines of a day's fullest cell: one per entry, at least the day cell's two.
int LinesOf(const S_LOGBOOK_DAY& day)
{
    int lines = 2;
    for (const S_LOGBOOK_GROUP& g : day.groups)
        lines = std::max({lines, static_cast<int>(g.insulinCount), static_cast<int>(g.beforeCount),
                          static_cast<int>(g.afterCount), static_cast<int>(g.singleCount)});
    return lines;
}

} // namespace

int LogbookDayList::DayLines(std::size_t index) const { return LinesOf(days.at(index)); }

void LogbookDayList::ForEachTallDay(const std::function<void(std::size_t index, int lines)>& each) const
{
    for (std::size_t i = 0; i < days.size(); ++i)
        if (const int lines = LinesOf(days[i]); lines > 2) each(i, lines);
}
