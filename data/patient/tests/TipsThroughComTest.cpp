// A patient's tip status through the patient object as clients use it: a new
// patient's ten tips, changes kept across a save, refused lists, and a save
// that fails half-way.
#include <cstring>
#include <string>
#include <vector>

#include "PatientServerFixture.h"
#include "data/common/MptErrors.h"

using namespace VELMETAPATIENTLib;
using platform::com::ComPtr;

namespace {

using Tips = std::vector<std::uint32_t>;
// The order matters: lists are compared element by element, and the ids are not sorted.
const Tips c_defaultTips{12, 11, 5, 6, 2, 3, 13, 1, 10, 9};
// The tips' bit in the patient's mask of pending changes.
constexpr std::uint32_t kTipsBit = 0x800;

// Tips and setup are interfaces of the same patient object, and both reach the flag that enables
// tip messages.
struct Opened {
    ComPtr<IMetaPatient> patient;
    ComPtr<ITips> tips;
    ComPtr<IMeterSetup> setup;
};

class TipsThroughComTest : public MetaPatient::testing::PatientServerFixture {
protected:
    // An id of 0 asks for a new, unsaved patient.
    Opened Open(std::uint32_t id)
    {
        Opened o;
        o.patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(id ? o.patient->Open(id) : o.patient->OpenNew(), S_OK);
        EXPECT_EQ(o.patient.As(o.tips), S_OK);
        EXPECT_EQ(o.patient.As(o.setup), S_OK);
        return o;
    }
    // The caller has to release the returned array, so the ids are copied out first.
    static Tips Held(ITips* tips)
    {
        std::uint32_t* held = nullptr;
        std::int16_t count = -1;
        EXPECT_EQ(tips->GetTips(&held, &count), S_OK);
        Tips ids(held, held + count);
        CoTaskMemFree(held);
        return ids;
    }
    // The start value is neither 0 nor 1, so a call that writes nothing fails the comparison.
    static std::int32_t Enabled(ITips* tips)
    {
        std::int32_t enabled = -9;
        EXPECT_EQ(tips->GetTipMsgsStatus(&enabled), S_OK);
        return enabled;
    }
    // The tip rows and the options rows, row by row.
    std::string Dump()
    {
        // Each row becomes one text, marked T for a tip or O for options, and the texts are sorted
        // so that the result does not depend on the order of reading. Row ids are included, so
        // rows deleted and written again under new ids would show as a difference.
        return Scalar("SELECT group_concat(r, ';') FROM (SELECT 'T' || MeterTipMessagesID || ',' || InternalPatientID "
                      "|| ',' || TipMessageID AS r FROM METER_TIP_MESSAGES UNION ALL SELECT 'O' || MeterOptionsID || "
                      "',' || InternalPatientID || ',' || BGUnits || ',' || DateFormat || ',' || TimeFormat || ',' || "
                      "DecimalFormat || ',' || BacklightOn || ',' || BeeperOn || ',' || InsulinIncrement || ',' || "
                      "TipMsgsEnabled FROM METER_OPTIONS ORDER BY r)");
    }
    std::string TipIds(std::uint32_t id)
    {
        // Sorting by row id gives the order in which the tips were written, which has to be the
        // order of the list.
        return Scalar("SELECT group_concat(TipMessageID, ',') FROM (SELECT TipMessageID FROM METER_TIP_MESSAGES "
                      "WHERE InternalPatientID=" +
                      std::to_string(id) + " ORDER BY MeterTipMessagesID)");
    }
};

TEST_F(TipsThroughComTest, ANewPatientHasTheTenDefaultTipsEnabledAfterSaveAndReopen)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(TipIds(id), "12,11,5,6,2,3,13,1,10,9");
    Opened reopened = Open(id);
    EXPECT_EQ(Held(reopened.tips.Get()), c_defaultTips);
    EXPECT_EQ(Enabled(reopened.tips.Get()), 1);
}

// The enabled flag is stored in the options row but is also set through the tips interface. The
// first save writes a full set of options, the second changes only the tips and the flag, and the
// other options must come through untouched.
TEST_F(TipsThroughComTest, ChangesAreKeptAcrossASaveAndTheOtherOptionsStay)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    _S_METER_OPTIONS options{_E_UNIT_OF_MEAS(2), DATFMT_US, TIMFMT_12HR, DECFMT_PERIOD, 0, 1, INSINC_HALF_UNIT, 1};
    {
        Opened edited = Open(id);
        ASSERT_EQ(edited.setup->PutMeterOptions(&options), S_OK);
        ASSERT_EQ(edited.patient->Save(), S_OK);
    }
    const Tips given{100, 14, 1, 2, 3, 4, 5, 6, 7, 999}; // 999 names no tip
    {
        Opened edited = Open(id);
        // PutTips takes a non-const pointer; the comparison after reopening uses the same list.
        ASSERT_EQ(edited.tips->PutTips(const_cast<std::uint32_t*>(given.data()), 10), S_OK);
        ASSERT_EQ(edited.tips->PutTipMsgsStatus(0), S_OK);
        ASSERT_EQ(edited.patient->Save(), S_OK);
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM METER_OPTIONS WHERE InternalPatientID=" + std::to_string(id)), "1");
    Opened reopened = Open(id);
    EXPECT_EQ(Held(reopened.tips.Get()), given);
    EXPECT_EQ(Enabled(reopened.tips.Get()), 0);
    _S_METER_OPTIONS held{};
    ASSERT_EQ(reopened.setup->GetMeterOptions(&held), S_OK);
    // The one field the second save may have changed; the rest of the record is compared as first
    // put.
    options.bTipMsgsEnabled = 0;
    EXPECT_EQ(std::memcmp(&held, &options, sizeof held), 0);
}

TEST_F(TipsThroughComTest, RefusedListsChangeNothingAndMarkNothing)
{
    Opened created = Open(0);
    std::uint32_t latest = 0;
    ASSERT_EQ(created.patient->GetLatestChanges(&latest), S_OK); // reading clears them
    // A list must hold exactly ten ids, all different. Nine or eleven is refused as a bad
    // argument; ten with 2 given twice is refused as bad data.
    const struct {
        const char* name;
        Tips given;
        std::int16_t count;
        HRESULT expected;
    } cases[] = {
        {"Nine", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 9, E_MPT_INVALID_ARG},
        {"Eleven", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 11, E_MPT_INVALID_ARG},
        {"TwoEqual", {1, 2, 3, 4, 5, 6, 7, 8, 9, 2}, 10, E_MPT_INVALID_DATA},
    };
    for (const auto& c : cases) {
        Tips given = c.given;
        EXPECT_EQ(created.tips->PutTips(given.data(), c.count), c.expected) << c.name;
        EXPECT_EQ(Held(created.tips.Get()), c_defaultTips) << c.name;
        // Reading clears the latest changes, so each case starts again from 0.
        ASSERT_EQ(created.patient->GetLatestChanges(&latest), S_OK);
        EXPECT_EQ(latest, 0u) << c.name;
    }
}

TEST_F(TipsThroughComTest, AFailedSaveLeavesTheTablesAndTheObjectAsTheyWere)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened edited = Open(id);
    Tips given{21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    ASSERT_EQ(edited.tips->PutTips(given.data(), 10), S_OK);
    ASSERT_EQ(edited.tips->PutTipMsgsStatus(0), S_OK);
    // The old rows are deleted and three new ones written before the fourth is refused.
    Execute("CREATE TRIGGER full BEFORE INSERT ON METER_TIP_MESSAGES WHEN (SELECT COUNT(*) FROM METER_TIP_MESSAGES) "
            ">= 3 BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    // The trigger counts the rows present at each insert. Once the ten old rows are gone, inserts
    // find 0, 1 and 2 rows and pass; the fourth finds 3 and is aborted.
    const std::string before = Dump();

    EXPECT_EQ(edited.patient->Save(), E_MPT_DATABASE_ERR);
    EXPECT_EQ(Dump(), before);
    EXPECT_NE(ErrorLog().find("Error in CTips::SaveTips()."), std::string::npos) << ErrorLog();
    // The object keeps the new list and flag although the tables went back to the old ones.
    EXPECT_EQ(Held(edited.tips.Get()), given);
    EXPECT_EQ(Enabled(edited.tips.Get()), 0);
    std::uint32_t pending = 0;
    ASSERT_EQ(edited.patient->GetPendingChanges(&pending), S_OK);
    // The list and the flag were both changed, yet only this bit is pending, so it covers the flag
    // as well.
    EXPECT_EQ(pending, kTipsBit);

    // With the trigger gone, the same object saves its kept edits without their being put again.
    Execute("DROP TRIGGER full");
    ASSERT_EQ(edited.patient->Save(), S_OK);
    Opened reopened = Open(id);
    EXPECT_EQ(Held(reopened.tips.Get()), given);
    EXPECT_EQ(Enabled(reopened.tips.Get()), 0);
}

} // namespace
