#pragma once
// The one place a date is split into its minute and its second. OLE dates
// before 1899-12-30 count their days back while the fraction still runs
// forward in the day (-1.25 is 1899-12-29 06:00), so a minute's seconds
// there run towards lower numbers: code that compares numbers asks for the
// minute's bounds here instead of adding seconds itself.
#include "platform/sys/OleDate.h"

namespace platform::sys {

// A date's minute and its second in it, rounded to the nearest whole second
// (halves up, at any hour: 10:00:59.5 and 23:59:59.5 both go to the next minute).
struct MinuteSplit {
    DATE minute = 0.0; // second 0 of the minute
    int second = 0;    // 0 to 59
};
MinuteSplit SplitMinute(DATE date);

// The minute of `date` at `second` (0 to 59).
DATE AtSecondOfMinute(DATE date, int second);

// The lowest and the highest number among the seconds 0 to 59 of the minute
// of `date`: second 0 and second 59 from 1899-12-30 on, the other way round before.
struct MinuteBounds {
    DATE low = 0.0;
    DATE high = 0.0;
};
MinuteBounds BoundsOfMinute(DATE date);

} // namespace platform::sys
