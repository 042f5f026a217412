/*
 * Orders records by the raw bytes of their date and time, and trims a list from its front;
 * trimming compares neighbours only, so equal dates must stand together.
 */
#include "drivers/common/RecordOrder.h"

#include <cstring>

namespace beacon::drivers {

bool recordBefore(const MEASUREMENTREC& a, const MEASUREMENTREC& b)
{
    const int d = std::memcmp(a.date, b.date, sizeof a.date);
    if (d != 0) return d < 0;
    return std::memcmp(a.time, b.time, sizeof a.time) < 0;
}

void keepLastDays(std::vector<MEASUREMENTREC>& records, int days)
{
    if (days == -1 || records.empty()) return;
    int dates = 0;
    const char* previous = nullptr;
    for (size_t i = records.size(); i-- > 0;) {
        if (!previous || std::memcmp(previous, records[i].date, sizeof records[i].date) != 0) {
            ++dates;
            previous = records[i].date;
        }
        // With days 1 and dates A, A, B, the second A is the second date met, so indices 0 and 1
        // go.
        if (dates == days + 1) {
            records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(i + 1));
            return;
        }
    }
}

} // namespace beacon::drivers
