// A patient's list of events through the patient object as clients use it:
// a new patient's defaults, changes kept across a save, refused lists, and a
// save that fails half-way.
#include <string>
#include <vector>

#include "PatientServerFixture.h"
#include "data/common/MptErrors.h"
#include "data/patient/events/tests/EventLists.h"

using namespace VELMETAPATIENTLib;
using platform::com::ComPtr;

namespace {

using Events = MetaPatient::testing::EventList;
using MetaPatient::testing::List;
const Events& c_defaults = MetaPatient::testing::c_defaultEvents;
// Deliberately out of numeric order, so that a list sorted on the way would not compare equal. It
// also holds both ends of the accepted range, -33 and 44.
const Events c_own = List({44, -33, 10, 11, 0});

// Two interfaces of the same object: a list put through events is stored by Save on patient.
struct Opened {
    ComPtr<IMetaPatient> patient;
    ComPtr<IPatientEvents> events;
};

class PatientEventsThroughComTest : public MetaPatient::testing::PatientServerFixture {
protected:
    Opened Open(std::uint32_t id)
    {
        Opened o;
        o.patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(id ? o.patient->Open(id) : o.patient->OpenNew(), S_OK);
        EXPECT_EQ(o.patient.As(o.events), S_OK);
        return o;
    }
    // The array is the caller's to free with the COM task allocator, so it is copied before that.
    static Events Held(IPatientEvents* area)
    {
        _E_EVENT* held = nullptr;
        std::int16_t count = -1;
        EXPECT_EQ(area->GetEvents(&held, &count), S_OK);
        Events events(held, held + count);
        CoTaskMemFree(held);
        return events;
    }
    // The patient object refuses a null array even for no events, so an
    // empty list goes in through a real (unread) one.
    static HRESULT Put(IPatientEvents* area, Events events)
    {
        _E_EVENT unused{};
        return area->PutEvents(events.empty() ? &unused : events.data(), static_cast<std::int16_t>(events.size()));
    }
    std::string Rows(std::uint32_t id)
    {
        return Scalar("SELECT COUNT(*) FROM PATIENT_EVENTS WHERE InternalPatientID=" + std::to_string(id));
    }
    // The patient's events and workdays tables, row by row.
    std::string Dump() { return TableRows("PATIENT_EVENTS") + "|" + TableRows("WORKDAYS"); }
};

TEST_F(PatientEventsThroughComTest, ANewPatientSavedAndReopenedHasTheFifteenDefaultsInOrder)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Rows(id), "15");
    Opened reopened = Open(id);
    EXPECT_EQ(Held(reopened.events.Get()), c_defaults);
}

TEST_F(PatientEventsThroughComTest, ChangesAreKeptAcrossASave)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    // Fifteen is the most a patient can have; the sixteen-event list below is refused for its
    // length.
    Events fifteen = List({-33, -20, -1, 0, 1, 2, 3, 4, 5, 6, 8, 15, 17, 42, 44});
    // The lists go one after the other into the same patient, with 5, 15, 0 and 15 events. The row
    // count after each save thus shows that the rows of the list before are gone, also when the
    // new list is shorter or empty.
    for (const Events& list : {c_own, fifteen, Events{}, c_defaults}) {
        Opened edited = Open(id);
        ASSERT_EQ(Put(edited.events.Get(), list), S_OK);
        ASSERT_EQ(edited.patient->Save(), S_OK);
        EXPECT_EQ(Rows(id), std::to_string(list.size()));
        Opened reopened = Open(id);
        EXPECT_EQ(Held(reopened.events.Get()), list); // an empty list reloads empty, without error
    }
}

TEST_F(PatientEventsThroughComTest, RefusedListsChangeNothingAndMarkNothing)
{
    Opened created = Open(0);
    // A new patient may have pending changes before any edit, so the check at the end compares
    // with this value and not with 0.
    const std::uint32_t before = PendingChanges(created.patient.Get());
    LatestChanges(created.patient.Get()); // reading clears them
    struct Refused {
        const char* name;
        Events events;
        HRESULT expected;
    };
    // Besides the two values just outside the range, 7 and 16 are refused although their
    // neighbours 6, 8, 15 and 17 are accepted. An unknown event, a repeated one and too many of
    // them each have their own error code.
    const Refused cases[] = {
        {"Seven", List({1, 7}), E_FAIL},
        {"Sixteen", List({16}), E_FAIL},
        {"FortyFive", List({45}), E_FAIL},
        {"MinusThirtyFour", List({-34}), E_FAIL},
        {"Twice", List({20, 3, 20}), E_MPT_INVALID_DATA},
        {"SixteenEvents", List({-8, -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 8}), E_MPT_INVALID_ARG},
    };
    for (const Refused& c : cases) {
        std::vector<_E_VALIDATION> valid(c.events.size());
        Events events = c.events;
        // Validation and the put that follows must give the same code, so a client can check a
        // list beforehand and rely on the answer. The copy is needed because the case is const and
        // the call takes a pointer to non-const.
        EXPECT_EQ(created.events->ValidateEvents(events.data(), valid.data(), static_cast<std::int16_t>(events.size())),
                  c.expected)
            << c.name;
        EXPECT_EQ(Put(created.events.Get(), c.events), c.expected) << c.name;
        EXPECT_EQ(Held(created.events.Get()), c_defaults) << c.name;
        // This read clears the marks again, so each case is judged by itself.
        EXPECT_EQ(LatestChanges(created.patient.Get()), 0u) << c.name;
    }
    EXPECT_EQ(PendingChanges(created.patient.Get()), before);
}

TEST_F(PatientEventsThroughComTest, AFailedSaveLeavesTheTablesAndTheObjectAsTheyWere)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened edited = Open(id);
    ComPtr<IWorkdays> workdays;
    ASSERT_EQ(edited.patient.As(workdays), S_OK);
    // The first and the last field are set, a change in another table than the events, so the
    // failed save has earlier work to undo.
    _S_WORKDAYS weekend{1, 0, 0, 0, 0, 0, 1};
    ASSERT_EQ(workdays->PutWorkdays(&weekend), S_OK);
    ASSERT_EQ(Put(edited.events.Get(), c_own), S_OK);
    // The workdays are written first; the events' third row is refused.
    RefuseInsertsInto("PATIENT_EVENTS", 2);
    const std::string before = Dump();

    EXPECT_EQ(edited.patient->Save(), E_MPT_DATABASE_ERR);
    // Covers both tables: the workdays already written must be rolled back together with the first
    // two events.
    EXPECT_EQ(Dump(), before);
    EXPECT_NE(ErrorLog().find("Error in CPatientEvents::SavePatientEvents()."), std::string::npos) << ErrorLog();
    EXPECT_EQ(Held(edited.events.Get()), c_own);

    AllowInserts();
    // The object still holds the list and its mark, so a plain second save stores it without
    // another put.
    ASSERT_EQ(edited.patient->Save(), S_OK);
    Opened reopened = Open(id);
    EXPECT_EQ(Held(reopened.events.Get()), c_own);
}

} // namespace
