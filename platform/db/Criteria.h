#pragma once
// Criteria of Filter and Find: one comparison or several joined by AND,
// e.g. "MeasCategoryID = 2" or "DateTime > #03/14/2001 9:05:00 PM#".
// Texts compare without regard to case, as the stores' names always did.
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Value.h"

namespace platform::db {

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

struct Criterion {
    std::string field;
    CompareOp op = CompareOp::Equal;
    Value value;
};

// How a date literal #a/b/c ...# is read; a literal whose first part has four
// digits is always read year first.
enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

struct Criteria {
    std::vector<Criterion> terms; // all must hold

    // Parses "field op literal [AND field op literal ...]". A field may be
    // written [in brackets]; op is one of = <> < > <= >=; a literal is a
    // number, a 'text' (quotes doubled inside), a #date# or NULL (only with =
    // and <>). Parentheses around a comparison are allowed. Anything else
    // raises DbError (invalid argument).
    static Criteria parse(std::string_view text, DateOrder order = DateOrder::MonthDayYear);
};

// The OLE automation date of a calendar date and time of day.
double makeOleDate(int year, int month, int day, int hour = 0, int minute = 0, double second = 0);

} // namespace platform::db
