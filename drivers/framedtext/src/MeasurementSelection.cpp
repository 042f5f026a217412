/*
 * Flags, sorts and shortens a list of results, in that order, because the flags depend on the
 * neighbours the list had before sorting.
 */
#include "drivers/framedtext/MeasurementSelection.h"

#include <algorithm>

#include "drivers/common/RecordOrder.h"

namespace beacon::framedtext {

void selectMeasurements(std::vector<MEASUREMENTREC>& list, bool sort, size_t keep, int days)
{
    // Writing the test as i + 1 keeps an empty list from wrapping round below zero.
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (drivers::recordBefore(list[i], list[i + 1])) list[i].flags |= FI_MODIFIED;
    }
    if (sort) std::stable_sort(list.begin(), list.end(), drivers::recordBefore);
    // The end of the list is kept: of five results with keep 2, the first three go.
    if (list.size() > keep) list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(keep));
    drivers::keepLastDays(list, days);
}

} // namespace beacon::framedtext
