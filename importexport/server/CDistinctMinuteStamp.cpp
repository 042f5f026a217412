/*
 * Replaces the seconds of each record by a running number within its minute, comparing only with
 * the stamp before, so the records of a minute must come one after another.
 */
#include "importexport/server/CDistinctMinuteStamp.h"

#include "VelKjfFormat/FormatError.h"

namespace ImportExport {

VelKjfFormat::DateTimeTexts CDistinctMinuteStamp::Next(double oleDate)
{
    VelKjfFormat::DateTimeTexts stamp = VelKjfFormat::ToDateTimeTexts(oleDate);
    // The whole date takes part, so readings a year apart stay apart.
    const bool sameMinute =
        !previous_.date.empty() && stamp.date == previous_.date && stamp.time.compare(0, 4, previous_.time, 0, 4) == 0;
    const int second = sameMinute ? previousSecond_ + 1 : 0;
    // Thrown before the state changes, so the last stamp given out stays the one to compare with.
    if (second > 59)
        throw VelKjfFormat::FormatError(VelKjfFormat::E_IMX_FORMAT, "more than 60 records in the minute " + stamp.date +
                                                                        " " + stamp.time.substr(0, 4) +
                                                                        " cannot be given distinct times");
    // Characters 4 and 5 hold the seconds: 37 gives '3' and '7'.
    stamp.time[4] = static_cast<char>('0' + second / 10);
    stamp.time[5] = static_cast<char>('0' + second % 10);
    previous_ = stamp;
    previousSecond_ = second;
    return stamp;
}

} // namespace ImportExport
