// The tip status area: a new patient's tips, the lists it takes, the enabled
// flag it shares with the meter options, and its rows in METER_TIP_MESSAGES
// and METER_OPTIONS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CTips.h"
#include "PatientDatabase.h"
#include "data/common/MptErrors.h"

namespace MetaPatient::testing {
namespace {

using namespace VELMETAPATIENTLib;
using Tips = std::vector<std::uint32_t>;
const Tips c_defaultTips{12, 11, 5, 6, 2, 3, 13, 1, 10, 9};

// For an empty list GetTips gives null and 0, which makes an empty range here, and CoTaskMemFree
// accepts null. The copy belongs to the caller, so it is freed once the vector has its own.
Tips Held(const CTips& area)
{
    std::uint32_t* held = nullptr;
    std::int16_t count = -1;
    EXPECT_EQ(area.GetTips(&held, &count), S_OK);
    Tips tips(held, held + count);
    CoTaskMemFree(held);
    return tips;
}

std::int32_t Enabled(const CTips& area)
{
    // Starts from a value no test stores, so a getter that left its output alone would show.
    std::int32_t enabled = -9;
    EXPECT_EQ(area.GetTipMsgsStatus(&enabled), S_OK);
    return enabled;
}

// A tip status on its own meter options.
struct Area {
    // Must stay declared before tips: members are built in this order and destroyed in reverse, so
    // the options exist when tips binds to them and outlive it.
    CMeterOptions options;
    CTips tips{options};
};

TEST(TipsArea, ANewPatientHasTheTenDefaultTipsEnabled)
{
    Area a;
    ASSERT_EQ(a.tips.Load(0), S_OK);
    EXPECT_EQ(Held(a.tips), c_defaultTips);
    EXPECT_EQ(Enabled(a.tips), 1);
}

TEST(TipsArea, OnlyTenDistinctTipsAreTaken)
{
    // The count is given apart from the list so that a case can pass a count that differs from the
    // list's size, as "None" does with one ID and a count of 0.
    const struct {
        const char* name;
        Tips given;
        std::int16_t count;
        HRESULT expected;
    } cases[] = {
        {"Ten", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10, S_OK},
        {"UnknownIdsAreNotLookedUp", {100, 101, 0, 4000000000u, 14, 15, 99, 7, 8, 250}, 10, S_OK},
        {"Nine", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 9, E_MPT_INVALID_ARG},
        {"Eleven", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 11, E_MPT_INVALID_ARG},
        {"None", {1}, 0, E_MPT_INVALID_ARG},
        {"TwoEqual", {1, 2, 3, 4, 5, 6, 7, 8, 9, 1}, 10, E_MPT_INVALID_DATA},
        {"TwoEqualSideBySide", {1, 2, 3, 4, 5, 6, 7, 8, 10, 10}, 10, E_MPT_INVALID_DATA},
    };
    for (const auto& c : cases) {
        // A fresh area for each case: a refused list must leave the defaults, not a list accepted
        // by an earlier case.
        Area a;
        ASSERT_EQ(a.tips.Load(0), S_OK);
        EXPECT_EQ(a.tips.PutTips(c.given.data(), c.count), c.expected) << c.name;
        EXPECT_EQ(Held(a.tips), c.expected == S_OK ? c.given : c_defaultTips) << c.name;
    }
}

TEST(TipsArea, TheFlagIsStoredAsGivenAndSharedWithTheMeterOptions)
{
    Area a;
    ASSERT_EQ(a.tips.Load(0), S_OK);
    // Loading the tips sets only the flag in the shared options, so the options are initialised on
    // their own.
    ASSERT_EQ(a.options.Initialize(0), S_OK);
    // The -1 shows that the flag is not reduced to 0 or 1, and the closing 0 leaves it off for the
    // check in the other direction below.
    for (const std::int32_t flag : {0, 1, -1, 0}) {
        EXPECT_EQ(a.tips.PutTipMsgsStatus(flag), S_OK);
        EXPECT_EQ(Enabled(a.tips), flag);
        _S_METER_OPTIONS options{};
        ASSERT_EQ(a.options.GetMeterOptions(&options), S_OK);
        EXPECT_EQ(options.bTipMsgsEnabled, flag);
    }
    // The last field is the flag. It was 0 after the loop, so reading 1 through the tips proves
    // that a change made through the options reaches them.
    _S_METER_OPTIONS options{_E_UNIT_OF_MEAS(1), DATFMT_EURO, TIMFMT_24HR, DECFMT_COMMA, 1, 1, INSINC_TENTH_UNIT, 1};
    ASSERT_EQ(a.options.PutMeterOptions(&options), S_OK);
    EXPECT_EQ(Enabled(a.tips), 1);
}

class TipsStore : public PatientDatabase {
protected:
    // The patient's tip IDs in the order written.
    std::string Dump(std::uint32_t id)
    {
        // The inner select sorts the rows by their key before group_concat joins them, so the text
        // shows the order of writing and not the order of the tip IDs.
        std::shared_ptr<platform::db::Recordset> set;
        CCommonDatabase::OpenRecordset(set,
                                       "SELECT group_concat(TipMessageID, ',') FROM (SELECT TipMessageID FROM "
                                       "METER_TIP_MESSAGES WHERE InternalPatientID=" +
                                           std::to_string(id) + " ORDER BY MeterTipMessagesID)",
                                       true, false, CCommonDatabase::kServerSide);
        const std::string rows = set->eof() ? std::string() : set->value(0).toText();
        CCommonDatabase::CloseRecordset(set);
        return rows;
    }
    // The patient's METER_OPTIONS row, column by column from BGUnits.
    std::string Options(std::uint32_t id)
    {
        // Each row ends in a semicolon, so an unwanted second row would show in the comparisons.
        // The row's key stands before the colon, where a test can cut it off or compare it. In SQL
        // a NULL joined with || makes the whole text NULL, so the columns read here need values.
        std::shared_ptr<platform::db::Recordset> set;
        CCommonDatabase::OpenRecordset(set,
                                       "SELECT MeterOptionsID || ':' || BGUnits || ',' || DateFormat || ',' || "
                                       "TimeFormat || ',' || DecimalFormat || ',' || BacklightOn || ',' || BeeperOn "
                                       "|| ',' || InsulinIncrement || ',' || TipMsgsEnabled FROM METER_OPTIONS "
                                       "WHERE InternalPatientID=" +
                                           std::to_string(id),
                                       true, false, CCommonDatabase::kServerSide);
        std::string rows;
        for (; !set->eof(); set->moveNext()) rows += set->value(0).toText() + ";";
        CCommonDatabase::CloseRecordset(set);
        return rows;
    }
};

TEST_F(TipsStore, SavingWithoutAnOptionsRowAddsOneWithTheDefaultsThenUpdatesIt)
{
    const std::uint32_t id = AddPatient("Ann", "Tips");
    ASSERT_NE(id, 0u);
    Area a;
    ASSERT_EQ(a.tips.Load(0), S_OK);
    ASSERT_EQ(a.tips.PutTipMsgsStatus(0), S_OK);
    ASSERT_EQ(a.tips.Save(id), S_OK);
    EXPECT_EQ(Dump(id), "12,11,5,6,2,3,13,1,10,9");
    const std::string first = Options(id);
    // The key is assigned by the database, so the comparison starts at the colon. The final 0 is
    // the flag switched off; the seven numbers before it are the default options.
    EXPECT_EQ(first.substr(first.find(':')), ":0,0,0,0,1,1,1,0;");

    ASSERT_EQ(a.tips.PutTipMsgsStatus(1), S_OK);
    const Tips given{9, 8, 7, 6, 5, 4, 3, 2, 1, 100};
    ASSERT_EQ(a.tips.PutTips(given.data(), 10), S_OK);
    ASSERT_EQ(a.tips.Save(id), S_OK);
    EXPECT_EQ(Dump(id), "9,8,7,6,5,4,3,2,1,100");
    // The key from the first save must come back, which shows an update in place; only the last
    // number goes from 0 to 1.
    EXPECT_EQ(Options(id), first.substr(0, first.find(':')) + ":0,0,0,0,1,1,1,1;"); // the same row

    // A new area has its own options, so the tips and the flag it shows can only come from the
    // database.
    Area reopened;
    ASSERT_EQ(reopened.tips.Load(id), S_OK);
    EXPECT_EQ(Held(reopened.tips), given);
    EXPECT_EQ(Enabled(reopened.tips), 1);
    EXPECT_EQ(reopened.tips.PatientId(), id);
}

TEST_F(TipsStore, SwitchingTipsOffLeavesTheOtherOptionsAlone)
{
    const std::uint32_t id = AddPatient("Ann", "Off");
    ASSERT_NE(id, 0u);
    // Six of the seven other options differ from the defaults 0,0,0,0,1,1,1 (BeeperOn alone is
    // equal), so a save that wrote the whole default row would be noticed.
    Execute("INSERT INTO METER_OPTIONS (InternalPatientID, BGUnits, DateFormat, TimeFormat, DecimalFormat, "
            "BacklightOn, BeeperOn, InsulinIncrement, TipMsgsEnabled) VALUES (" +
            std::to_string(id) + ", 2, 2, 1, 2, 0, 1, 3, 1)");
    Area a;
    // The patient has no tip rows, so the list loads empty and the save below writes none.
    ASSERT_EQ(a.tips.Load(id), S_OK);
    EXPECT_EQ(Enabled(a.tips), 1);
    ASSERT_EQ(a.tips.PutTipMsgsStatus(0), S_OK);
    ASSERT_EQ(a.tips.Save(id), S_OK);
    const std::string row = Options(id);
    EXPECT_EQ(row.substr(row.find(':')), ":2,2,1,2,0,1,3,0;");
}

TEST_F(TipsStore, TipsReadBackInTheOrderWritten)
{
    const std::uint32_t id = AddPatient("Ann", "Order");
    ASSERT_NE(id, 0u);
    Execute("INSERT INTO METER_OPTIONS (InternalPatientID, TipMsgsEnabled) VALUES (" + std::to_string(id) + ", 0)");
    // Loading does not ask for ten tips as PutTips does, so four are enough. The IDs are out of
    // numeric order, so sorting by tip ID would give 1, 3, 14, 100 and fail.
    for (const int tip : {14, 3, 100, 1})
        Execute("INSERT INTO METER_TIP_MESSAGES (InternalPatientID, TipMessageID) VALUES (" + std::to_string(id) +
                ", " + std::to_string(tip) + ")");
    Area a;
    ASSERT_EQ(a.tips.Load(id), S_OK);
    EXPECT_EQ(Held(a.tips), (Tips{14, 3, 100, 1}));
    EXPECT_EQ(Enabled(a.tips), 0);
}

// An imported or converted patient may have no options row: its tips load
// with the default flag, enabled.
TEST_F(TipsStore, AStoredPatientWithoutAnOptionsRowLoadsItsTipsEnabled)
{
    const std::uint32_t id = AddPatient("Ann", "NoRow");
    ASSERT_NE(id, 0u);
    Execute("INSERT INTO METER_TIP_MESSAGES (InternalPatientID, TipMessageID) VALUES (" + std::to_string(id) + ", 4)");
    Area a;
    ASSERT_EQ(a.tips.Load(0), S_OK);
    // Switches the flag off first, so that the 1 expected below must be set by the load and cannot
    // be left over.
    ASSERT_EQ(a.tips.PutTipMsgsStatus(0), S_OK);
    EXPECT_EQ(a.tips.Load(id), S_OK);
    EXPECT_EQ(Held(a.tips), (std::vector<std::uint32_t>{4}));
    EXPECT_EQ(Enabled(a.tips), 1);
}

TEST_F(TipsStore, ADatabaseFailureIsLoggedAndAnswered)
{
    const std::uint32_t id = AddPatient("Ann", "Broken");
    ASSERT_NE(id, 0u);
    Area a;
    ASSERT_EQ(a.tips.Load(0), S_OK);
    // The trigger stops inserts but not deletes, so the save gets past DeleteAllTips and fails in
    // SaveTips.
    Execute("CREATE TRIGGER full BEFORE INSERT ON METER_TIP_MESSAGES BEGIN SELECT RAISE(ABORT, 'database or disk "
            "is full'); END");
    EXPECT_EQ(a.tips.Save(id), E_MPT_DATABASE_ERR);
    Execute("DROP TRIGGER full");
    // Now the tips can be written, and the save fails one step later: the patient has no options
    // row, so SaveTipStatus has to insert one.
    Execute("CREATE TRIGGER full BEFORE INSERT ON METER_OPTIONS BEGIN SELECT RAISE(ABORT, 'database or disk "
            "is full'); END");
    EXPECT_EQ(a.tips.Save(id), E_MPT_DATABASE_ERR);
    // The options table goes first, while the tips can still be read, so the load fails in its
    // second step. Dropping the tip table first would end each load before it reached the flag.
    Execute("DROP TABLE METER_OPTIONS");
    EXPECT_EQ(a.tips.Load(id), E_MPT_DATABASE_ERR);
    Execute("DROP TABLE METER_TIP_MESSAGES");
    EXPECT_EQ(a.tips.Load(id), E_MPT_DATABASE_ERR);
    EXPECT_EQ(a.tips.Save(id), E_MPT_DATABASE_ERR);
    // The second load step failed after the tips had been read, yet the held list is still the
    // default one, because nothing is taken over until both reads succeed.
    EXPECT_EQ(Held(a.tips), c_defaultTips);
    EXPECT_EQ(Enabled(a.tips), 1);
    const std::string log = install.ErrorLog();
    // One context for each of the five database steps in CTips, so the log must show that every
    // one of them was made to fail.
    for (const char* context :
         {"Error in CTips::SaveTips().", "Error in CTips::SaveTipStatus().", "in CTips::GetTipStatusFromDB().",
          "Error in CTips::GetTipMessagesFromDB().", "Error in CTips::DeleteAllTips()."})
        EXPECT_NE(log.find(context), std::string::npos) << context << "\n" << log;
}

} // namespace
} // namespace MetaPatient::testing
