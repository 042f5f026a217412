/*
 * Turns a list of meter records into what the caller's buffer receives: records out of time order
 * are flagged, then the list is sorted on request, cut to the wanted count, days and room, copied
 * and traced. The order check compares neighbours as they were delivered, so it has to run before
 * the sort. FinalSelection works on its own copy of the list; count brings the request in and
 * takes the number kept out.
 */
#include "drivers/serial/MeasurementSelection.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

#include "drivers/common/RecordOrder.h"
#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/Stopwatch.h"

namespace beacon::serialdrv {
namespace {

int digitsOf(const char* text, size_t n)
{
    int value = 0;
    for (size_t i = 0; i < n; ++i) {
        // Blanks and signs are refused too, so a field that is not all digits throws instead of
        // counting as zero.
        if (text[i] < '0' || text[i] > '9')
            throw EConvertError("'" + std::string(text, n) + "' is not a valid integer value");
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Minutes since the epoch of the record's date and time, when both form a
// moment of the calendar.
std::optional<int64_t> momentOf(const MEASUREMENTREC& r)
{
    using namespace std::chrono;
    const int y = digitsOf(r.date, 4), mo = digitsOf(r.date + 4, 2), d = digitsOf(r.date + 6, 2);
    const int h = digitsOf(r.time, 2), mi = digitsOf(r.time + 2, 2);
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Digits that form no real moment, such as 30 February, give no value.
    if (!date.ok() || y < 1 || h > 23 || mi > 59) return std::nullopt;
    // 1970-01-02 at 01:30 gives 1 * 1440 + 60 + 30 = 1530.
    return sys_days(date).time_since_epoch().count() * 1440LL + h * 60 + mi;
}

} // namespace

void SequenceCheck(std::vector<MEASUREMENTREC>& records)
{
    if (records.size() < 2) return;
    std::optional<int64_t> last;
    // Goes from the last record to the first and flags a time earlier than the one just visited;
    // equal times pass. For 10:00, 09:00, 11:00 only 09:00 is flagged.
    for (size_t i = records.size(); i-- > 0;) {
        const std::optional<int64_t> moment = momentOf(records[i]);
        // A record without a valid moment is neither flagged nor used for comparison.
        if (!moment) continue;
        if (last && *moment < *last) records[i].flags |= FI_MODIFIED;
        last = moment;
    }
}

void FinalSelection(std::vector<MEASUREMENTREC> records, int16_t& count, int16_t days, int32_t flags, size_t capacity,
                    size_t bufferSize, MEASUREMENTREC* buffer)
{
    SequenceCheck(records);
    if (flags & FF_SORTMEAS) std::stable_sort(records.begin(), records.end(), drivers::recordBefore);
    const size_t wanted = count < 0 ? 0 : static_cast<size_t>(count);
    // Keeps the end of the list: 10 records, a count of 3 and a capacity of 100 drop the first
    // seven. A count at or above the capacity sets no limit here.
    if (wanted < capacity && wanted < records.size()) {
        records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(wanted));
    }
    drivers::keepLastDays(records, days);
    const size_t room = std::min(capacity, bufferSize);
    if (records.size() > room) records.resize(room);
    if (buffer && room > 0) {
        // Clears the whole room, not just the part filled, so buffer must hold room records and
        // unused ones read as zero.
        std::memset(static_cast<void*>(buffer), 0, room * sizeof(MEASUREMENTREC));
        std::copy(records.begin(), records.end(), buffer);
    }
    DebugTrace("Date\tTime\tValue\tRange\tFlags");
    for (const MEASUREMENTREC& r : records) {
        DebugTrace(std::string(r.date, 8) + "\t" + std::string(r.time, 6) + "\t" + std::to_string(r.value) + "\t" +
                   std::to_string(r.range) + "\t" + std::to_string(r.flags));
    }
    count = static_cast<int16_t>(records.size());
}

} // namespace beacon::serialdrv
