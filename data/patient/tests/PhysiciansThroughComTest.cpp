// A patient's physicians through the patient object as clients use them: a
// new patient's empty list, changes kept across a save, refused assignments,
// a save that fails half-way, links to physicians deleted from the list, and
// a list that cannot be read.
#include <string>
#include <vector>

#include "PatientServerFixture.h"
#include "data/common/MptErrors.h"

using namespace VELMETAPATIENTLib;
using platform::com::ComPtr;

namespace {

using Ids = std::vector<std::uint32_t>;
// Compared as a whole mask when a stored patient is edited, which shows that no other area was
// marked, and with & for a new patient, where other bits may be set as well.
constexpr std::uint32_t c_physiciansBit = 0x2;

// Two interfaces of one object: what is assigned through `physicians` is written by Save on
// `patient`.
struct Opened {
    ComPtr<IMetaPatient> patient;
    ComPtr<IPatientPhysicians> physicians;
};

class PhysiciansThroughComTest : public MetaPatient::testing::PatientServerFixture {
protected:
    // The base SetUp comes first, because the inserts need the installation's database.
    void SetUp() override
    {
        PatientServerFixture::SetUp();
        // Five physicians are one more than a patient may have, so physician[4] is left over to be
        // refused once the first four are assigned.
        for (int i = 1; i <= 5; ++i) {
            Execute("INSERT INTO PHYSICIAN (Title, FirstName, LastName) VALUES ('Dr', 'Ann', 'Doc" + std::to_string(i) +
                    "')");
            // The key is read back after each insert, so physician[0] belongs to Doc1 and
            // physician[4] to Doc5. This relies on a new row getting the highest key.
            physician.push_back(
                static_cast<std::uint32_t>(std::stoul(Scalar("SELECT MAX(InternalPhysicianID) FROM PHYSICIAN"))));
        }
    }
    // An id of 0 stands for a patient not yet stored and leads to OpenNew; any other id opens the
    // stored patient.
    Opened Open(std::uint32_t id)
    {
        Opened o;
        o.patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(id ? o.patient->Open(id) : o.patient->OpenNew(), S_OK);
        EXPECT_EQ(o.patient.As(o.physicians), S_OK);
        return o;
    }
    // The physicians in the order the object hands them out. Callers that expect a failure pass
    // its code and get an empty list back.
    static Ids Listed(IPatientPhysicians* area, HRESULT expected = S_OK)
    {
        // Neither starting value is a valid answer, so the call has to set both the pointer and
        // the count itself, also when it fails.
        std::uint32_t* ids = reinterpret_cast<std::uint32_t*>(1);
        std::int16_t count = -1;
        EXPECT_EQ(area->GetAssignedPhysicians(&ids, &count), expected);
        // A null array gives an empty range whatever the count says; the count is then checked on
        // its own.
        Ids listed(ids, ids + (ids ? count : 0));
        if (!ids) {
            EXPECT_EQ(count, 0);
        }
        // The array belongs to the caller and is released only after its ids have been copied.
        // CoTaskMemFree accepts null.
        CoTaskMemFree(ids);
        return listed;
    }
    static std::int32_t CanAdd(IPatientPhysicians* area)
    {
        // Starts at -1 so that an answer that was never written differs from both 0 and 1.
        std::int32_t canAdd = -1;
        EXPECT_EQ(area->CanAddPhysician(&canAdd), S_OK);
        return canAdd;
    }
    // The table's rows, key, patient and physician, in key order.
    std::string Dump() { return TableRows("PATIENT_PHYSICIAN"); }
    // Reads the links from the table, past the object, in the order of their row keys. That order
    // is compared with the order of assignment.
    Ids Rows(std::uint32_t id)
    {
        const std::string text = Scalar("SELECT group_concat(InternalPhysicianID, ',') FROM (SELECT "
                                        "InternalPhysicianID FROM PATIENT_PHYSICIAN WHERE InternalPatientID=" +
                                        std::to_string(id) + " ORDER BY PatientPhysicianID)");
        Ids ids;
        // Splits the joined text at its commas. For "12,7" the first pass takes 12 and moves to
        // position 3; the second finds no comma, takes 7 up to the end and stops. Empty text gives
        // no pass and so no ids.
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find(',', at);
            if (end == std::string::npos) end = text.size();
            ids.push_back(static_cast<std::uint32_t>(std::stoul(text.substr(at, end - at))));
            at = end + 1;
        }
        return ids;
    }
    bool Logged(const std::string& text) { return ErrorLog().find(text) != std::string::npos; }

    Ids physician;
};

TEST_F(PhysiciansThroughComTest, ANewPatientSavedAndReopenedHasNone)
{
    Opened created = Open(0);
    EXPECT_EQ(Listed(created.physicians.Get()), Ids{});
    EXPECT_EQ(CanAdd(created.physicians.Get()), 1);
    // Only this bit is tested, since a new patient may have further areas waiting to be saved.
    EXPECT_NE(PendingChanges(created.patient.Get()) & c_physiciansBit, 0u);

    // This stores a patient of its own; the object in `created` is never saved.
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Rows(id), Ids{});
    Opened reopened = Open(id);
    EXPECT_EQ(Listed(reopened.physicians.Get()), Ids{});
    EXPECT_EQ(CanAdd(reopened.physicians.Get()), 1);
    // Listing has just been called, so this also shows that reading a list with nothing to drop
    // marks no change.
    EXPECT_EQ(PendingChanges(reopened.patient.Get()), 0u);
}

TEST_F(PhysiciansThroughComTest, ChangesAreKeptAcrossASave)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    struct Round {
        Ids assign, unassign, kept;
    };
    // Each round starts from what the one before kept, and new physicians go to the end. Round one
    // assigns 0, 1, 2 and drops 1, leaving 0, 2; round two appends 4 and 1, which fills the list;
    // round three drops 0 and 4, leaving 2, 1.
    const Round rounds[] = {
        {{physician[0], physician[1], physician[2]}, {physician[1]}, {physician[0], physician[2]}},
        {{physician[4], physician[1]}, {}, {physician[0], physician[2], physician[4], physician[1]}},
        {{}, {physician[0], physician[4]}, {physician[2], physician[1]}},
    };
    for (const Round& r : rounds) {
        Opened edited = Open(id);
        for (std::uint32_t p : r.assign) ASSERT_EQ(edited.physicians->AssignPhysician(p), S_OK);
        for (std::uint32_t p : r.unassign) ASSERT_EQ(edited.physicians->UnassignPhysician(p), S_OK);
        EXPECT_EQ(PendingChanges(edited.patient.Get()), c_physiciansBit);
        ASSERT_EQ(edited.patient->Save(), S_OK);
        EXPECT_EQ(Rows(id), r.kept);
        Opened reopened = Open(id);
        EXPECT_EQ(Listed(reopened.physicians.Get()), r.kept);
        // The kept lists hold 2, 4 and 2 physicians, so the answers are 1, 0 and 1.
        EXPECT_EQ(CanAdd(reopened.physicians.Get()), r.kept.size() < 4 ? 1 : 0);
    }
}

TEST_F(PhysiciansThroughComTest, RefusedAssignmentsChangeNothingAndMarkNothing)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened edited = Open(id);
    const Ids four = {physician[0], physician[1], physician[2], physician[3]};
    for (std::uint32_t p : four) ASSERT_EQ(edited.physicians->AssignPhysician(p), S_OK);
    ASSERT_EQ(edited.patient->Save(), S_OK);
    LatestChanges(edited.patient.Get()); // reading clears them

    EXPECT_EQ(CanAdd(edited.physicians.Get()), 0);
    struct Refused {
        const char* name;
        std::uint32_t id;
        HRESULT expected;
    };
    // The list is full in all these cases, so the codes also show which reason wins: a physician
    // already assigned or not in the list is reported as such, and only an otherwise acceptable
    // one as too many.
    const Refused cases[] = {
        {"Fifth", physician[4], E_MPT_TOO_MANY_PHYSICIANS},
        {"Twice", physician[2], E_MPT_PHYSICIAN_ASSIGNED},
        {"NotInTheList", 777777u, E_MPT_PHYSICIAN_NOT_ALLOWED},
        {"Zero", 0u, E_MPT_PHYSICIAN_NOT_ALLOWED},
    };
    for (const Refused& c : cases) {
        EXPECT_EQ(edited.physicians->AssignPhysician(c.id), c.expected) << c.name;
        EXPECT_EQ(Listed(edited.physicians.Get()), four) << c.name;
        EXPECT_EQ(LatestChanges(edited.patient.Get()), 0u) << c.name;
        // Latest changes are cleared by reading, pending ones by a save, so both are looked at
        // after each refusal.
        EXPECT_EQ(PendingChanges(edited.patient.Get()), 0u) << c.name;
    }
    EXPECT_EQ(Rows(id), four);
}

TEST_F(PhysiciansThroughComTest, AFailedSaveLeavesTheTableAndTheObjectAsTheyWere)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened edited = Open(id);
    ASSERT_EQ(edited.physicians->AssignPhysician(physician[0]), S_OK);
    ASSERT_EQ(edited.patient->Save(), S_OK);
    // Assigned out of key order, so that a list sorted by key would not match the expected one.
    for (int i : {3, 1, 2}) ASSERT_EQ(edited.physicians->AssignPhysician(physician[i]), S_OK);
    // The old row is deleted first; the second new row is refused.
    RefuseInsertsInto("PATIENT_PHYSICIAN", 1);
    // The dump includes the row keys, so an old row deleted and written again under a new key
    // would show up.
    const std::string before = Dump();

    EXPECT_EQ(edited.patient->Save(), E_MPT_DATABASE_ERR);
    // With the limit at one row, the first insert succeeds after the delete and the second fails.
    // Equality therefore means that both the delete and the first insert were undone.
    EXPECT_EQ(Dump(), before);
    EXPECT_TRUE(Logged("Error in CPatientPhysicians::SaveAssignedPhysicians().")) << ErrorLog();
    const Ids wanted = {physician[0], physician[3], physician[1], physician[2]};
    EXPECT_EQ(Listed(edited.physicians.Get()), wanted);
    // The area must stay pending, or the repeated save below would have nothing to write.
    EXPECT_EQ(PendingChanges(edited.patient.Get()), c_physiciansBit);

    AllowInserts();
    ASSERT_EQ(edited.patient->Save(), S_OK);
    EXPECT_EQ(Listed(Open(id).physicians.Get()), wanted);
}

TEST_F(PhysiciansThroughComTest, ADeletedPhysicianDropsOutAndItsLinkGoesWithTheNextSave)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    {
        Opened edited = Open(id);
        for (int i : {0, 1, 2}) ASSERT_EQ(edited.physicians->AssignPhysician(physician[i]), S_OK);
        ASSERT_EQ(edited.patient->Save(), S_OK);
    }
    // Deleted behind the objects' back, after the editing object has been released.
    Execute("DELETE FROM PHYSICIAN WHERE InternalPhysicianID=" + std::to_string(physician[1]));

    Opened reopened = Open(id);
    // Must be read before the list: opening alone marks nothing, and it is the listing that drops
    // the missing physician and marks the area.
    EXPECT_EQ(PendingChanges(reopened.patient.Get()), 0u);
    EXPECT_EQ(Listed(reopened.physicians.Get()), (Ids{physician[0], physician[2]}));
    EXPECT_EQ(PendingChanges(reopened.patient.Get()), c_physiciansBit);
    ASSERT_EQ(reopened.patient->Save(), S_OK);
    EXPECT_EQ(Rows(id), (Ids{physician[0], physician[2]}));
    EXPECT_EQ(Listed(Open(id).physicians.Get()), (Ids{physician[0], physician[2]}));
}

TEST_F(PhysiciansThroughComTest, AListThatCannotBeReadIsAnErrorAndKeepsTheLinks)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    {
        Opened edited = Open(id);
        for (int i : {0, 1}) ASSERT_EQ(edited.physicians->AssignPhysician(physician[i]), S_OK);
        ASSERT_EQ(edited.patient->Save(), S_OK);
    }
    Opened reopened = Open(id);
    // Renaming the table makes reading the physicians fail while the patient's links stay in their
    // own table.
    Execute("ALTER TABLE PHYSICIAN RENAME TO PHYSICIAN_AWAY");
    // A failed read must not look like a list from which all physicians were deleted, or the next
    // save would remove every link.
    EXPECT_EQ(Listed(reopened.physicians.Get(), E_MPT_DATABASE_ERR), Ids{});
    EXPECT_EQ(reopened.physicians->AssignPhysician(physician[2]), E_MPT_DATABASE_ERR);
    EXPECT_EQ(PendingChanges(reopened.patient.Get()), 0u);
    EXPECT_TRUE(Logged("Error in CPatientPhysicians::CanAssignPhysician().")) << ErrorLog();
    // Unassigning a physician who was not assigned succeeds and leaves the links alone, which
    // gives the save a reason to write them.
    ASSERT_EQ(reopened.physicians->UnassignPhysician(physician[4]), S_OK); // makes the area pending
    ASSERT_EQ(reopened.patient->Save(), S_OK);
    EXPECT_EQ(Rows(id), (Ids{physician[0], physician[1]}));

    Execute("ALTER TABLE PHYSICIAN_AWAY RENAME TO PHYSICIAN");
    // The same object lists both again once the table is back, so the failed read did not cost it
    // the links it holds.
    EXPECT_EQ(Listed(reopened.physicians.Get()), (Ids{physician[0], physician[1]}));
}

} // namespace
