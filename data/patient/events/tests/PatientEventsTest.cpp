// The patient events area: which lists it takes, the defaults of a new
// patient, and its rows in PATIENT_EVENTS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPatientEvents.h"
#include "EventLists.h"
#include "PatientDatabase.h"
#include "data/common/MptErrors.h"

namespace MetaPatient::testing {
namespace {

using namespace VELMETAPATIENTLib;
using Events = EventList;
const Events& c_defaults = c_defaultEvents;

// Reads the list through the public copy and frees it. An empty list works too: null to null plus
// 0 is an empty range, and CoTaskMemFree accepts null.
Events Held(const CPatientEvents& area)
{
    _E_EVENT* held = nullptr;
    std::int16_t count = -1;
    EXPECT_EQ(area.GetEvents(&held, &count), S_OK);
    Events events(held, held + count);
    CoTaskMemFree(held);
    return events;
}

struct ValidationCase {
    const char* name;
    Events events;
    HRESULT expected;
    int failingAt;         // the entry that ended the scan, or -1
    _E_VALIDATION verdict; // its entry in pValid
};

class PatientEventsValidation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(PatientEventsValidation, TakesOnlyDistinctEventsOfTheFourRanges)
{
    const ValidationCase& c = GetParam();
    CPatientEvents area;
    // Starts from the defaults, so a refused PutEvents can be seen to have left a known, non-empty
    // list in place.
    ASSERT_EQ(area.Load(0), S_OK);
    // 77 is a marker that the scan does not write, so entries it never reached can be told from
    // entries it judged.
    std::vector<_E_VALIDATION> valid(c.events.size(), _E_VALIDATION(77));
    const auto count = static_cast<std::int16_t>(c.events.size());
    EXPECT_EQ(area.ValidateEvents(c.events.data(), valid.data(), count), c.expected);
    for (int i = 0; i < count; ++i) {
        if (c.failingAt < 0 || i < c.failingAt)
            EXPECT_EQ(valid[i], DATA_VALID) << i;
        else if (i == c.failingAt)
            EXPECT_EQ(valid[i], c.verdict) << i;
        else
            EXPECT_EQ(valid[i], _E_VALIDATION(77)) << i; // never reached
    }

    // The same list goes through PutEvents, which must give the same answer as the validation
    // alone.
    EXPECT_EQ(area.PutEvents(c.events.data(), count), c.expected);
    EXPECT_EQ(Held(area), c.expected == S_OK ? c.events : c_defaults); // unchanged on failure
}

// The index is where the scan stops. {1, 2, 7, 99} stops at 2, so 99 stays unjudged, and 7 reads
// as above the limit because the last range tried is -33 to -1. {1, 20, 3, 20} stops at 1, the
// first of the pair, whose own verdict is still valid. The names become test names, so they must
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatientEventsValidation,
    ::testing::Values(ValidationCase{"Defaults", c_defaults, S_OK, -1, DATA_VALID},
                      ValidationCase{"EveryRangeEdge", List({0, 6, 8, 15, 17, 44, -1, -33}), S_OK, -1, DATA_VALID},
                      ValidationCase{"FifteenDistinct", List({-33, -20, -1, 0, 1, 2, 3, 4, 5, 6, 8, 15, 17, 42, 44}),
                                     S_OK, -1, DATA_VALID},
                      ValidationCase{"Seven", List({1, 2, 7, 99}), E_FAIL, 2, DATA_ABOVE_LIMIT},
                      ValidationCase{"Sixteen", List({16}), E_FAIL, 0, DATA_ABOVE_LIMIT},
                      ValidationCase{"FortyFive", List({44, 45}), E_FAIL, 1, DATA_ABOVE_LIMIT},
                      ValidationCase{"MinusThirtyFour", List({-33, -34}), E_FAIL, 1, DATA_BELOW_LIMIT},
                      ValidationCase{"SameEventTwice", List({1, 20, 3, 20}), E_MPT_INVALID_DATA, 1, DATA_VALID},
                      ValidationCase{"SameNamelessEventTwice", List({-5, -5}), E_MPT_INVALID_DATA, 0, DATA_VALID},
                      ValidationCase{"RepeatFoundBeforeALaterRefusedEvent", List({1, 7, 1}), E_MPT_INVALID_DATA, 0,
                                     DATA_VALID}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PatientEventsArea, RefusesCountsOutsideNoneToFifteen)
{
    CPatientEvents area;
    ASSERT_EQ(area.Load(0), S_OK);
    // All sixteen numbers are distinct and within the ranges, so only the count can be the reason
    // for a refusal.
    Events sixteen = List({-8, -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 8});
    _E_VALIDATION valid[16]{};
    // 32767 is far beyond the array. The call is sound only because the count is checked before
    // any entry is read.
    for (std::int16_t count : {16, -1, 32767}) {
        EXPECT_EQ(area.ValidateEvents(sixteen.data(), valid, count), E_MPT_INVALID_ARG) << count;
        EXPECT_EQ(area.PutEvents(sixteen.data(), count), E_MPT_INVALID_ARG) << count;
    }
    EXPECT_EQ(Held(area), c_defaults);
    // The same array with one entry fewer is taken, which puts the limit exactly between 15 and
    // 16.
    EXPECT_EQ(area.PutEvents(sixteen.data(), 15), S_OK);
    EXPECT_EQ(Held(area), Events(sixteen.begin(), sixteen.begin() + 15));
}

TEST(PatientEventsArea, CountZeroEmptiesTheList)
{
    CPatientEvents area;
    ASSERT_EQ(area.Load(0), S_OK);
    // Null pointers pass here because a count of 0 is answered before the pointers are looked at.
    EXPECT_EQ(area.ValidateEvents(nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(area.PutEvents(nullptr, 0), S_OK);
    // Starts with values that are neither null nor 0, so the checks below prove that GetEvents
    // writes both outputs for an empty list.
    _E_EVENT* held = reinterpret_cast<_E_EVENT*>(1);
    std::int16_t count = 5;
    EXPECT_EQ(area.GetEvents(&held, &count), S_OK);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(count, 0);
}

TEST(PatientEventsArea, ANewPatientHasTheFifteenDefaultsInOrder)
{
    CPatientEvents area;
    ASSERT_EQ(area.Load(0), S_OK);
    EXPECT_EQ(Held(area), c_defaults);
    // Load(0) and the static function are compared with the same written-out list, so a change to
    // the defaults has to be made in both places.
    EXPECT_EQ(CPatientEvents::GetDefaultPatientEvents(), c_defaults);
}

TEST(PatientEventsArea, CriteriaSpanEveryEventNumber)
{
    // No Load is needed, as the criteria are constants and do not depend on the list held.
    CPatientEvents area;
    _S_EVENT_CRITERIA c{};
    ASSERT_EQ(area.GetValidationCriteria(&c), S_OK);
    EXPECT_EQ(c.intEvent.bApplicable, 1);
    EXPECT_EQ(c.intEvent.dMinValue, -33);
    EXPECT_EQ(c.intEvent.dMaxValue, 44);
    EXPECT_EQ(c.intEvent.dDefaultValue, 0);
    EXPECT_EQ(c.intEvent.nPrecision, 0);
    EXPECT_EQ(c.intEvent.dIncrement, 1);
    EXPECT_EQ(area.GetValidationCriteria(nullptr), E_POINTER);
}

class PatientEventsStore : public PatientDatabase {
protected:
    // Counts in the table itself, so leftovers from an earlier save show up even if Load would
    // hide them.
    std::int64_t Rows(std::uint32_t id)
    {
        return Scalar("SELECT COUNT(*) FROM PATIENT_EVENTS WHERE InternalPatientID=" + std::to_string(id));
    }
};

TEST_F(PatientEventsStore, SavedListsReadBackInTheOrderTheyWereGiven)
{
    const std::uint32_t id = AddPatient("Ann", "Events");
    const std::uint32_t other = AddPatient("Bob", "Events");
    ASSERT_NE(id, 0u);
    // Gives a second patient fifteen rows, to show that the delete in Save is limited to one
    // patient.
    CPatientEvents neighbour;
    ASSERT_EQ(neighbour.Load(0), S_OK);
    ASSERT_EQ(neighbour.Save(other), S_OK);

    // The lists run from fifteen entries to five to none for the same patient, so each save has to
    // remove the longer list before it. {44, -33, 0, 17, 5} is in neither rising nor falling
    // order, so sorting by event number would be noticed.
    for (const Events& list : {c_defaults, List({44, -33, 0, 17, 5}), Events{}}) {
        CPatientEvents area;
        ASSERT_EQ(area.Load(0), S_OK);
        ASSERT_EQ(area.PutEvents(list.data(), static_cast<std::int16_t>(list.size())), S_OK);
        ASSERT_EQ(area.Save(id), S_OK);
        ASSERT_EQ(area.Save(id), S_OK); // saving again replaces the rows
        EXPECT_EQ(Rows(id), static_cast<std::int64_t>(list.size()));

        // A fresh object, so the list can only have come from the table.
        CPatientEvents reopened;
        ASSERT_EQ(reopened.Load(id), S_OK);
        EXPECT_EQ(Held(reopened), list);
        EXPECT_EQ(reopened.PatientId(), id);
    }
    EXPECT_EQ(Rows(other), 15); // another patient's rows stay
}

TEST_F(PatientEventsStore, RowsReadInTheirKeyOrderWhateverTheStorage)
{
    const std::uint32_t id = AddPatient("Ann", "Order");
    ASSERT_NE(id, 0u);
    const std::string ids = std::to_string(id);
    // Keys given out of their insertion order: the list follows the keys.
    Execute("INSERT INTO PATIENT_EVENTS (PatientEventsID, InternalPatientID, Event) VALUES (30, " + ids + ", 3)");
    // The three possible orders differ: insertion gives 3, 1, 2, the falling index gives 3, 2, 1,
    // and only the keys 10, 20, 30 give 1, 2, 3.
    Execute("INSERT INTO PATIENT_EVENTS (PatientEventsID, InternalPatientID, Event) VALUES (10, " + ids + ", 1)");
    Execute("INSERT INTO PATIENT_EVENTS (PatientEventsID, InternalPatientID, Event) VALUES (20, " + ids + ", 2)");
    // The only index then gives the rows by falling event number.
    Execute("DROP INDEX PATIENT_EVENTS_Patient");
    // A query without ORDER BY may return rows in the order of the index it uses, so this index
    // would expose a missing sort.
    Execute("CREATE INDEX PatientEventsByEventDesc ON PATIENT_EVENTS (InternalPatientID, Event DESC)");
    CPatientEvents area;
    ASSERT_EQ(area.Load(id), S_OK);
    EXPECT_EQ(Held(area), List({1, 2, 3}));
}

TEST_F(PatientEventsStore, ADatabaseFailureIsLoggedAndAnswered)
{
    const std::uint32_t id = AddPatient("Ann", "Broken");
    ASSERT_NE(id, 0u);
    Execute("DROP TABLE PATIENT_EVENTS");
    CPatientEvents area;
    ASSERT_EQ(area.Load(0), S_OK);
    // Save already fails at its delete, which is why the log is searched for the DeleteAllEvents
    // text and not for the insert's.
    EXPECT_EQ(area.Save(id), E_MPT_DATABASE_ERR);
    EXPECT_EQ(area.Load(id), E_MPT_DATABASE_ERR);
    // The area held the defaults until the failed Load, which clears the list before it queries.
    EXPECT_EQ(Held(area), Events{});
    const std::string log = install.ErrorLog();
    EXPECT_NE(log.find("Error in CPatientEvents::GetPatientEventsFromDB()."), std::string::npos) << log;
    EXPECT_NE(log.find("Error in CPatientEvents::DeleteAllEvents()."), std::string::npos) << log;
}

TEST_F(PatientEventsStore, AFailedInsertIsLoggedAndAnswered)
{
    const std::uint32_t id = AddPatient("Ann", "Full");
    ASSERT_NE(id, 0u);
    // The trigger fires on inserts only, so the delete in Save succeeds and the failure falls in
    // its second step.
    Execute("CREATE TRIGGER full BEFORE INSERT ON PATIENT_EVENTS BEGIN "
            "SELECT RAISE(ABORT, 'database or disk is full'); END");
    CPatientEvents area;
    // The list must not be empty here, or Save would return after the delete and never reach the
    // trigger.
    ASSERT_EQ(area.Load(0), S_OK);
    EXPECT_EQ(area.Save(id), E_MPT_DATABASE_ERR);
    EXPECT_NE(install.ErrorLog().find("Error in CPatientEvents::SavePatientEvents()."), std::string::npos);
}

} // namespace
} // namespace MetaPatient::testing
