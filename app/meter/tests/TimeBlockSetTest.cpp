// Time-block sets as the settings match compares them.
#include "app/meter/TimeBlockSet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The default date, 1899-12-30, is day zero of the OLE DATE, so a call with only a time gives the
// bare day fraction: At(6, 0) is 0.25.
DATE At(int hour, int minute, int second = 0, int day = 30, int month = 12, int year = 1899)
{
    return COleDateTime(year, month, day, hour, minute, second);
}

// The end's date is part of the text, so an end that slipped to a neighbouring day or kept its
// record's date fails the comparison even when its time is right. A null from Find becomes "none".
std::string Span(const TimeBlockSet& set, int id)
{
    const TimeBlockSpan* span = set.Find(id);
    return span ? span->start.Format("%H:%M:%S") + "-" + span->end.Format("%H:%M:%S") + " " +
                      span->end.Format("%Y-%m-%d")
                : "none";
}

TEST(TimeBlockSet, SpansEndAMinuteBeforeTheNextBlockStarts)
{
    struct Case {
        const char* name;
        TimeBlockSet::Blocks blocks;
        int id;
        std::string span;
    };
    // Each end is the next start less one minute, on the clock face: 09:00 gives 08:59, and a next
    // start of 00:00 gives 23:59 on the same date. A lone block follows itself, so 12:30 ends at
    // 12:29.
    const Case cases[] = {
        {"06:00 then 09:00", {{1, At(6, 0)}, {2, At(9, 0)}}, 1, "06:00:00-08:59:00 1899-12-30"},
        {"the last wraps to the first", {{1, At(6, 0)}, {2, At(9, 0)}, {8, At(22, 0)}}, 8,
         "22:00:00-05:59:00 1899-12-30"},
        {"a lone block", {{3, At(12, 30)}}, 3, "12:30:00-12:29:00 1899-12-30"},
        {"a block from midnight", {{1, At(0, 0)}, {2, At(9, 0)}}, 2, "09:00:00-23:59:00 1899-12-30"},
        {"dates and seconds dropped", {{1, At(6, 0, 40, 14, 12, 2026)}, {2, At(9, 0, 59)}}, 1,
         "06:00:00-08:59:00 1899-12-30"},
        {"ids in order, not as given", {{5, At(18, 0)}, {2, At(9, 0)}}, 2, "09:00:00-17:59:00 1899-12-30"},
        {"a later record replaces", {{1, At(6, 0)}, {2, At(9, 0)}, {1, At(7, 0)}}, 1, "07:00:00-08:59:00 1899-12-30"},
        {"a block the set lacks", {{1, At(6, 0)}}, 4, "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(Span(TimeBlockSet(c.blocks), c.id), c.span) << c.name;
}

TEST(TimeBlockSet, Differences)
{
    const TimeBlockSet::Blocks day = {{1, At(6, 0)}, {2, At(9, 0)}, {3, At(12, 0)}};
    struct Case {
        const char* name;
        TimeBlockSet::Blocks other;
        bool differs;
    };
    // Ends count as well as starts: block 3 of `day` wraps to 05:59, but a block 4 at 15:00 makes
    // it end at 14:59.
    const Case cases[] = {
        {"the same", day, false},
        {"seconds only", {{1, At(6, 0, 30)}, {2, At(9, 0, 59)}, {3, At(12, 0, 1)}}, false},
        {"another start", {{1, At(6, 0)}, {2, At(9, 1)}, {3, At(12, 0)}}, true},
        {"another end (the next start moved)", {{1, At(6, 0)}, {2, At(9, 0)}, {3, At(12, 0)}, {4, At(15, 0)}}, true},
        {"a block fewer", {{1, At(6, 0)}, {2, At(9, 0)}}, true},
        {"another id", {{1, At(6, 0)}, {2, At(9, 0)}, {4, At(12, 0)}}, true},
    };
    for (const Case& c : cases) {
        // Asked in both directions, because the answer must not depend on which set holds the
        // extra block.
        EXPECT_EQ(TimeBlockSet(day).Differs(TimeBlockSet(c.other)), c.differs) << c.name;
        EXPECT_EQ(TimeBlockSet(c.other).Differs(TimeBlockSet(day)), c.differs) << c.name;
    }
}

} // namespace
