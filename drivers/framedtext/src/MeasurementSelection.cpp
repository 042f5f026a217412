#include "drivers/framedtext/MeasurementSelection.h"

#include <algorithm>
#include <cstring>

namespace beacon::framedtext {
namespace {

bool earlier(const MEASUREMENTREC& a, const MEASUREMENTREC& b)
{
    const int d = std::memcmp(a.date, b.date, sizeof a.date);
    if (d != 0) return d < 0;
    return std::memcmp(a.time, b.time, sizeof a.time) < 0;
}

} // namespace

void selectMeasurements(std::vector<MEASUREMENTREC>& list, bool sort, size_t keep, int days)
{
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (earlier(list[i], list[i + 1])) list[i].flags |= FI_MODIFIED;
    }
    if (sort) std::stable_sort(list.begin(), list.end(), earlier);
    if (list.size() > keep) list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(keep));
    if (days == -1 || list.empty()) return;
    int dates = 0;
    const char* previous = nullptr;
    for (size_t i = list.size(); i-- > 0;) {
        if (!previous || std::memcmp(previous, list[i].date, sizeof list[i].date) != 0) {
            ++dates;
            previous = list[i].date;
        }
        if (dates == days + 1) {
            list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i + 1));
            return;
        }
    }
}

} // namespace beacon::framedtext
