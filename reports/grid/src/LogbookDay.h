#pragma once
// One row of the logbook: a calendar day's cell texts, each a complete
// rich-text string. The day cell names the day; each of the five meal time
// blocks holds the insulin doses given in it and its blood-glucose readings
// (before and after the meal for breakfast, lunch and dinner, one cell for
// night and evening). The counts say how many entries a text holds, so the
// next one goes on a new line.
#include <cstdint>
#include <string>

struct S_LOGBOOK_GROUP {
    std::int32_t insulinCount = 0;
    std::string insulinText;
    std::int16_t beforeCount = 0;
    std::int16_t afterCount = 0;
    std::string beforeText;
    std::string afterText;
    std::int32_t singleCount = 0;
    std::string singleText;
};

struct S_LOGBOOK_DAY {
    // The blocks of `groups`, in the order the day runs through the columns.
    enum E_GROUP { NIGHT = 0, BREAKFAST = 1, LUNCH = 2, DINNER = 3, EVENING = 4, GROUP_COUNT = 5 };

    std::string dayText;
    S_LOGBOOK_GROUP groups[GROUP_COUNT];
};
