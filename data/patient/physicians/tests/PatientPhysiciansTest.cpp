// The patient's physicians: four packed slots, what assigning refuses, the
// patient's PATIENT_PHYSICIAN rows, links to physicians gone from the list,
// and database failures, including those of the check against the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPatientPhysicians.h"
#include "PatientDatabase.h"
#include "data/common/MptErrors.h"

namespace MetaPatient::testing {
namespace {

using Ids = std::vector<std::uint32_t>;

// Lists the area and frees the array, so a test can compare plain vectors. A null result must come
// with a count of 0, on failure as well as for an empty list; CoTaskMemFree accepts the null.
Ids Listed(CPatientPhysicians& area, HRESULT expected = S_OK)
{
    // The outputs start as a bogus pointer and -1, so a call that leaves either one untouched
    // shows up instead of passing for an empty list.
    std::uint32_t* ids = reinterpret_cast<std::uint32_t*>(1);
    std::int16_t count = -1;
    EXPECT_EQ(area.GetAssignedPhysicians(&ids, &count), expected);
    Ids listed(ids, ids + (ids ? count : 0));
    if (!ids) {
        EXPECT_EQ(count, 0);
    }
    CoTaskMemFree(ids);
    return listed;
}

// Starts from -1, which is neither of the two valid answers, so an output that was never written
// cannot pass for "full" or "free".
std::int32_t CanAdd(const CPatientPhysicians& area)
{
    std::int32_t canAdd = -1;
    EXPECT_EQ(area.CanAddPhysician(&canAdd), S_OK);
    return canAdd;
}

TEST(PatientPhysiciansArea, ANewPatientHasNone)
{
    CPatientPhysicians area;
    ASSERT_EQ(area.Load(0), S_OK);
    EXPECT_EQ(Listed(area), Ids{});
    EXPECT_EQ(CanAdd(area), 1);
    EXPECT_FALSE(area.TakeDroppedLinks());
}

// A plain TEST without the database fixture and without a Load: the pointer checks have to answer
// before anything else is needed.
TEST(PatientPhysiciansArea, MissingPointersAreRefused)
{
    CPatientPhysicians area;
    std::uint32_t* ids = nullptr;
    std::int16_t count = 0;
    EXPECT_EQ(area.CanAddPhysician(nullptr), E_POINTER);
    EXPECT_EQ(area.GetAssignedPhysicians(nullptr, &count), E_POINTER);
    EXPECT_EQ(area.GetAssignedPhysicians(&ids, nullptr), E_POINTER);
}

// Gives each test a physician list of six, two more than there are slots, so a test can fill all
// four and still have valid physicians to be refused or to take a freed place.
class PhysiciansStore : public PatientDatabase {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the inserts below run against the database it
        // prepares.
        PatientDatabase::SetUp();
        for (int i = 1; i <= 6; ++i) physician.push_back(AddPhysician("Doc" + std::to_string(i)));
    }
    std::uint32_t AddPhysician(const std::string& lastName)
    {
        Execute("INSERT INTO PHYSICIAN (Title, FirstName, LastName) VALUES ('Dr', 'Ann', '" + lastName + "')");
        // The new physician's key is read back as the highest one, which relies on keys being
        // handed out in rising order.
        return static_cast<std::uint32_t>(Scalar("SELECT MAX(InternalPhysicianID) FROM PHYSICIAN"));
    }
    void DeletePhysician(std::uint32_t id)
    {
        Execute("DELETE FROM PHYSICIAN WHERE InternalPhysicianID=" + std::to_string(id));
    }
    // The patient's rows' physicians in the order of their keys.
    Ids Rows(std::uint32_t patientId)
    {
        std::shared_ptr<platform::db::Recordset> set;
        // Reads the table directly and not through an area, so the tests see what Save really
        // wrote. Ordering by the row key shows the order of writing, which is the slot order a
        // later Load restores.
        CCommonDatabase::OpenRecordset(set,
                                       "SELECT InternalPhysicianID FROM PATIENT_PHYSICIAN WHERE InternalPatientID=" +
                                           std::to_string(patientId) + " ORDER BY PatientPhysicianID",
                                       true, false, CCommonDatabase::kServerSide);
        Ids ids;
        for (; !set->eof(); set->moveNext()) ids.push_back(static_cast<std::uint32_t>(set->value(0).toInt64()));
        CCommonDatabase::CloseRecordset(set);
        return ids;
    }
    bool Logged(const std::string& text) { return install.ErrorLog().find(text) != std::string::npos; }

    Ids physician; // six physicians in the list, physician[0] to physician[5]
};

// A step on the area and the result it must give.
struct Step {
    enum { Assign, Unassign } op;
    int physician; // index into the list; -1 for an ID that is in no list
    HRESULT expected;
};
// One sequence run on a fresh area: each step's result is checked as it happens, while listed and
// canAdd describe the state after the last step.
struct SlotCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> listed; // indexes, in slot order
    std::int32_t canAdd;
};

// The cases also fix the order of the refusals. With slots 0, 1, 2, 3 full, assigning 1 again
// gives "assigned" and an unknown ID gives "not allowed", so "too many" is left for a valid
// physician not yet held. Packing is traced by 0, 1, 2 without 1: that leaves 0, 2, and the next
// one assigned lands third, giving 0, 2, 3.
const SlotCase c_slotCases[] = {
    {"FourFitAFifthIsRefused",
     {{Step::Assign, 0, S_OK},
      {Step::Assign, 1, S_OK},
      {Step::Assign, 2, S_OK},
      {Step::Assign, 3, S_OK},
      {Step::Assign, 4, E_MPT_TOO_MANY_PHYSICIANS}},
     {0, 1, 2, 3},
     0},
    {"SameTwiceIsRefused", {{Step::Assign, 2, S_OK}, {Step::Assign, 2, E_MPT_PHYSICIAN_ASSIGNED}}, {2}, 1},
    {"AlreadyHeldIsToldBeforeFull",
     {{Step::Assign, 0, S_OK},
      {Step::Assign, 1, S_OK},
      {Step::Assign, 2, S_OK},
      {Step::Assign, 3, S_OK},
      {Step::Assign, 1, E_MPT_PHYSICIAN_ASSIGNED},
      {Step::Assign, -1, E_MPT_PHYSICIAN_NOT_ALLOWED}},
     {0, 1, 2, 3},
     0},
    {"UnknownPhysicianIsRefused", {{Step::Assign, -1, E_MPT_PHYSICIAN_NOT_ALLOWED}}, {}, 1},
    {"UnassigningTheMiddleMovesTheRestUp",
     {{Step::Assign, 0, S_OK},
      {Step::Assign, 1, S_OK},
      {Step::Assign, 2, S_OK},
      {Step::Unassign, 1, S_OK},
      {Step::Assign, 3, S_OK}},
     {0, 2, 3},
     1},
    {"UnassigningFreesASlot",
     {{Step::Assign, 0, S_OK},
      {Step::Assign, 1, S_OK},
      {Step::Assign, 2, S_OK},
      {Step::Assign, 3, S_OK},
      {Step::Unassign, 0, S_OK},
      {Step::Assign, 4, S_OK}},
     {1, 2, 3, 4},
     0},
    {"UnassigningOneNotHeldIsNoError", {{Step::Assign, 0, S_OK}, {Step::Unassign, 5, S_OK}}, {0}, 1},
    {"UnassigningTheOnlyOneLeavesNone", {{Step::Assign, 5, S_OK}, {Step::Unassign, 5, S_OK}}, {}, 1},
};

TEST_F(PhysiciansStore, SlotsStayPackedInTheOrderAssigned)
{
    for (const SlotCase& c : c_slotCases) {
        CPatientPhysicians area;
        ASSERT_EQ(area.Load(0), S_OK);
        for (const Step& step : c.steps) {
            // Index -1 becomes 999999, an ID far above the keys of the six physicians just added.
            const std::uint32_t id = step.physician < 0 ? 999999u : physician[step.physician];
            const HRESULT hr = step.op == Step::Assign ? area.AssignPhysician(id) : area.UnassignPhysician(id);
            EXPECT_EQ(hr, step.expected) << c.name << " physician " << step.physician;
        }
        // The table holds indexes because the real keys are known only at run time; they are
        // translated here before comparing.
        Ids expected;
        for (int i : c.listed) expected.push_back(physician[i]);
        EXPECT_EQ(Listed(area), expected) << c.name;
        EXPECT_EQ(CanAdd(area), c.canAdd) << c.name;
    }
}

TEST_F(PhysiciansStore, IdZeroIsNoPhysician)
{
    CPatientPhysicians area;
    ASSERT_EQ(area.Load(0), S_OK);
    EXPECT_EQ(area.AssignPhysician(0), E_MPT_PHYSICIAN_NOT_ALLOWED);
    EXPECT_EQ(Listed(area), Ids{});
}

TEST_F(PhysiciansStore, SavedLinksAreReadBackInTheOrderAssigned)
{
    // The second patient is there to show that Save deletes by patient: its single link must
    // survive every round below.
    const std::uint32_t id = AddPatient("Ann", "Linked"), other = AddPatient("Bob", "Other");
    ASSERT_NE(id, 0u);
    ASSERT_NE(other, 0u);
    CPatientPhysicians others;
    ASSERT_EQ(others.Load(0), S_OK);
    ASSERT_EQ(others.AssignPhysician(physician[0]), S_OK);
    ASSERT_EQ(others.Save(other), S_OK);

    // Each round is saved over the one before for the same patient: three links, then four, then
    // none. The last round shows that an empty area still deletes the old rows.
    const std::vector<Ids> rounds = {
        {physician[4], physician[1], physician[3]}, // not in the order of their keys
        {physician[1], physician[0], physician[5], physician[2]},
        {},
    };
    for (const Ids& round : rounds) {
        CPatientPhysicians area;
        ASSERT_EQ(area.Load(0), S_OK);
        for (std::uint32_t p : round) ASSERT_EQ(area.AssignPhysician(p), S_OK);
        ASSERT_EQ(area.Save(id), S_OK);
        EXPECT_EQ(Rows(id), round);
        CPatientPhysicians reopened;
        ASSERT_EQ(reopened.Load(id), S_OK);
        EXPECT_EQ(Listed(reopened), round);
        EXPECT_EQ(Rows(other), Ids{physician[0]}); // another patient's links stay
    }
}

TEST_F(PhysiciansStore, LoadTakesTheFirstFourRowsByKeyWithoutChecking)
{
    const std::uint32_t id = AddPatient("Ann", "Many");
    ASSERT_NE(id, 0u);
    // Inserted by SQL because AssignPhysician would refuse both the unknown 424242 and a fifth
    // physician. Load takes the first four, 5, 424242, 0 and 3; listing then drops 424242 and
    // leaves three. The fifth row, physician 2, does not move up into the freed slot.
    const Ids stored = {physician[5], 424242u, physician[0], physician[3], physician[2]};
    for (std::uint32_t p : stored)
        Execute("INSERT INTO PATIENT_PHYSICIAN (InternalPatientID, InternalPhysicianID) VALUES (" + std::to_string(id) +
                ", " + std::to_string(p) + ")");
    CPatientPhysicians area;
    ASSERT_EQ(area.Load(id), S_OK);
    EXPECT_EQ(CanAdd(area), 0); // the unknown link holds its slot until listed
    EXPECT_EQ(Listed(area), (Ids{physician[5], physician[0], physician[3]}));
    EXPECT_EQ(CanAdd(area), 1);
}

TEST_F(PhysiciansStore, ADeletedPhysiciansLinkIsDroppedAndGoneAfterTheSave)
{
    const std::uint32_t id = AddPatient("Ann", "Dropped");
    ASSERT_NE(id, 0u);
    CPatientPhysicians area;
    ASSERT_EQ(area.Load(0), S_OK);
    for (int i : {0, 1, 2}) ASSERT_EQ(area.AssignPhysician(physician[i]), S_OK);
    ASSERT_EQ(area.Save(id), S_OK);

    DeletePhysician(physician[1]);
    CPatientPhysicians reopened;
    ASSERT_EQ(reopened.Load(id), S_OK);
    // Load does not compare the links with the list, so nothing counts as dropped until the first
    // listing.
    EXPECT_FALSE(reopened.TakeDroppedLinks());
    EXPECT_EQ(Listed(reopened), (Ids{physician[0], physician[2]}));
    EXPECT_TRUE(reopened.TakeDroppedLinks());
    EXPECT_FALSE(reopened.TakeDroppedLinks()); // told once
    EXPECT_EQ(Rows(id).size(), 3u);            // until the save
    ASSERT_EQ(reopened.Save(id), S_OK);
    EXPECT_EQ(Rows(id), (Ids{physician[0], physician[2]}));
    EXPECT_EQ(reopened.AssignPhysician(physician[1]), E_MPT_PHYSICIAN_NOT_ALLOWED);
}

TEST_F(PhysiciansStore, AFailedCheckAgainstTheListIsAnErrorAndDropsNothing)
{
    const std::uint32_t id = AddPatient("Ann", "Checked");
    ASSERT_NE(id, 0u);
    CPatientPhysicians area;
    ASSERT_EQ(area.Load(0), S_OK);
    for (int i : {0, 1}) ASSERT_EQ(area.AssignPhysician(physician[i]), S_OK);
    ASSERT_EQ(area.Save(id), S_OK);

    // Renaming only PHYSICIAN makes the check against the list fail while PATIENT_PHYSICIAN stays
    // usable, so the Save further down still works and shows what the area holds.
    Execute("ALTER TABLE PHYSICIAN RENAME TO PHYSICIAN_AWAY");
    EXPECT_EQ(area.AssignPhysician(physician[2]), E_MPT_DATABASE_ERR);
    EXPECT_EQ(Listed(area, E_MPT_DATABASE_ERR), Ids{});
    EXPECT_FALSE(area.TakeDroppedLinks());
    EXPECT_TRUE(Logged("E_MPT_DATABASE_ERR")) << install.ErrorLog();
    EXPECT_TRUE(Logged("Error in CPatientPhysicians::CanAssignPhysician().")) << install.ErrorLog();
    EXPECT_EQ(CanAdd(area), 1);
    // Saving straight after the failed listing is the real proof: had the failure been taken for
    // "gone", both rows would be deleted here.
    ASSERT_EQ(area.Save(id), S_OK);
    EXPECT_EQ(Rows(id), (Ids{physician[0], physician[1]}));

    Execute("ALTER TABLE PHYSICIAN_AWAY RENAME TO PHYSICIAN");
    // The same area, not loaded again, lists both links once the list can be read.
    EXPECT_EQ(Listed(area), (Ids{physician[0], physician[1]}));
    EXPECT_FALSE(area.TakeDroppedLinks());
}

TEST_F(PhysiciansStore, DatabaseFailuresAreLoggedAndLeaveTheSlots)
{
    const std::uint32_t id = AddPatient("Ann", "Broken");
    ASSERT_NE(id, 0u);
    CPatientPhysicians area;
    ASSERT_EQ(area.Load(0), S_OK);
    ASSERT_EQ(area.AssignPhysician(physician[3]), S_OK);

    // The trigger blocks inserts but not deletes, so Save gets past its delete and fails while
    // writing the slots. The message logged tells the two steps apart.
    Execute("CREATE TRIGGER refuse BEFORE INSERT ON PATIENT_PHYSICIAN "
            "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    EXPECT_EQ(area.Save(id), E_MPT_DATABASE_ERR);
    EXPECT_TRUE(Logged("Error in CPatientPhysicians::SaveAssignedPhysicians().")) << install.ErrorLog();
    Execute("DROP TRIGGER refuse");

    // With the table gone, Load fails on its query and Save already on its delete, each under its
    // own message.
    Execute("ALTER TABLE PATIENT_PHYSICIAN RENAME TO PATIENT_PHYSICIAN_AWAY");
    EXPECT_EQ(area.Load(id), E_MPT_DATABASE_ERR);
    EXPECT_TRUE(Logged("Error in CPatientPhysicians::SetAssignedPhysiciansFromDB().")) << install.ErrorLog();
    EXPECT_EQ(area.Save(id), E_MPT_DATABASE_ERR);
    EXPECT_TRUE(Logged("Error in CPatientPhysicians::DeleteAssignedPhysicians().")) << install.ErrorLog();
    // The failed Load must not have cleared the slot assigned before it. PHYSICIAN is intact here,
    // so the listing can still check the link.
    EXPECT_EQ(Listed(area), Ids{physician[3]});
}

} // namespace
} // namespace MetaPatient::testing
