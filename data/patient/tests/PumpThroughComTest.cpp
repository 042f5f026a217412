// A patient's pump status and basal profiles through the patient object as
// clients use them: a new patient's configuration, four profiles kept across
// a save and reopen, refused input, and a save that fails half-way.
#include <array>
#include <limits>
#include <string>

#include "PatientServerFixture.h"
#include "data/common/MptErrors.h"
#include "data/patient/pump/tests/BasalProfiles.h"
#include "platform/db/Criteria.h"

using namespace VELMETAPATIENTLib;
using MetaPatient::testing::At;
using MetaPatient::testing::Profile;
using platform::com::ComPtr;

namespace {

using Profiles = std::array<_S_BASAL_PROFILE, 4>;

// What a patient without basal rates must show: the profiles numbered 1 to 4 are there, each with
// no segments.
Profiles NoSegments() { return {Profile(1, {}), Profile(2, {}), Profile(3, {}), Profile(4, {})}; }

// Four profiles of the patient's own, each first segment at midnight; the
// segments are given in rising start order, so they come back as given.
Profiles Filled(double rate)
{
    const DATE set = platform::db::makeOleDate(2026, 12, 1, 8, 15);
    // The segments number 3, 3, 1 and 12, which makes 19 rows in the table. Twelve is the most a
    // profile takes, and 9.9 lies just below the refused rate of 10. The zero rate at 3:30 is a
    // real segment and must be kept. `rate` appears in profiles 1, 2 and 4, so a new value changes
    // three of them.
    return {Profile(1, {{At(0), rate}, {At(6), 1.2}, {At(22), 0.9}}, set, 4),
            Profile(2, {{At(0), 0.5}, {At(3, 30), 0.0}, {At(7), rate}}, set - 30, 0),
            Profile(3, {{At(0), 9.9}}, set, 23),
            Profile(4,
                    {{At(0), rate},
                     {At(1), 0.1},
                     {At(2), 0.2},
                     {At(3), 0.3},
                     {At(4), 0.4},
                     {At(5), 0.5},
                     {At(6), 0.6},
                     {At(7), 0.7},
                     {At(8), 0.8},
                     {At(9), 0.9},
                     {At(10), 1.0},
                     {At(23, 30), 1.1}},
                    set, 1)};
}

// `pump` is asked of the same object as `patient`, so one Save covers what was put through it.
struct Opened {
    ComPtr<IMetaPatient> patient;
    ComPtr<IPump> pump;
};

class PumpThroughComTest : public MetaPatient::testing::PatientServerFixture {
protected:
    // As an id of 0 is never given to a stored patient here, it selects a new, unsaved one.
    Opened Open(std::uint32_t id)
    {
        Opened o;
        o.patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(id ? o.patient->Open(id) : o.patient->OpenNew(), S_OK);
        EXPECT_EQ(o.patient.As(o.pump), S_OK);
        return o;
    }
    // Compares everything the pump area holds. A fatal check leaves only this function, so the
    // calling test goes on.
    static void ExpectPump(IPump* pump, std::int32_t enabled, std::int16_t active, const Profiles& expected)
    {
        // The values start at -1, which no caller expects, so an output that was not written is
        // noticed.
        std::int32_t heldEnabled = -1;
        std::int16_t heldActive = -1;
        ASSERT_EQ(pump->GetPumpStatus(&heldEnabled), S_OK);
        ASSERT_EQ(pump->GetActiveProfileNumber(&heldActive), S_OK);
        EXPECT_EQ(heldEnabled, enabled);
        EXPECT_EQ(heldActive, active);
        _S_BASAL_PROFILE* held = nullptr;
        std::int16_t count = 0;
        ASSERT_EQ(pump->GetAllBasalProfiles(&held, &count), S_OK);
        // Fatal, because the loop below reads four elements. Four come back even when the profiles
        // are empty.
        ASSERT_EQ(count, 4);
        for (int i = 0; i < 4; ++i) MetaPatient::testing::ExpectProfile(held[i], expected[i], i);
        // The array is the caller's to release, once the comparison is done.
        CoTaskMemFree(held);
    }
    static std::uint32_t Pending(IMetaPatient* patient)
    {
        std::uint32_t pending = 0;
        EXPECT_EQ(patient->GetPendingChanges(&pending), S_OK);
        return pending;
    }
    // The three tables, row by row.
    std::string Dump()
    {
        // The letter in front tells the tables apart, and the row keys are included, so rows
        // deleted and written anew would differ even with equal contents.
        return Scalar("SELECT group_concat(r, ';') FROM ("
                      "SELECT 'P' || BasalProfileID || ',' || InternalPatientID || ',' || ProfileNumber || ',' || "
                      "ProfileDateTime || ',' || Insulin AS r FROM BASAL_PROFILE UNION ALL "
                      "SELECT 'S' || SegmentID || ',' || InternalPatientID || ',' || ProfileNumber || ',' || "
                      "StartTime || ',' || FlowRate FROM BASAL_PROFILE_SEGMENTS UNION ALL "
                      "SELECT 'U' || PumpID || ',' || InternalPatientID || ',' || PumpEnabled || ',' || "
                      "ActiveProfileNumber FROM PUMP)");
    }
    // The table name becomes part of the statement, so it is given as a literal. The number comes
    // back as text.
    std::string Count(const char* table, std::uint32_t id)
    {
        return Scalar(std::string("SELECT COUNT(*) FROM ") + table + " WHERE InternalPatientID=" + std::to_string(id));
    }
};

TEST_F(PumpThroughComTest, ANewPatientSavedAndReopenedHasThePumpOffAndFourEmptyProfiles)
{
    Opened fresh = Open(0);
    ExpectPump(fresh.pump.Get(), 0, 1, NoSegments());

    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Count("BASAL_PROFILE", id), "4");
    // Four profiles with twelve segment rows each, all with start and rate zero. The reopened
    // patient must still show no segments, so such rows are read as unused places.
    EXPECT_EQ(Count("BASAL_PROFILE_SEGMENTS", id), "48");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM BASAL_PROFILE_SEGMENTS WHERE StartTime<>0 OR FlowRate<>0"), "0");
    EXPECT_EQ(Scalar("SELECT PumpEnabled || ',' || ActiveProfileNumber FROM PUMP WHERE InternalPatientID=" +
                     std::to_string(id)),
              "0,1");
    Opened reopened = Open(id);
    ExpectPump(reopened.pump.Get(), 0, 1, NoSegments());
}

TEST_F(PumpThroughComTest, FourProfilesAndTheStatusAreKeptAcrossASaveAndReopen)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    struct Change {
        Profiles profiles;
        std::int32_t enabled;
        std::int16_t active;
    };
    // Each change is saved over the one before, with the pump going on, off and on again. The last
    // one leaves rate 0.1, pump on and profile 1 active, which the end of the test builds on.
    const Change changes[] = {{Filled(0.8), 1, 3}, {Filled(2.5), 0, 4}, {Filled(0.1), 1, 1}};
    for (const Change& change : changes) {
        Opened edited = Open(id);
        // PutBasalProfiles takes a pointer it could write through, so it gets a copy and the
        // comparison uses the original.
        Profiles profiles = change.profiles;
        ASSERT_EQ(edited.pump->PutBasalProfiles(profiles.data(), 4), S_OK);
        ASSERT_EQ(edited.pump->PutPumpStatus(change.enabled), S_OK);
        ASSERT_EQ(edited.pump->PutActiveProfileNumber(change.active), S_OK);
        // Profiles, status and active number share this one bit, and no other area is marked by
        // the three puts.
        EXPECT_EQ(Pending(edited.patient.Get()), 0x200u);
        ASSERT_EQ(edited.patient->Save(), S_OK);
        EXPECT_EQ(Count("BASAL_PROFILE", id), "4");
        // 3 + 3 + 1 + 12 segments. The 48 rows of the new patient, and later the 19 of the
        // previous round, must be replaced and not added to.
        EXPECT_EQ(Count("BASAL_PROFILE_SEGMENTS", id), "19");
        EXPECT_EQ(Count("PUMP", id), "1");

        Opened reopened = Open(id);
        ExpectPump(reopened.pump.Get(), change.enabled, change.active, change.profiles);
    }
    // One profile put changes only that profile.
    Opened edited = Open(id);
    _S_BASAL_PROFILE three = Profile(3, {{At(0), 0.4}, {At(12), 0.6}});
    ASSERT_EQ(edited.pump->PutBasalProfiles(&three, 1), S_OK);
    ASSERT_EQ(edited.patient->Save(), S_OK);
    Profiles expected = Filled(0.1);
    // Profile 3 sits at index 2, since the numbers start at 1. The other three are expected as the
    // last round saved them.
    expected[2] = three;
    ExpectPump(Open(id).pump.Get(), 1, 1, expected);
}

TEST_F(PumpThroughComTest, RefusedInputChangesNothingAndMarksNothing)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened opened = Open(id);
    // Each case builds its own input and makes the call itself. The lambdas capture nothing, so
    // they convert to the plain function pointer.
    struct Refused {
        const char* name;
        HRESULT (*put)(IPump*);
        HRESULT expected;
    };
    const Refused cases[] = {
        {"RateAboveLimit",
         [](IPump* p) {
             // Ten is the first tenth above the 9.9 that is accepted elsewhere in the same set.
             Profiles profiles = Filled(10.0);
             return p->PutBasalProfiles(profiles.data(), 4);
         },
         E_MPT_INVALID_DATA},
        {"RateNotANumber",
         [](IPump* p) {
             // A NaN compares false with any limit, so a check that only asks whether the rate is
             // too high would let it through.
             Profiles profiles = Filled(std::numeric_limits<double>::quiet_NaN());
             return p->PutBasalProfiles(profiles.data(), 4);
         },
         E_MPT_INVALID_DATA},
        {"LastProfileFails",
         [](IPump* p) {
             Profiles profiles = Filled(1.0);
             // One segment more than the twelve a profile takes. The three profiles before it are
             // as Filled makes them, so this shows that a set is refused as a whole and its good
             // part is not kept.
             profiles[3].nNumSegments = 13;
             return p->PutBasalProfiles(profiles.data(), 4);
         },
         E_MPT_INVALID_DATA},
        {"InsulinAndDateIn1995",
         [](IPump* p) {
             _S_BASAL_PROFILE profile = Filled(1.0)[0];
             // Only the date is replaced; the segments stay as Filled gives them.
             profile.dtDateTime = platform::db::makeOleDate(1995, 7, 1);
             return p->PutBasalProfiles(&profile, 1);
         },
         E_MPT_INVALID_DATA},
        {"FiveProfiles",
         [](IPump* p) {
             // The number of profiles is at fault here and not their contents, hence the argument
             // error instead of the data error.
             _S_BASAL_PROFILE profiles[5] = {Filled(1.0)[0], Filled(1.0)[1], Filled(1.0)[2], Filled(1.0)[3],
                                             Filled(1.0)[0]};
             return p->PutBasalProfiles(profiles, 5);
         },
         E_MPT_INVALID_ARG},
        {"NoProfiles",
         [](IPump* p) {
             Profiles profiles = Filled(1.0);
             // The pointer is valid, so it is the count of zero that is refused.
             return p->PutBasalProfiles(profiles.data(), 0);
         },
         E_MPT_INVALID_ARG},
        {"ActiveProfileFive", [](IPump* p) { return p->PutActiveProfileNumber(5); }, E_MPT_INVALID_ARG},
        {"ActiveProfileZero", [](IPump* p) { return p->PutActiveProfileNumber(0); }, E_MPT_INVALID_ARG},
    };
    for (const Refused& c : cases) {
        EXPECT_EQ(c.put(opened.pump.Get()), c.expected) << c.name;
        // Checked after each case on the same object, so a change that slipped through shows at
        // the case that made it.
        ExpectPump(opened.pump.Get(), 0, 1, NoSegments());
        EXPECT_EQ(Pending(opened.patient.Get()), 0u) << c.name;
    }
    // Nothing was saved, so a second object shows whether a refused put reached the tables
    // directly.
    Opened reopened = Open(id);
    ExpectPump(reopened.pump.Get(), 0, 1, NoSegments());
}

TEST_F(PumpThroughComTest, AFailedSaveLeavesTheTablesAndTheObjectAsTheyWere)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened edited = Open(id);
    Profiles profiles = Filled(1.5);
    ASSERT_EQ(edited.pump->PutBasalProfiles(profiles.data(), 4), S_OK);
    ASSERT_EQ(edited.pump->PutPumpStatus(1), S_OK);
    ASSERT_EQ(edited.pump->PutActiveProfileNumber(2), S_OK);
    // The old rows are deleted and the new profiles written; the new segments' sixth is refused.
    Execute("CREATE TRIGGER full BEFORE INSERT ON BASAL_PROFILE_SEGMENTS "
            "WHEN (SELECT COUNT(*) FROM BASAL_PROFILE_SEGMENTS WHERE InternalPatientID=NEW.InternalPatientID) >= 5 "
            "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    // The trigger counts this patient's segments, so the 48 old rows must be gone before any new
    // one is accepted. Five then go in, at counts 0 to 4, and the sixth is refused, part of the
    // way through the 19.
    const std::string before = Dump();

    EXPECT_EQ(edited.patient->Save(), E_MPT_DATABASE_ERR);
    // The deleted rows must be back under their old keys, and the new profiles and the first five
    // segments gone.
    EXPECT_EQ(Dump(), before);
    EXPECT_NE(ErrorLog().find("Error in CPump::SaveBasalProfileSegment()."), std::string::npos) << ErrorLog();
    // The object keeps what was put, although the tables went back to the new patient's empty
    // profiles.
    ExpectPump(edited.pump.Get(), 1, 2, profiles);
    EXPECT_EQ(Pending(edited.patient.Get()), 0x200u);

    Execute("DROP TRIGGER full");
    // Repeated without putting anything again: the area was still pending, and that is what makes
    // this save write it.
    ASSERT_EQ(edited.patient->Save(), S_OK);
    Opened reopened = Open(id);
    ExpectPump(reopened.pump.Get(), 1, 2, profiles);
}

} // namespace
