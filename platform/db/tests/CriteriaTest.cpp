/*
 * Checks how makeOleDate counts days and how Criteria::parse reads a comparison into a field, an
 * operator and a typed value. Accepted and refused texts stand in two parameter tables, each run
 * through one test body, so a new case needs only a new row.
 */
#include <gtest/gtest.h>

#include "platform/db/Criteria.h"
#include "platform/db/DbError.h"

namespace platform::db {
namespace {

TEST(OleDate, CountsDaysFrom1899_12_30)
{
    EXPECT_DOUBLE_EQ(makeOleDate(1899, 12, 30), 0.0);
    // 21:05 is 1265 of the day's 1440 minutes, added as a fraction to day 36964.
    EXPECT_DOUBLE_EQ(makeOleDate(2001, 3, 14, 21, 5, 0), 36964.0 + (21 * 60 + 5) / 1440.0);
    EXPECT_DOUBLE_EQ(makeOleDate(1800, 1, 1), -36522.0);
    // Before day zero the time still counts away from zero: 06:00 on day -1 is -1.25, not -0.75.
    EXPECT_DOUBLE_EQ(makeOleDate(1899, 12, 29, 6), -1.25);
}

struct Parsed {
    const char* text;
    DateOrder order;
    const char* field;
    CompareOp op;
    Value value;
};

class CriteriaParse : public ::testing::TestWithParam<Parsed> {};

TEST_P(CriteriaParse, ReadsOneComparison)
{
    const Parsed& p = GetParam();
    const Criteria c = Criteria::parse(p.text, p.order);
    ASSERT_EQ(c.terms.size(), 1u);
    EXPECT_EQ(c.terms[0].field, p.field);
    EXPECT_EQ(c.terms[0].op, p.op);
    // Value equality also compares the kind, so "2" must be read as an Integer, not as a Real 2.0.
    EXPECT_EQ(c.terms[0].value, p.value);
}

// The date order decides between 03/14/2001 and 14/03/2001, while a leading year is read the same
// under DayMonthYear. 12:00:00 AM is midnight and adds no fraction.
INSTANTIATE_TEST_SUITE_P(
    Forms, CriteriaParse,
    ::testing::Values(Parsed{"MeasCategoryID = 2", DateOrder::MonthDayYear, "MeasCategoryID", CompareOp::Equal,
                             Value(std::int64_t{2})},
                      Parsed{"[Last Name]<>'O''Hara'", DateOrder::MonthDayYear, "Last Name", CompareOp::NotEqual,
                             Value("O'Hara")},
                      Parsed{"(Dose <= -1.5)", DateOrder::MonthDayYear, "Dose", CompareOp::LessEqual, Value(-1.5)},
                      Parsed{"DateTime > #03/14/2001 9:05:00 PM#", DateOrder::MonthDayYear, "DateTime",
                             CompareOp::Greater, Value::date(makeOleDate(2001, 3, 14, 21, 5, 0))},
                      Parsed{"DateTime >= #14/03/2001 21:05:00#", DateOrder::DayMonthYear, "DateTime",
                             CompareOp::GreaterEqual, Value::date(makeOleDate(2001, 3, 14, 21, 5, 0))},
                      Parsed{"DateTime < #2001/03/14 12:00:00 AM#", DateOrder::DayMonthYear, "DateTime",
                             CompareOp::Less, Value::date(makeOleDate(2001, 3, 14))},
                      Parsed{"Note = NULL", DateOrder::MonthDayYear, "Note", CompareOp::Equal, Value::null()}));

class CriteriaRefused : public ::testing::TestWithParam<const char*> {};

TEST_P(CriteriaRefused, RaisesInvalidArgument)
{
    try {
        Criteria::parse(GetParam());
        FAIL() << "accepted " << GetParam();
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), kErrInvalidArgument);
    }
}

// NULL is refused after an ordering operator, though "Note = NULL" is accepted above.
INSTANTIATE_TEST_SUITE_P(Malformed, CriteriaRefused,
                         ::testing::Values("", "Name", "Name = ", "Name = 'open", "= 3", "A = 1 OR B = 2", "A = 1 AND",
                                           "D = #13/45/2001#", "D = #1/2/2001 25:00#", "N > NULL", "(A = 1", "A ~ 1",
                                           "A = 1; DROP TABLE X"));

} // namespace
} // namespace platform::db
