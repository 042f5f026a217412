// The pump area: which profiles it takes, how it hands them out, a new
// patient's configuration, and its rows in PUMP, BASAL_PROFILE and
// BASAL_PROFILE_SEGMENTS.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "BasalProfiles.h"
#include "CPump.h"
#include "PatientDatabase.h"
#include "data/common/MptErrors.h"
#include "platform/db/Criteria.h"

namespace MetaPatient::testing {
namespace {

using namespace VELMETAPATIENTLib;
using Profiles = CPump::Profiles;

// NaN compares false with either limit of a range, so plain below and above tests would let it
// through; the validation needs a check of its own for it.
const double c_nan = std::numeric_limits<double>::quiet_NaN();

// The profiles the area hands out, none when that failed.
std::vector<_S_BASAL_PROFILE> Held(const CPump& area)
{
    // Both start values mark a call that gave nothing. The failed expectation is recorded without
    // ending the test, and the null array then yields an empty vector.
    _S_BASAL_PROFILE* held = nullptr;
    std::int16_t count = -1;
    EXPECT_EQ(area.GetAllBasalProfiles(&held, &count), S_OK);
    // Copied before the array is freed, since the caller owns what GetAllBasalProfiles hands out.
    // With a null array the length is 0, so a count still at -1 is not used as an offset.
    std::vector<_S_BASAL_PROFILE> out(held, held + (held ? count : 0));
    CoTaskMemFree(held);
    return out;
}

void ExpectProfiles(const std::vector<_S_BASAL_PROFILE>& held, const Profiles& expected)
{
    // The size must be settled before the loop, which reads four entries; a shorter vector would
    // be read past its end. ASSERT_EQ leaves just this helper, so the calling test goes on.
    ASSERT_EQ(held.size(), 4u);
    for (int i = 0; i < 4; ++i) ExpectProfile(held[i], expected[i], i);
}

// Four profiles as handed out by a new patient: numbered, no segments.
Profiles NoSegments() { return {Profile(1, {}), Profile(2, {}), Profile(3, {}), Profile(4, {})}; }

// Four profiles with segments of their own, the first starting at midnight.
Profiles Filled()
{
    // The date matters for profiles that name an insulin, where validation holds it to 1996
    // through 2059. A DATE counts days, so set + 1 in profile 2 is 15 March 2026, 09:30.
    const DATE set = platform::db::makeOleDate(2026, 3, 14, 9, 30);
    // Other tests lean on these numbers. The segment counts 3, 4, 1 and 12 add up to the 20 rows
    // expected in the database, profile 2 has a zero rate at 04:30 that must survive as a real
    // segment, and profile 4 fills the limit of twelve.
    return {Profile(1, {{At(0), 0.8}, {At(6), 1.2}, {At(22), 0.9}}, set, 4),
            Profile(2, {{At(0), 0.5}, {At(4, 30), 0.0}, {At(7), 1.5}, {At(12), 9.9}}, set + 1, 23),
            Profile(3, {{At(1), 0.1}}),
            Profile(4,
                    {{At(0), 1.0},
                     {At(2), 1.1},
                     {At(4), 1.2},
                     {At(6), 1.3},
                     {At(8), 1.4},
                     {At(10), 1.5},
                     {At(12), 1.6},
                     {At(14), 1.7},
                     {At(16), 1.8},
                     {At(18), 1.9},
                     {At(20), 2.0},
                     {At(22), 2.1}},
                    set, 1)};
}

// Initialize(0) sets up an area with no patient behind it. The same configuration is then looked
// at twice: as handed out, where unused places vanish, and as GetDefaultProfiles gives it, where
// they count.
TEST(PumpArea, ANewPatientHasThePumpOffProfileOneActiveAndFourProfilesWithoutSegments)
{
    CPump area;
    ASSERT_EQ(area.Initialize(0), S_OK);
    // Neither -1 is an expected answer, so a getter that returned S_OK without writing would show.
    std::int32_t enabled = -1;
    std::int16_t active = -1;
    ASSERT_EQ(area.GetPumpStatus(&enabled), S_OK);
    ASSERT_EQ(area.GetActiveProfileNumber(&active), S_OK);
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(active, 1);
    ExpectProfiles(Held(area), NoSegments());

    // Stored, a new patient's profile holds twelve unused places.
    for (const _S_BASAL_PROFILE& p : CPump::GetDefaultProfiles()) {
        // The count is 12 although no place is used, so a count alone does not tell how many real
        // segments a default profile has; IsEmptySegment does.
        EXPECT_EQ(p.nNumSegments, 12);
        for (const _S_BASAL_SEGMNT& s : p.basalSegments) EXPECT_TRUE(CPump::IsEmptySegment(s));
    }
}

// Segments as put, in that order, and as handed out.
struct HandOutCase {
    const char* name;
    // Put alone into a new area, so it can carry any number from 1 to 4.
    _S_BASAL_PROFILE given;
    // What the area answers for that number; the other three profiles are expected to stay without
    // segments.
    _S_BASAL_PROFILE handedOut;
};

class BasalHandOut : public ::testing::TestWithParam<HandOutCase> {};

TEST_P(BasalHandOut, UsedSegmentsSortedByStartAndEmptyOnesLeftOut)
{
    const HandOutCase& c = GetParam();
    CPump area;
    ASSERT_EQ(area.Initialize(0), S_OK);
    ASSERT_EQ(area.PutBasalProfiles(&c.given, 1), S_OK);
    // Starts from a new patient's four profiles and swaps in the one that was put. Numbers run
    // from 1 and places from 0, so profile 4 is compared at index 3.
    Profiles expected = NoSegments();
    expected[c.given.nProfileNumber - 1] = c.handedOut;
    ExpectProfiles(Held(area), expected);
}

// Changes the count and leaves the segments themselves alone, which is how a case gets data lying
// past the count.
_S_BASAL_PROFILE WithCount(_S_BASAL_PROFILE p, std::int16_t count)
{
    p.nNumSegments = count;
    return p;
}

// A segment is empty when it starts at midnight with rate 0: {At(0), 0.0} goes, but {At(0), 0.7}
// and {At(13), 0.0} stay. Sorting has to be stable: 08:00 at 2.0, 03:00 at 1.0, 08:00 at 0.5 comes
// out as 03:00, then 2.0 before 0.5. Where the count is lowered to 2, the third rate of 10.5 is
// above the limit of 9.9, so the put can succeed only if places past the count are ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, BasalHandOut,
    ::testing::Values(
        HandOutCase{"MidnightSegmentIsARealSegment", Profile(1, {{At(6), 1.2}, {At(0), 0.8}, {At(22), 0.9}}),
                    Profile(1, {{At(0), 0.8}, {At(6), 1.2}, {At(22), 0.9}})},
        HandOutCase{"OnlyAMidnightSegment", Profile(2, {{At(0), 0.1}}), Profile(2, {{At(0), 0.1}})},
        HandOutCase{"RisingStartsKeepTheirOrder", Profile(3, {{At(0), 0.4}, {At(5), 0.6}, {At(23, 59), 9.9}}),
                    Profile(3, {{At(0), 0.4}, {At(5), 0.6}, {At(23, 59), 9.9}})},
        HandOutCase{"FallingStartsAreSorted", Profile(4, {{At(20), 1.0}, {At(10), 2.0}, {At(0), 3.0}}),
                    Profile(4, {{At(0), 3.0}, {At(10), 2.0}, {At(20), 1.0}})},
        HandOutCase{"EqualStartsKeepTheirOrder", Profile(1, {{At(8), 2.0}, {At(3), 1.0}, {At(8), 0.5}}),
                    Profile(1, {{At(3), 1.0}, {At(8), 2.0}, {At(8), 0.5}})},
        HandOutCase{"EmptySegmentsAreLeftOut", Profile(2, {{At(0), 0.0}, {At(0), 0.7}, {At(0), 0.0}, {At(9), 1.0}}),
                    Profile(2, {{At(0), 0.7}, {At(9), 1.0}})},
        HandOutCase{"AZeroRateAfterMidnightIsKept", Profile(3, {{At(0), 0.0}, {At(13), 0.0}}),
                    Profile(3, {{At(13), 0.0}})},
        HandOutCase{"OnlyEmptySegments", Profile(4, {{At(0), 0.0}, {At(0), 0.0}}), Profile(4, {})},
        HandOutCase{"SegmentsPastTheCountAreNotTaken",
                    WithCount(Profile(1, {{At(0), 0.5}, {At(2), 0.6}, {At(1), 10.5}}), 2),
                    Profile(1, {{At(0), 0.5}, {At(2), 0.6}})},
        HandOutCase{"TwelveSegments", Filled()[3], Filled()[3]}),
    [](const auto& info) { return std::string(info.param.name); });

// One change to a valid profile, the validation field it shows in, and the result.
struct FieldCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    void (*change)(_S_BASAL_PROFILE&);
    // Picks the one result the case is about; the other fields are not compared.
    _E_VALIDATION (*field)(const _S_BASAL_PROFILE_VALIDATION&);
    // Also decides the fate of the whole profile: DATA_VALID means it is taken, anything else that
    // it is refused.
    _E_VALIDATION expected;
};

_E_VALIDATION Number(const _S_BASAL_PROFILE_VALIDATION& v) { return v.nProfileNumber; }
_E_VALIDATION Date(const _S_BASAL_PROFILE_VALIDATION& v) { return v.dtDateTime; }
_E_VALIDATION Insulin(const _S_BASAL_PROFILE_VALIDATION& v) { return v.eInsulin; }
_E_VALIDATION Count(const _S_BASAL_PROFILE_VALIDATION& v) { return v.nNumSegments; }
// Index 2 is the 07:00 segment, in the middle of the four, so a check that looked at the first
// place alone would be noticed.
_E_VALIDATION Start2(const _S_BASAL_PROFILE_VALIDATION& v) { return v.basalSegments[2].dtStartTime; }
_E_VALIDATION Rate0(const _S_BASAL_PROFILE_VALIDATION& v) { return v.basalSegments[0].dFlowRate; }
_E_VALIDATION Rate2(const _S_BASAL_PROFILE_VALIDATION& v) { return v.basalSegments[2].dFlowRate; }
// The last of the twelve places, in use once a case has swapped in the full profile 4.
_E_VALIDATION Rate11(const _S_BASAL_PROFILE_VALIDATION& v) { return v.basalSegments[11].dFlowRate; }

// Profile 2 of Filled(): four segments rising from midnight, insulin 23, set in 2026.
void SetDate(_S_BASAL_PROFILE& p, int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    // With the time left out the moment is midnight, so 1 January 1996 is the very start of the
    // accepted range and 1 January 2060 the first moment past it.
    p.dtDateTime = platform::db::makeOleDate(year, month, day, hour, minute, second);
}

class BasalValidation : public ::testing::TestWithParam<FieldCase> {};

TEST_P(BasalValidation, EachFieldByItsRange)
{
    const FieldCase& c = GetParam();
    CPump area;
    ASSERT_EQ(area.Initialize(0), S_OK);
    // The base profile is valid as it stands, so the one change accounts for the outcome. It names
    // an insulin, which brings the date limits into play.
    _S_BASAL_PROFILE profile = Filled()[1];
    c.change(profile);
    _S_BASAL_PROFILE_VALIDATION valid{};
    // One bad field refuses the call as a whole. The same code is expected from validating and
    // from putting, so PutBasalProfiles has to apply the same rules before it changes anything.
    const HRESULT expected = c.expected == DATA_VALID ? S_OK : E_MPT_INVALID_DATA;
    EXPECT_EQ(area.ValidateBasalProfiles(&profile, &valid, 1), expected);
    EXPECT_EQ(c.field(valid), c.expected);

    EXPECT_EQ(area.PutBasalProfiles(&profile, 1), expected);
    if (expected != S_OK) ExpectProfiles(Held(area), NoSegments()); // refused: nothing changed
}

// Both limits belong to the range: 0.0 and 9.9 pass, while 9.9000001 fails, so a rate is compared
// without rounding it to one decimal. The date limits depend on the insulin: a day in 1995 is
// below the limit with insulin 23, yet valid with insulin 0. NaN and a day before 1800 get codes
// of their own instead of a limit code, while an infinite rate counts as above the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, BasalValidation,
    ::testing::Values(
        FieldCase{"Rate9_9", [](_S_BASAL_PROFILE& p) { p.basalSegments[2].dFlowRate = 9.9; }, Rate2, DATA_VALID},
        FieldCase{"Rate10", [](_S_BASAL_PROFILE& p) { p.basalSegments[2].dFlowRate = 10.0; }, Rate2,
                  DATA_ABOVE_LIMIT},
        FieldCase{"RateJustAbove9_9", [](_S_BASAL_PROFILE& p) { p.basalSegments[0].dFlowRate = 9.9000001; }, Rate0,
                  DATA_ABOVE_LIMIT},
        FieldCase{"RateZero", [](_S_BASAL_PROFILE& p) { p.basalSegments[0].dFlowRate = 0.0; }, Rate0, DATA_VALID},
        FieldCase{"RateBelowZero", [](_S_BASAL_PROFILE& p) { p.basalSegments[0].dFlowRate = -0.1; }, Rate0,
                  DATA_BELOW_LIMIT},
        FieldCase{"RateNotANumber", [](_S_BASAL_PROFILE& p) { p.basalSegments[2].dFlowRate = c_nan; }, Rate2,
                  DATA_INVALID_VALUE},
        FieldCase{"RateInfinite", [](_S_BASAL_PROFILE& p) { p.basalSegments[2].dFlowRate = INFINITY; }, Rate2,
                  DATA_ABOVE_LIMIT},
        FieldCase{"StartNotANumber", [](_S_BASAL_PROFILE& p) { p.basalSegments[2].dtStartTime = c_nan; }, Start2,
                  DATA_INVALID_DATE_TIME},
        FieldCase{"StartLastMinute", [](_S_BASAL_PROFILE& p) { p.basalSegments[2].dtStartTime = At(23, 59); },
                  Start2, DATA_VALID},
        FieldCase{"StartsFalling",
                  [](_S_BASAL_PROFILE& p) { std::swap(p.basalSegments[0], p.basalSegments[3]); }, Start2,
                  DATA_VALID},
        FieldCase{"OneSegment", [](_S_BASAL_PROFILE& p) { p.nNumSegments = 1; }, Count, DATA_VALID},
        FieldCase{"NoSegments", [](_S_BASAL_PROFILE& p) { p.nNumSegments = 0; }, Count, DATA_BELOW_LIMIT},
        FieldCase{"MinusOneSegments", [](_S_BASAL_PROFILE& p) { p.nNumSegments = -1; }, Count, DATA_BELOW_LIMIT},
        FieldCase{"TwelveSegments", [](_S_BASAL_PROFILE& p) { p = Filled()[3]; }, Rate11, DATA_VALID},
        FieldCase{"ThirteenSegments", [](_S_BASAL_PROFILE& p) { p.nNumSegments = 13; }, Count, DATA_ABOVE_LIMIT},
        FieldCase{"SegmentsPastTheCountAreNotChecked",
                  [](_S_BASAL_PROFILE& p) {
                      // With a count of 2 the places in use are 0 and 1. The NaN sits in place 2
                      // and would refuse the profile if the check ran over the whole array.
                      p.nNumSegments = 2;
                      p.basalSegments[2].dFlowRate = c_nan;
                  },
                  Count, DATA_VALID},
        FieldCase{"ProfileZero", [](_S_BASAL_PROFILE& p) { p.nProfileNumber = 0; }, Number, DATA_BELOW_LIMIT},
        FieldCase{"ProfileFour", [](_S_BASAL_PROFILE& p) { p.nProfileNumber = 4; }, Number, DATA_VALID},
        FieldCase{"ProfileFive", [](_S_BASAL_PROFILE& p) { p.nProfileNumber = 5; }, Number, DATA_ABOVE_LIMIT},
        FieldCase{"Insulin24", [](_S_BASAL_PROFILE& p) { p.eInsulin = _E_INSULIN(24); }, Insulin, DATA_ABOVE_LIMIT},
        FieldCase{"InsulinMinusOne", [](_S_BASAL_PROFILE& p) { p.eInsulin = _E_INSULIN(-1); }, Insulin,
                  DATA_BELOW_LIMIT},
        FieldCase{"InsulinAndDateIn1995", [](_S_BASAL_PROFILE& p) { SetDate(p, 1995, 12, 31, 23, 59, 59); }, Date,
                  DATA_BELOW_LIMIT},
        FieldCase{"InsulinAndFirstDayOf1996", [](_S_BASAL_PROFILE& p) { SetDate(p, 1996, 1, 1); }, Date, DATA_VALID},
        FieldCase{"InsulinAndLastSecondOf2059", [](_S_BASAL_PROFILE& p) { SetDate(p, 2059, 12, 31, 23, 59, 59); },
                  Date, DATA_VALID},
        FieldCase{"InsulinAndDateIn2060", [](_S_BASAL_PROFILE& p) { SetDate(p, 2060, 1, 1); }, Date,
                  DATA_ABOVE_LIMIT},
        FieldCase{"InsulinAndNoDate", [](_S_BASAL_PROFILE& p) { p.dtDateTime = 0; }, Date, DATA_BELOW_LIMIT},
        FieldCase{"NoInsulinAndDateIn1995",
                  [](_S_BASAL_PROFILE& p) {
                      // Without an insulin the limits of 1996 and 2059 do not apply, which is why
                      // a date in 1995 passes here.
                      p.eInsulin = _E_INSULIN(0);
                      SetDate(p, 1995, 6, 1);
                  },
                  Date, DATA_VALID},
        FieldCase{"DateNotANumber", [](_S_BASAL_PROFILE& p) { p.dtDateTime = c_nan; }, Date,
                  DATA_INVALID_DATE_TIME},
        FieldCase{"DateBefore1800",
                  [](_S_BASAL_PROFILE& p) {
                      // Takes the limits of 1996 and 2059 out of play, so what remains is whether
                      // the date itself is acceptable.
                      p.eInsulin = _E_INSULIN(0);
                      SetDate(p, 1799, 12, 31);
                  },
                  Date, DATA_INVALID_DATE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PumpArea, ValidationStopsAfterTheFirstFailingProfile)
{
    // The area is not initialised here, so validation must not depend on loaded profiles.
    CPump area;
    Profiles profiles = Filled();
    // Two faults in the second profile and one in the third tell stopping at a field from stopping
    // at a profile: both faults of the second must show, the one in the third must not.
    profiles[1].basalSegments[1].dFlowRate = 10.0;
    profiles[1].nProfileNumber = 7;
    profiles[2].nNumSegments = 13;
    _S_BASAL_PROFILE_VALIDATION valid[4];
    // 77 is none of the results expected here, so a slot that still holds it after the call was
    // not written.
    for (auto& v : valid) v.nNumSegments = v.nProfileNumber = _E_VALIDATION(77);
    EXPECT_EQ(area.ValidateBasalProfiles(profiles.data(), valid, 4), E_MPT_INVALID_DATA);
    EXPECT_EQ(valid[0].nNumSegments, DATA_VALID);
    EXPECT_EQ(valid[1].nProfileNumber, DATA_ABOVE_LIMIT); // every field of the failing profile is marked
    EXPECT_EQ(valid[1].basalSegments[1].dFlowRate, DATA_ABOVE_LIMIT);
    EXPECT_EQ(valid[1].nNumSegments, DATA_VALID);
    EXPECT_EQ(valid[2].nNumSegments, _E_VALIDATION(77)); // never reached
}

TEST(PumpArea, OneToFourProfilesAreTakenEachReplacingOnlyTheProfileOfItsNumber)
{
    CPump area;
    ASSERT_EQ(area.Initialize(0), S_OK);
    Profiles profiles = Filled();
    _S_BASAL_PROFILE_VALIDATION valid[4]{};
    // The profiles are valid, so the count is the sole reason for the refusal. It has to come
    // before the data is read: the array holds four entries, and a count of 5 would run past its
    // end.
    for (std::int16_t count : {0, 5, -1}) {
        EXPECT_EQ(area.ValidateBasalProfiles(profiles.data(), valid, count), E_MPT_INVALID_ARG) << count;
        EXPECT_EQ(area.PutBasalProfiles(profiles.data(), count), E_MPT_INVALID_ARG) << count;
    }
    ExpectProfiles(Held(area), NoSegments());

    // This profile is first in the call but carries number 3, and the area must go by the number.
    ASSERT_EQ(area.PutBasalProfiles(&profiles[2], 1), S_OK);
    Profiles expected = NoSegments();
    expected[2] = profiles[2];
    ExpectProfiles(Held(area), expected);

    // Given out of order, each lands in the place of its number.
    const _S_BASAL_PROFILE twoAndOne[] = {profiles[1], profiles[0]};
    ASSERT_EQ(area.PutBasalProfiles(twoAndOne, 2), S_OK);
    // Profile 3 from the earlier put stays in expected, so this second put must leave it alone.
    expected[0] = profiles[0], expected[1] = profiles[1];
    ExpectProfiles(Held(area), expected);
}

TEST(PumpArea, TheActiveProfileIsOneToFourAndTheStatusIsKeptAsGiven)
{
    CPump area;
    ASSERT_EQ(area.Initialize(0), S_OK);
    struct Case {
        std::int16_t number;
        HRESULT expected;
        std::int16_t active; // afterwards
    };
    // The cases run on one area and build on each other: 4 is taken, 5 and 0 are refused and leave
    // 4, 1 is taken, and -1 leaves 1.
    const Case cases[] = {{4, S_OK, 4}, {5, E_MPT_INVALID_ARG, 4},  {0, E_MPT_INVALID_ARG, 4},
                          {1, S_OK, 1}, {-1, E_MPT_INVALID_ARG, 1}, {3, S_OK, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(area.PutActiveProfileNumber(c.number), c.expected) << c.number;
        std::int16_t active = 0;
        ASSERT_EQ(area.GetActiveProfileNumber(&active), S_OK);
        EXPECT_EQ(active, c.active) << c.number;
    }
    // 7 is taken just like 0 and 1: unlike the active number, the status has no range check.
    for (std::int32_t status : {1, 0, 7}) {
        ASSERT_EQ(area.PutPumpStatus(status), S_OK);
        std::int32_t held = -1;
        ASSERT_EQ(area.GetPumpStatus(&held), S_OK);
        EXPECT_EQ(held, status);
    }
}

TEST(PumpArea, CriteriaAreFixed)
{
    CPump area;
    _S_BASAL_PROFILE_CRITERIA c{};
    ASSERT_EQ(area.GetValidationCriteria(&c), S_OK);
    struct Numeric {
        const char* name;
        // A reference into c, so the table reads what GetValidationCriteria filled in, and c has
        // to outlive it.
        const _S_NUMERIC_DESCR& d;
        double min, max, def;
        std::uint16_t precision;
        double increment;
    };
    // The insulin's default of 0 lies below its minimum of 1 and means none given, a value
    // validation accepts. Everything is compared for exact equality, so the criteria must hold the
    // same doubles as the literals 9.9 and 0.1.
    const Numeric numbers[] = {
        {"intProfileNumber", c.intProfileNumber, 1, 4, 1, 0, 1},
        {"intInsulin", c.intInsulin, 1, 23, 0, 0, 1},
        {"intNumSegments", c.intNumSegments, 1, 12, 1, 0, 1},
        {"fpFlowRate", c.basalSegment.fpFlowRate, 0, 9.9, 0, 1, 0.1},
    };
    for (const Numeric& x : numbers) {
        EXPECT_EQ(x.d.bApplicable, 1) << x.name;
        EXPECT_EQ(x.d.dMinValue, x.min) << x.name;
        EXPECT_EQ(x.d.dMaxValue, x.max) << x.name;
        EXPECT_EQ(x.d.dDefaultValue, x.def) << x.name;
        EXPECT_EQ(x.d.nPrecision, x.precision) << x.name;
        EXPECT_EQ(x.d.dIncrement, x.increment) << x.name;
    }
    struct DateTime {
        const char* name;
        const _S_DATIME_DESCR& d;
        std::int32_t hasDate, currentDefaults;
    };
    // A profile's date defaults to the current date and time, so both flags are set. A segment's
    // start is a time of day without a date and defaults to the fixed 0.0, which is midnight.
    const DateTime dates[] = {{"datimDateTime", c.datimDateTime, 1, 1},
                              {"timStartTime", c.basalSegment.timStartTime, 0, 0}};
    for (const DateTime& x : dates) {
        EXPECT_EQ(x.d.bApplicable, 1) << x.name;
        EXPECT_EQ(x.d.bHasDate, x.hasDate) << x.name;
        EXPECT_EQ(x.d.bHasTime, 1) << x.name;
        EXPECT_EQ(x.d.bCurrentDateDefault, x.currentDefaults) << x.name;
        EXPECT_EQ(x.d.bCurrentTimeDefault, x.currentDefaults) << x.name;
        EXPECT_EQ(x.d.datimDefault, 0.0) << x.name;
    }
}

// Patients are stored through CPump itself, then counted or altered through SQL, so that what is
// written and what is read can be checked apart from each other.
class PumpStore : public PatientDatabase {
protected:
    // The table name goes into the SQL as text, so it has to be a table with an InternalPatientID
    // column.
    std::int64_t Rows(const char* table, std::uint32_t id)
    {
        return Scalar(std::string("SELECT COUNT(*) FROM ") + table + " WHERE InternalPatientID=" + std::to_string(id));
    }
    // A patient stored with the filled profiles, the pump on and profile 2 active.
    std::uint32_t StoredPatient(const char* last)
    {
        const std::uint32_t id = AddPatient("Ann", last);
        CPump area;
        Profiles profiles = Filled();
        // The calls run left to right and stop at the first failure. The area is initialised
        // before anything is put, and Save comes last so that it writes all of it. The answer 0
        // marks a failure, so a test can check the id before going on.
        if (id == 0 || area.Initialize(0) != S_OK || area.PutBasalProfiles(profiles.data(), 4) != S_OK ||
            area.PutPumpStatus(1) != S_OK || area.PutActiveProfileNumber(2) != S_OK || area.Save(id) != S_OK)
            return 0;
        return id;
    }
    // Returns nothing because ASSERT_EQ leaves the function with a bare return.
    void ExpectStatus(const CPump& area, std::int32_t enabled, std::int16_t active)
    {
        std::int32_t heldEnabled = -1;
        std::int16_t heldActive = -1;
        ASSERT_EQ(area.GetPumpStatus(&heldEnabled), S_OK);
        ASSERT_EQ(area.GetActiveProfileNumber(&heldActive), S_OK);
        EXPECT_EQ(heldEnabled, enabled);
        EXPECT_EQ(heldActive, active);
    }
};

// The other patient's rows must outlive the second save of this one, so rows have to be replaced
// by patient. The query finds a segment by its place: OFFSET 4 skips the three of profile 1 and
// the first of profile 2 and lands on 04:30. StartTime is a fraction of a day, so times 1440 it
// gives 4 * 60 + 30 = 270 minutes.
TEST_F(PumpStore, FourProfilesAndTheStatusReadBackAfterASave)
{
    const std::uint32_t other = StoredPatient("Other");
    const std::uint32_t id = StoredPatient("Pump");
    ASSERT_NE(id, 0u);
    CPump area;
    ASSERT_EQ(area.Initialize(id), S_OK);
    ExpectStatus(area, 1, 2);
    ExpectProfiles(Held(area), Filled());

    ASSERT_EQ(area.Save(id), S_OK); // saving again replaces the rows
    for (std::uint32_t patient : {id, other}) {
        EXPECT_EQ(Rows("BASAL_PROFILE", patient), 4);
        EXPECT_EQ(Rows("BASAL_PROFILE_SEGMENTS", patient), 3 + 4 + 1 + 12); // the zero-flow segment too
        EXPECT_EQ(Rows("PUMP", patient), 1);
    }
    // Segments are written in profile order and in the order they were given.
    EXPECT_EQ(Scalar("SELECT StartTime*1440 FROM BASAL_PROFILE_SEGMENTS WHERE InternalPatientID=" + std::to_string(id) +
                     " ORDER BY SegmentID LIMIT 1 OFFSET 4"),
              270);
    // A fresh area, so the comparison is with what the second save wrote and not with what the
    // first area still holds.
    CPump reopened;
    ASSERT_EQ(reopened.Initialize(id), S_OK);
    ExpectStatus(reopened, 1, 2);
    ExpectProfiles(Held(reopened), Filled());
}

TEST_F(PumpStore, APatientWithoutRowsHasANewPatientsConfiguration)
{
    const std::uint32_t id = AddPatient("Ann", "Rowless");
    ASSERT_NE(id, 0u);
    CPump area;
    // Finding no rows counts as success and not as a database error; the defaults take their
    // place.
    ASSERT_EQ(area.Initialize(id), S_OK);
    ExpectStatus(area, 0, 1);
    ExpectProfiles(Held(area), NoSegments());
    ASSERT_EQ(area.Save(id), S_OK);
    EXPECT_EQ(Rows("BASAL_PROFILE_SEGMENTS", id), 48); // the twelve unused places of each profile
    // Packs both columns into one number: pump off and profile 1 active give 0 * 10 + 1 = 1.
    EXPECT_EQ(
        Scalar("SELECT PumpEnabled * 10 + ActiveProfileNumber FROM PUMP WHERE InternalPatientID=" + std::to_string(id)),
        1);
}

TEST_F(PumpStore, StoredRowsOutsideTheUsualShapeAreReadAsFarAsTheyFit)
{
    const std::uint32_t id = StoredPatient("Odd");
    ASSERT_NE(id, 0u);
    const std::string patient = std::to_string(id);
    // A thirteenth segment of profile 4, a profile 9 and a profile 3 without segments.
    Execute("INSERT INTO BASAL_PROFILE_SEGMENTS (InternalPatientID, ProfileNumber, StartTime, FlowRate) VALUES (" +
            patient + ", 4, 0.99, 5.0)");
    Execute("INSERT INTO BASAL_PROFILE (InternalPatientID, ProfileNumber, ProfileDateTime, Insulin) VALUES (" +
            patient + ", 9, 0, 1)");
    Execute("DELETE FROM BASAL_PROFILE_SEGMENTS WHERE ProfileNumber=3 AND InternalPatientID=" + patient);
    // 0.99 of a day is about 23:45, later than the 22:00 start of the twelfth segment. The extra
    // one is therefore last by time as well as by insertion, and it is the one expected to be left
    // out.
    CPump area;
    ASSERT_EQ(area.Initialize(id), S_OK);
    Profiles expected = Filled();
    expected[2] = Profile(3, {});
    ExpectProfiles(Held(area), expected);

    ASSERT_EQ(area.Save(id), S_OK);
    // Reading left profile 9 out and saving replaces the patient's rows, so its row is gone and
    // four remain.
    EXPECT_EQ(Rows("BASAL_PROFILE", id), 4);
    // The thirteenth segment is gone as well, and profile 3, read without segments, gets no rows:
    // 3 + 4 + 12 = 19. A new patient's profile would have been written with twelve unused places.
    EXPECT_EQ(Rows("BASAL_PROFILE_SEGMENTS", id), 3 + 4 + 12);
}

// A change to a stored patient's rows that makes one step fail, and the step's log line.
struct StepCase {
    const char* name;
    const char* change; // % is the patient's id
    const char* context;
};

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second Test base
// besides the one PumpStore already has.
class PumpLoadFailure : public PumpStore, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PumpLoadFailure, IsLoggedAndASaveThenKeepsTheStoredRows)
{
    const StepCase& c = GetParam();
    const std::uint32_t id = StoredPatient(c.name);
    ASSERT_NE(id, 0u);
    std::string sql = c.change;
    // Fills in the first % and needs one to be there: without it find gives npos and replace
    // throws.
    sql.replace(sql.find('%'), 1, std::to_string(id));
    Execute(sql);
    // Counted after the change, so the later comparison is with the rows as the failing load found
    // them.
    const std::int64_t segments = Rows("BASAL_PROFILE_SEGMENTS", id);

    CPump area;
    EXPECT_EQ(area.Initialize(id), E_MPT_DATABASE_ERR);
    EXPECT_NE(install.ErrorLog().find(c.context), std::string::npos) << install.ErrorLog();
    // After a failed load the area does not hold the patient's data. Save must refuse, or it would
    // replace the stored rows with something else.
    EXPECT_EQ(area.Save(id), E_MPT_INVALID_ARG);
    EXPECT_EQ(Rows("BASAL_PROFILE", id), 4);
    EXPECT_EQ(Rows("BASAL_PROFILE_SEGMENTS", id), segments);
    EXPECT_EQ(Rows("PUMP", id), 1);
}

// A value no 16-bit binding can hold makes a read fail.
INSTANTIATE_TEST_SUITE_P(
    Steps, PumpLoadFailure,
    ::testing::Values(StepCase{"Profiles",
                               "UPDATE BASAL_PROFILE SET Insulin=100000 WHERE ProfileNumber=2 AND InternalPatientID=%",
                               "Error in CPump::GetAllBasalProfilesFromDB()."},
                      StepCase{"Segments",
                               "UPDATE BASAL_PROFILE_SEGMENTS SET FlowRate='fast' WHERE InternalPatientID=%",
                               "Error in CPump::GetBasalProfileSegments()."},
                      StepCase{"Status", "UPDATE PUMP SET ActiveProfileNumber=100000 WHERE InternalPatientID=%",
                               "Error in CPump::GetPumpInfoFromDB()."}),
    [](const auto& info) { return std::string(info.param.name); });

class PumpSaveFailure : public PumpStore, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PumpSaveFailure, IsLoggedAndAnsweredAndTheAreaKeepsWhatItHolds)
{
    const StepCase& c = GetParam();
    const std::uint32_t id = StoredPatient(c.name);
    ASSERT_NE(id, 0u);
    CPump area;
    ASSERT_EQ(area.Initialize(id), S_OK);
    ASSERT_EQ(area.PutActiveProfileNumber(3), S_OK); // the pump row is changed too
    // Broken after loading, so the failure falls to Save. The text is run as it is, with no % to
    // fill in, because these changes concern a table as a whole.
    Execute(c.change);
    EXPECT_EQ(area.Save(id), E_MPT_DATABASE_ERR);
    const std::string log = install.ErrorLog();
    EXPECT_NE(log.find("E_MPT_DATABASE_ERR"), std::string::npos) << log;
    EXPECT_NE(log.find(c.context), std::string::npos) << log;
    // A failed save must not cost the caller its changes: the profiles are still held, and so is
    // the active number 3, although the patient was stored with 2.
    ExpectProfiles(Held(area), Filled());
    ExpectStatus(area, 1, 3);
}

// Each case stops the save at a different step. With a table dropped, the delete is the first
// statement to notice. The insert triggers let the delete pass and refuse the new rows. The last
// trigger fires on UPDATE, so a pump row that exists is expected to be updated in place and not
// deleted and inserted.
INSTANTIATE_TEST_SUITE_P(
    Steps, PumpSaveFailure,
    ::testing::Values(
        StepCase{"NoProfileTable", "DROP TABLE BASAL_PROFILE", "Error in CPump::DeleteBasalProfile()."},
        StepCase{"NoSegmentTable", "DROP TABLE BASAL_PROFILE_SEGMENTS",
                 "Error in CPump::DeleteBasalProfileSegments()."},
        StepCase{"ProfileRefused",
                 "CREATE TRIGGER full BEFORE INSERT ON BASAL_PROFILE BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                 "Error in CPump::SaveBasalProfile()."},
        StepCase{"SegmentRefused",
                 "CREATE TRIGGER full BEFORE INSERT ON BASAL_PROFILE_SEGMENTS BEGIN SELECT RAISE(ABORT, 'disk full'); "
                 "END",
                 "Error in CPump::SaveBasalProfileSegment()."},
        StepCase{"PumpRowRefused",
                 "CREATE TRIGGER full BEFORE UPDATE ON PUMP BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                 "Error in CPump::SavePumpInfo()."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PumpStore, NoPatientIdIsRefused)
{
    CPump area;
    ASSERT_EQ(area.Initialize(0), S_OK);
    // 0 is fine for Initialize, where it means a new patient, but stored rows need an owner.
    EXPECT_EQ(area.Save(0), E_MPT_INVALID_ARG);
    // Whole tables are counted, not one patient's rows, so a row stored under any id would show.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM BASAL_PROFILE"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PUMP"), 0);
}

} // namespace
} // namespace MetaPatient::testing
