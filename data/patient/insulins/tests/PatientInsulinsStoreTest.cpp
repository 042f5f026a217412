// The insulins area's row in PATIENT_INSULINS: what a load makes of it, what
// a save writes, and database failures that change nothing.
#include <gtest/gtest.h>

#include <string>

#include "CPatientInsulins.h"
#include "InsulinRecords.h"
#include "PatientDatabase.h"
#include "data/common/MptErrors.h"

namespace MetaPatient::testing {
namespace {

using namespace VELMETAPATIENTLib;
// The SQL in these tests uses the plain numbers: 0 for NONE, 10 for REGULAR, 11 for NPH and 23 for
// LANTUS.
constexpr int NONE = VELORVIADATALib::INSULIN_NONE, NPH = VELORVIADATALib::INSULIN_NPH,
              REGULAR = VELORVIADATALib::INSULIN_REGULAR, LANTUS = VELORVIADATALib::INSULIN_LANTUS;

// Store and Reopened each use an area of their own, so what Reopened shows has come from the
// database and not from memory left by the write.
class PatientInsulinsStore : public PatientDatabase {
protected:
    std::int64_t Rows(std::uint32_t id)
    {
        return Scalar("SELECT COUNT(*) FROM PATIENT_INSULINS WHERE InternalPatientID=" + std::to_string(id));
    }
    // Stores `insulins` for the patient through a fresh area.
    void Store(std::uint32_t id, std::int32_t uses, const std::vector<Insulin>& insulins)
    {
        CPatientInsulins area;
        // A failed ASSERT leaves this helper but not the test that called it, so the test runs on
        // and may report follow-up failures.
        ASSERT_EQ(area.Load(id), S_OK);
        InsulinRecords records(insulins);
        ASSERT_EQ(area.PutInsulinsInfo(uses, records.Data(), records.Count()), S_OK);
        ASSERT_EQ(area.Save(id), S_OK);
    }
    Shown Reopened(std::uint32_t id)
    {
        CPatientInsulins area;
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
        EXPECT_EQ(area.Load(id), S_OK);
        return Show(area);
    }
};

TEST_F(PatientInsulinsStore, APatientWithoutARowLoadsEmptyWithTheFlagClear)
{
    const std::uint32_t id = AddPatient("Ann", "Norow");
    ASSERT_NE(id, 0u);
    const Shown shown = Reopened(id);
    EXPECT_EQ(shown.uses, 0);
    EXPECT_EQ(shown.slots, (Slots{{NONE, ""}, {NONE, ""}, {NONE, ""}}));
}

// One area is loaded twice on purpose. A fresh area would start out empty and pass even if Load
// left old slots standing.
TEST_F(PatientInsulinsStore, APatientWithoutARowShowsNoneOfThePreviousPatientsInsulins)
{
    const std::uint32_t withInsulins = AddPatient("Ann", "Insulins"), without = AddPatient("Bob", "Norow");
    Store(withInsulins, 1, {{NPH, "N"}, {REGULAR, "R"}});
    CPatientInsulins area;
    ASSERT_EQ(area.Load(withInsulins), S_OK);
    ASSERT_EQ(area.Load(without), S_OK);
    const Shown shown = Show(area);
    EXPECT_EQ(shown.uses, 0);
    EXPECT_EQ(shown.slots, (Slots{{NONE, ""}, {NONE, ""}, {NONE, ""}}));
}

TEST_F(PatientInsulinsStore, TheRowHoldsAllFourSlotsAndTheFlag)
{
    const std::uint32_t id = AddPatient("Ann", "Four");
    // The "x" beside NONE has to vanish: PutInsulinsInfo drops it, and the query below expects an
    // empty InsulinAbbr3.
    Store(id, 1, {{NPH, "N"}, {REGULAR, "Reg"}, {NONE, "x"}, {LANTUS, "Lan"}});
    // The row is queried directly because Show reports three slots and could not reveal the
    // fourth.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT_INSULINS WHERE InternalPatientID=" + std::to_string(id) +
                     " AND InsulinType1=11 AND InsulinAbbr1='N' AND InsulinType2=10 AND InsulinAbbr2='Reg'"
                     " AND InsulinType3=0 AND InsulinAbbr3='' AND InsulinType4=23 AND InsulinAbbr4='Lan'"
                     " AND UsesInsulin=1"),
              1);
    // Fewer insulins empty the slots past them, the fourth too.
    Store(id, 0, {{REGULAR, "R"}});
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT_INSULINS WHERE InternalPatientID=" + std::to_string(id) +
                     " AND InsulinType1=10 AND InsulinType2=0 AND InsulinType3=0 AND InsulinType4=0"
                     " AND InsulinAbbr4='' AND UsesInsulin=0"),
              1);
}

TEST_F(PatientInsulinsStore, SavingTwiceLeavesOneRowAndOtherPatientsRowsAlone)
{
    const std::uint32_t id = AddPatient("Ann", "Twice"), other = AddPatient("Bob", "Other");
    Store(other, 1, {{LANTUS, "L"}});
    CPatientInsulins area;
    ASSERT_EQ(area.Load(id), S_OK);
    // Nothing was put into the area, so this writes a row of empty slots. The second save has to
    // delete that row before adding its own, or the count below would be 2.
    ASSERT_EQ(area.Save(id), S_OK);
    ASSERT_EQ(area.Save(id), S_OK);
    EXPECT_EQ(Rows(id), 1);
    EXPECT_EQ(Rows(other), 1);
    EXPECT_EQ(Reopened(other).slots[0], (std::pair<int, std::string>{LANTUS, "L"}));
}

TEST_F(PatientInsulinsStore, TheAbbreviationsAndFlagAreKeptAcrossASave)
{
    const std::uint32_t id = AddPatient("Ann", "Kept");
    const std::string umlauts = "\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA9"; // five characters, ten bytes
    // Both "NPH-1" and the accented text sit at five characters. A limit counted in bytes would
    // refuse or cut the second one.
    Store(id, 1, {{NPH, "NPH-1"}, {LANTUS, umlauts.c_str()}, {REGULAR, "r"}});
    const Shown shown = Reopened(id);
    EXPECT_EQ(shown.uses, 1);
    EXPECT_TRUE(shown.numbered);
    EXPECT_EQ(shown.slots, (Slots{{NPH, "NPH-1"}, {LANTUS, umlauts}, {REGULAR, "r"}}));
}

TEST_F(PatientInsulinsStore, StoredFieldsAreReadAsASlotShouldHoldThem)
{
    const std::uint32_t id = AddPatient("Ann", "Odd");
    // An abbreviation beside no insulin, a null one beside an insulin, and
    // any non-zero flag; the later row of two is not the patient's.
    Execute("INSERT INTO PATIENT_INSULINS (InternalPatientID, InsulinType1, InsulinAbbr1, InsulinType2, InsulinAbbr2,"
            " InsulinType3, InsulinAbbr3, InsulinType4, InsulinAbbr4, UsesInsulin) VALUES (" +
            std::to_string(id) + ", 0, 'Stale', 11, NULL, NULL, NULL, 0, '', 5)");
    Execute("INSERT INTO PATIENT_INSULINS (InternalPatientID, InsulinType1, InsulinAbbr1, UsesInsulin) VALUES (" +
            std::to_string(id) + ", 23, 'Later', 0)");
    const Shown shown = Reopened(id);
    // The stored 5 is bound as a bool and comes back as 1.
    EXPECT_EQ(shown.uses, 1);
    // 'Stale' is dropped because its type is 0, and the null abbreviation beside type 11 reads as
    // an empty string. 'Later' does not appear because rows are ordered by their ID and the first
    // one is taken.
    EXPECT_EQ(shown.slots, (Slots{{NONE, ""}, {NPH, ""}, {NONE, ""}}));
}

TEST_F(PatientInsulinsStore, AFailedLoadLogsAndChangesNothing)
{
    const std::uint32_t id = AddPatient("Ann", "Load");
    Store(id, 1, {{NPH, "N"}});
    CPatientInsulins area;
    ASSERT_EQ(area.Load(id), S_OK);
    // With the table renamed the query itself fails, which is a different case from a patient
    // without a row: that one succeeds and empties the slots.
    Execute("ALTER TABLE PATIENT_INSULINS RENAME TO PATIENT_INSULINS_AWAY");
    EXPECT_EQ(area.Load(id), E_MPT_DATABASE_ERR);
    EXPECT_NE(install.ErrorLog().find("Error in CPatientInsulins::GetPatientInsulinFromDB()."), std::string::npos)
        << install.ErrorLog();
    // Still shows the insulin from the first load, because Load replaces its slots after a
    // successful read and not before.
    const Shown shown = Show(area);
    EXPECT_EQ(shown.uses, 1);
    EXPECT_EQ(shown.slots[0], (std::pair<int, std::string>{NPH, "N"}));
}

// One way for a save to fail: the case name, the trigger that causes it and the log text that
// tells which step failed.
struct SaveFailure {
    const char* name;
    const char* trigger;
    const char* logged;
};

class PatientInsulinsSaveFailure : public PatientInsulinsStore,
                                   public ::testing::WithParamInterface<SaveFailure> {};

TEST_P(PatientInsulinsSaveFailure, IsLoggedAndAnsweredAsADatabaseError)
{
    const std::uint32_t id = AddPatient("Ann", "Fails");
    // The row matters for the delete case: an SQLite trigger fires for each affected row, so with
    // no row to delete it would not fire.
    Store(id, 1, {{NPH, "N"}});
    CPatientInsulins area;
    ASSERT_EQ(area.Load(id), S_OK);
    // Differs from the stored NPH, so the last check can tell slots kept in memory from slots read
    // back from the database.
    InsulinRecords records({{LANTUS, "L"}});
    ASSERT_EQ(area.PutInsulinsInfo(0, records.Data(), 1), S_OK);
    // Set up after Store, whose own save deletes and inserts and would run into the trigger.
    Execute(GetParam().trigger);
    EXPECT_EQ(area.Save(id), E_MPT_DATABASE_ERR);
    EXPECT_NE(install.ErrorLog().find(GetParam().logged), std::string::npos) << install.ErrorLog();
    EXPECT_EQ(Show(area).slots[0], (std::pair<int, std::string>{LANTUS, "L"})); // kept for another try
}

// Each trigger blocks one half of Save. In the insert case the delete has already succeeded, so
// the expected log text is that of the second step.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatientInsulinsSaveFailure,
    ::testing::Values(SaveFailure{"Delete",
                                  "CREATE TRIGGER refuse BEFORE DELETE ON PATIENT_INSULINS BEGIN "
                                  "SELECT RAISE(ABORT, 'database is locked'); END",
                                  "Error in CPatientInsulins::DeletePatientInsulins()."},
                      SaveFailure{"Insert",
                                  "CREATE TRIGGER refuse BEFORE INSERT ON PATIENT_INSULINS BEGIN "
                                  "SELECT RAISE(ABORT, 'database or disk is full'); END",
                                  "Error in CPatientInsulins::SavePatientInsulins()."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace MetaPatient::testing
