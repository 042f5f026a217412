// A patient's time blocks and workdays through the patient object as clients
// use them: a new patient's defaults, changes kept across a save, refused
// blocks, and a save that fails half-way.
#include <array>
#include <string>

#include "PatientServerFixture.h"
#include "data/common/MptErrors.h"

using namespace VELMETAPATIENTLib;
using platform::com::ComPtr;

namespace {

// A DATE counts in days, so a time of day is a fraction of one: 5:30 is 330 / 1440, about 0.229,
// and midnight is 0.
DATE At(int hour, int minute) { return (hour * 60 + minute) / 1440.0; }

using Blocks = std::array<_S_TIME_BLOCK, 8>;
// The blocks follow one another round the clock, so the list may pass midnight once: block 8
// starts at 0:00 and still comes after block 7 at 21:30.
const Blocks c_defaults = {{
    {_E_TIME_BLOCK(1), At(5, 30)},
    {_E_TIME_BLOCK(2), At(8, 0)},
    {_E_TIME_BLOCK(3), At(11, 0)},
    {_E_TIME_BLOCK(4), At(12, 30)},
    {_E_TIME_BLOCK(5), At(17, 0)},
    {_E_TIME_BLOCK(6), At(18, 30)},
    {_E_TIME_BLOCK(7), At(21, 30)},
    {_E_TIME_BLOCK(8), At(0, 0)},
}};
// The patient's own order: night first, every start moved.
const Blocks c_shifted = {{
    {_E_TIME_BLOCK(8), At(1, 0)},
    {_E_TIME_BLOCK(1), At(6, 0)},
    {_E_TIME_BLOCK(2), At(9, 0)},
    {_E_TIME_BLOCK(3), At(12, 0)},
    {_E_TIME_BLOCK(4), At(13, 0)},
    {_E_TIME_BLOCK(5), At(18, 0)},
    {_E_TIME_BLOCK(6), At(19, 0)},
    {_E_TIME_BLOCK(7), At(22, 0)},
}};

// Three interfaces of one patient object: what is put through blocks or workdays is written by
// patient->Save().
struct Opened {
    ComPtr<IMetaPatient> patient;
    ComPtr<ITimeBlocks> blocks;
    ComPtr<IWorkdays> workdays;
};

class TimeBlocksThroughComTest : public MetaPatient::testing::PatientServerFixture {
protected:
    // An id of 0 asks for a new, unsaved patient.
    Opened Open(std::uint32_t id)
    {
        Opened o;
        o.patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(id ? o.patient->Open(id) : o.patient->OpenNew(), S_OK);
        EXPECT_EQ(o.patient.As(o.blocks), S_OK);
        EXPECT_EQ(o.patient.As(o.workdays), S_OK);
        return o;
    }
    // Blocks are compared by position, so the patient's own order is checked along with the
    // starts. The count is asserted before the loop reads eight records, and the caller releases
    // the returned array.
    static void ExpectBlocks(ITimeBlocks* area, const Blocks& expected)
    {
        _S_TIME_BLOCK* held = nullptr;
        std::int16_t count = 0;
        ASSERT_EQ(area->GetTimeBlocks(&held, &count), S_OK);
        ASSERT_EQ(count, 8);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(held[i].eTimeBlk, expected[i].eTimeBlk) << i;
            EXPECT_NEAR(held[i].dtStartTime, expected[i].dtStartTime, 1e-9) << i;
        }
        CoTaskMemFree(held);
    }
    static void ExpectWorkdays(IWorkdays* area, const _S_WORKDAYS& expected)
    {
        _S_WORKDAYS held{};
        ASSERT_EQ(area->GetWorkdays(&held), S_OK);
        EXPECT_EQ(held.bSunday, expected.bSunday);
        EXPECT_EQ(held.bMonday, expected.bMonday);
        EXPECT_EQ(held.bTuesday, expected.bTuesday);
        EXPECT_EQ(held.bWednesday, expected.bWednesday);
        EXPECT_EQ(held.bThursday, expected.bThursday);
        EXPECT_EQ(held.bFriday, expected.bFriday);
        EXPECT_EQ(held.bSaturday, expected.bSaturday);
    }
    std::string Rows(const char* table, std::uint32_t id)
    {
        return Scalar(std::string("SELECT COUNT(*) FROM ") + table + " WHERE InternalPatientID=" + std::to_string(id));
    }
    // The two tables' contents, row by row.
    std::string Dump() { return TableRows("TIME_BLOCKS") + "|" + TableRows("WORKDAYS"); }
};

// The days run from Sunday to Saturday.
const _S_WORKDAYS c_mondayToFriday{0, 1, 1, 1, 1, 1, 0};
const _S_WORKDAYS c_none{0, 0, 0, 0, 0, 0, 0};
const _S_WORKDAYS c_weekend{1, 0, 0, 0, 0, 0, 1};

TEST_F(TimeBlocksThroughComTest, ANewPatientSavedAndReopenedHasTheDefaults)
{
    const std::uint32_t id = StoredPatientId();
    // An id of 0 would make Open return a new patient, which has the defaults without anything
    // being read from the tables.
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Rows("TIME_BLOCKS", id), "8");
    EXPECT_EQ(Rows("WORKDAYS", id), "1");
    Opened reopened = Open(id);
    ExpectBlocks(reopened.blocks.Get(), c_defaults);
    ExpectWorkdays(reopened.workdays.Get(), c_mondayToFriday);
}

TEST_F(TimeBlocksThroughComTest, ChangesAreKeptAcrossASave)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    struct Change {
        const Blocks* blocks;
        const _S_WORKDAYS* days;
    };
    // The second round puts the default blocks back over the shifted ones, so the night-first
    // order of the first round must not linger. The row counts stay at 8 and 1 because a save
    // replaces rows and does not add to them.
    for (const Change& c : {Change{&c_shifted, &c_none}, Change{&c_defaults, &c_weekend}}) {
        Opened edited = Open(id);
        // Copies, because the put calls take pointers to non-const data.
        Blocks blocks = *c.blocks;
        _S_WORKDAYS days = *c.days;
        ASSERT_EQ(edited.blocks->PutTimeBlocks(blocks.data(), 8), S_OK);
        ASSERT_EQ(edited.workdays->PutWorkdays(&days), S_OK);
        ASSERT_EQ(edited.patient->Save(), S_OK);
        EXPECT_EQ(Rows("TIME_BLOCKS", id), "8");
        EXPECT_EQ(Rows("WORKDAYS", id), "1");
        Opened reopened = Open(id);
        ExpectBlocks(reopened.blocks.Get(), *c.blocks);
        ExpectWorkdays(reopened.workdays.Get(), *c.days);
    }
}

TEST_F(TimeBlocksThroughComTest, RefusedBlocksChangeNothingAndMarkNothing)
{
    Opened created = Open(0);
    // Compared again at the end, so the test does not depend on what a new patient already has
    // pending.
    const std::uint32_t before = PendingChanges(created.patient.Get());
    LatestChanges(created.patient.Get()); // reading clears them
    struct Refused {
        const char* name;
        int at;
        _S_TIME_BLOCK block;
    };
    // Each case replaces the entry at index 2, block 3 at 11:00, which sits between 8:00 and
    // 12:30. Block numbers must be valid and distinct, and starts strictly in order: 8:00 equals
    // the start before it and 7:00 precedes it, so both are refused.
    const Refused cases[] = {
        {"NumberZero", 2, {_E_TIME_BLOCK(0), At(11, 0)}},
        {"NumberTwice", 2, {_E_TIME_BLOCK(1), At(11, 0)}},
        {"StartOfItsNeighbour", 2, {_E_TIME_BLOCK(3), At(8, 0)}},
        {"StartOutOfOrder", 2, {_E_TIME_BLOCK(3), At(7, 0)}},
    };
    for (const Refused& c : cases) {
        Blocks blocks = c_defaults;
        blocks[c.at] = c.block;
        _S_TIME_BLOCK_VALIDATION valid[8]{};
        EXPECT_EQ(created.blocks->ValidateTimeBlocks(blocks.data(), valid, 8), E_MPT_INVALID_DATA) << c.name;
        EXPECT_EQ(created.blocks->PutTimeBlocks(blocks.data(), 8), E_MPT_INVALID_DATA) << c.name;
        ExpectBlocks(created.blocks.Get(), c_defaults);
        // Reading clears the latest changes, so each case is judged by itself.
        EXPECT_EQ(LatestChanges(created.patient.Get()), 0u) << c.name;
    }
    EXPECT_EQ(PendingChanges(created.patient.Get()), before);
}

TEST_F(TimeBlocksThroughComTest, AFailedSaveLeavesTheTablesAndTheObjectAsTheyWere)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened edited = Open(id);
    Blocks blocks = c_shifted;
    _S_WORKDAYS days = c_weekend;
    // Both areas are edited so that the save has finished one table when it fails in the other.
    ASSERT_EQ(edited.workdays->PutWorkdays(&days), S_OK);
    ASSERT_EQ(edited.blocks->PutTimeBlocks(blocks.data(), 8), S_OK);
    // The workdays are written first; the time blocks' fifth row is refused.
    RefuseInsertsInto("TIME_BLOCKS", 4);
    // Covers both tables: the workdays already written have to be undone together with the first
    // four time blocks.
    const std::string before = Dump();

    EXPECT_EQ(edited.patient->Save(), E_MPT_DATABASE_ERR);
    EXPECT_EQ(Dump(), before);
    EXPECT_NE(ErrorLog().find("Error in CTimeBlocks::SaveTimeBlocks()."), std::string::npos) << ErrorLog();
    // The failure undoes the database only; the object keeps the edits.
    ExpectBlocks(edited.blocks.Get(), c_shifted);
    ExpectWorkdays(edited.workdays.Get(), c_weekend);

    // Nothing is put again, so this save succeeds only if the object still counts both areas as
    // changed.
    AllowInserts();
    ASSERT_EQ(edited.patient->Save(), S_OK);
    Opened reopened = Open(id);
    ExpectBlocks(reopened.blocks.Get(), c_shifted);
    ExpectWorkdays(reopened.workdays.Get(), c_weekend);
}

} // namespace
