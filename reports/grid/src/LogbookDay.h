#pragma once
// One row of the logbook: a calendar day's cell texts, each a complete
// rich-text string. The day cell names the day; each of the five meal time
// blocks holds the insulin doses given in it and its blood-glucose readings
// (before and after the meal for breakfast, lunch and dinner, one cell for
// night and evening). The counts say how many entries a text holds, so the
// next one goes on a new line. The grid takes its days from a source
// (LogbookDaySource).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// The days a logbook grid shows, one row each. A source may build a day
// only when it is asked for, so a day's texts are read at once: the
// reference holds until the next call of the source.
class LogbookDaySource {
public:
    virtual ~LogbookDaySource() = default;
    virtual std::size_t DayCount() const = 0;
    virtual const S_LOGBOOK_DAY& Day(std::size_t index) = 0;
    // The lines of the day's fullest cell, at least the two of its day cell.
    virtual int DayLines(std::size_t index) const = 0;
    // Each day of more than two lines, in order, with its lines.
    virtual void ForEachTallDay(const std::function<void(std::size_t index, int lines)>& each) const = 0;
};

// A list of days held whole (the blank logbook's four weeks).
class LogbookDayList : public LogbookDaySource {
public:
    std::vector<S_LOGBOOK_DAY> days;

    std::size_t DayCount() const override { return days.size(); }
    const S_LOGBOOK_DAY& Day(std::size_t index) override { return days.at(index); }
    int DayLines(std::size_t index) const override;
    void ForEachTallDay(const std::function<void(std::size_t index, int lines)>& each) const override;
};
