// Field checks against criteria descriptors, on the cases the stores rely on.
#include <gtest/gtest.h>

#include <cmath>

#include "data/common/CriteriaTables.h"
#include "data/common/FieldValidators.h"

namespace {

using namespace validation;

// Hands CheckNumber the descriptor's fields one by one. The descriptor holds applicability as a
// number, and only 1 counts as applicable.
Code number(double value, const criteria::Numeric& d)
{
    return CheckNumber(value, d.bApplicable == 1, d.dMinValue, d.dMaxValue, d.dDefaultValue);
}
Code text(std::string_view s, const criteria::Text& d)
{
    // The limit is in characters, so the text is counted by CharacterCount before the check; its
    // size in bytes would refuse "Ä" in a field of one.
    return CheckText(CharacterCount(s), d.bApplicable == 1, d.bRequired == 1, d.nMaxLen);
}

// A field's default passes even outside its limits: for KetonesHigh -1 is valid while -2 is below
// the limit. NaN has its own code because it compares false with both limits, so a plain range
// test would let it through. A field that is not applicable accepts even NaN.
TEST(FieldValidators, NumbersKeepToTheirRangeExceptTheDefault)
{
    struct Case {
        double value;
        criteria::Numeric descr;
        Code expected;
    } cases[] = {
        {-1, criteria::target_info::KetonesHigh, kValid}, // the default stands for "not given"
        {0, criteria::basal_profile::Insulin, kValid},
        {-2, criteria::target_info::KetonesHigh, kBelowLimit},
        {6, criteria::target_info::KetonesHigh, kAboveLimit},
        {1000, criteria::diary_data::BGValue, kAboveLimit},
        {127.9, criteria::diary_data::Dose, kValid},
        {128, criteria::diary_data::Dose, kAboveLimit},
        {5, criteria::meter_options::BGUnits, kValid}, // not applicable
        {0, criteria::diary_data::DayOfWeek, kValid},
        {std::nan(""), criteria::diary_data::BGValue, kInvalidValue},
        {std::nan(""), criteria::meter_options::BGUnits, kValid}, // not applicable
        {-HUGE_VAL, criteria::diary_data::BGValue, kBelowLimit},
        {HUGE_VAL, criteria::diary_data::Dose, kAboveLimit},
    };
    for (const Case& c : cases) {
        // Names the failing case by its value, since the expectation below is shared by the whole
        // table.
        SCOPED_TRACE(c.value);
        EXPECT_EQ(number(c.value, c.descr), c.expected);
    }
}

TEST(FieldValidators, TextsKeepToTheirLengthInCharacters)
{
    using namespace criteria::patient_info;
    // The maximum itself still fits: 40 characters pass, 41 do not.
    EXPECT_EQ(text(std::string(40, 'a'), FirstName), kValid);
    EXPECT_EQ(text(std::string(41, 'a'), FirstName), kTextExceedsMaxLen);
    // Empty text is refused only where the descriptor requires the field, as LastName does and
    // AddrLine2 does not.
    EXPECT_EQ(text("", LastName), kRequiredDataMissing);
    EXPECT_EQ(text("", AddrLine2), kValid);
    EXPECT_EQ(text("ÄÖ", MiddleInitial), kTextExceedsMaxLen);
    EXPECT_EQ(text("Ä", MiddleInitial), kValid); // one character, two bytes
    // The test owns this raw BSTR. A failed EXPECT does not leave the function, so the string is
    // freed either way.
    BSTR b = platform::com::AllocBstr("Zoë");
    EXPECT_EQ(CharacterCount(b), 3u);
    SysFreeString(b);
}

TEST(FieldValidators, DatesBefore1800AreRefused)
{
    const DATE day1800 = MinimumDate();
    // Day 0 of an OLE date is 1899-12-30, and 1800-01-01 lies 36,522 days before it.
    EXPECT_DOUBLE_EQ(day1800, -36522.0);
    EXPECT_EQ(CheckDateTime(day1800, true, true), kValid);
    EXPECT_EQ(CheckDateTime(day1800 - 1, true, true), kInvalidDate); // 1799-12-31
    // In a negative OLE date the fraction still counts forward from midnight, so -36522.5 is noon
    // of the first allowed day although it is the smaller number. Comparing the raw value with the
    // minimum would refuse it.
    EXPECT_EQ(CheckDateTime(day1800 - 0.5, true, true), kValid);     // 1800-01-01 12:00 counts up from the day
    EXPECT_EQ(CheckDateTime(day1800 - 1, true, false), kValid);      // time only
    EXPECT_EQ(CheckDateTime(1e9, true, true), kInvalidDateTime);
    EXPECT_EQ(CheckDateTime(1e9, false, true), kValid);
}

TEST(FieldValidators, EventsLieInFourRanges)
{
    // Probes the edges of the ranges -33 to -1, 0 to 6, 8 to 15 and 17 to 44; the next line takes
    // the gaps at 7 and 16 and the first value past each outer end.
    for (int e : {0, 6, 8, 15, 17, 44, -1, -33}) EXPECT_TRUE(IsValidEvent(e)) << e;
    for (int e : {7, 16, 45, -34}) EXPECT_FALSE(IsValidEvent(e)) << e;
}

TEST(FieldValidators, BloodGlucoseTargetsKeepTheirOrder)
{
    // The order is strict, so equal levels fail: 120 over 120 faults the high target, 70 over 70
    // the low one. Each target gets its own code, and a fault in one leaves the other valid.
    struct Case {
        double high, low, hypo;
        Code highResult, lowResult;
    } cases[] = {
        {120, 120, 50, kHighTargetBelowLow, kValid},
        {140, 70, 70, kValid, kLowTargetBelowHypo},
        {140, 70, 50, kValid, kValid},
    };
    for (const Case& c : cases) {
        Code high, low;
        CheckTargetLevels(c.high, c.low, c.hypo, high, low);
        EXPECT_EQ(high, c.highResult);
        EXPECT_EQ(low, c.lowResult);
    }
}

TEST(FieldValidators, ReportWritesTheResultAndTellsValidity)
{
    std::int32_t result = -1;
    EXPECT_EQ(Report(kValid, &result), S_OK);
    EXPECT_EQ(result, kValid);
    // An invalid code is still written to the result; the HRESULT only tells that the check
    // failed.
    EXPECT_EQ(Report(kAboveLimit, &result), E_FAIL);
    EXPECT_EQ(result, kAboveLimit);
    EXPECT_EQ(Report(kValid, static_cast<std::int32_t*>(nullptr)), E_POINTER);
}

} // namespace

#include "platform/db/Criteria.h"

namespace {

TEST(CriteriaTables, BasalProfileDatesSpan1996To2059)
{
    EXPECT_DOUBLE_EQ(criteria::basal_profile::kEarliestDate, platform::db::makeOleDate(1996, 1, 1));
    // The time of day makes this a fraction, hence the tolerance: 1e-9 of a day is under 0.1 ms,
    // so a limit one second off still fails.
    EXPECT_NEAR(criteria::basal_profile::kLatestDate, platform::db::makeOleDate(2059, 12, 31, 23, 59, 59), 1e-9);
}

} // namespace
