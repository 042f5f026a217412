// The time blocks area: which eight blocks it takes, the block a time of day
// falls in, and its rows in TIME_BLOCKS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CTimeBlocks.h"
#include "PatientDatabase.h"
#include "data/common/MptErrors.h"

namespace MetaPatient::testing {
namespace {

using namespace VELMETAPATIENTLib;
using Blocks = CTimeBlocks::Blocks;
constexpr auto NONE = VELORVIADATALib::TMBLK_NONE, BEFORE_BFAST = VELORVIADATALib::TMBLK_BEFORE_BFAST,
               AFTER_BFAST = VELORVIADATALib::TMBLK_AFTER_BFAST, BEFORE_LUNCH = VELORVIADATALib::TMBLK_BEFORE_LUNCH,
               EVENING = VELORVIADATALib::TMBLK_EVENING, NIGHT = VELORVIADATALib::TMBLK_NIGHT;

// Uses the same arithmetic as the area's default starts, so a time such as At(5, 30) is the very
// same double as the stored start and the edge cases are exact.
DATE At(int hour, int minute, int second = 0) { return (hour * 3600 + minute * 60 + second) / 86400.0; }

Blocks Defaults() { return CTimeBlocks::GetDefaultTimeBlocks(); }
// Moves the first `by` blocks to the end without changing any of them. Rotated(7) puts the night
// at 00:00 first, and Rotated(3) starts with the block at 12:30. The ring stays the same, so the
// area has to accept each rotation.
Blocks Rotated(int by)
{
    Blocks d = Defaults(), r{};
    for (int i = 0; i < 8; ++i) r[i] = d[(i + by) % 8];
    return r;
}
// Applies one change to a fresh copy of the defaults, so each case differs from a valid set only
// by what its lambda does.
template <class Change>
Blocks Changed(Change change)
{
    Blocks b = Defaults();
    change(b);
    return b;
}

// The expected result holds for both ValidateTimeBlocks and PutTimeBlocks, and also decides which
// blocks the area must hold afterwards.
struct ValidationCase {
    const char* name;
    Blocks blocks;
    HRESULT expected;
};

class TimeBlocksValidation : public ::testing::TestWithParam<ValidationCase> {};

// Starts from the loaded defaults so that a refused set has something to leave untouched, then
// reads the blocks back through GetTimeBlocks to see which set is held.
TEST_P(TimeBlocksValidation, TakesOnlyRisingUniqueBlocks)
{
    CTimeBlocks area;
    ASSERT_EQ(area.Load(0), S_OK);
    _S_TIME_BLOCK_VALIDATION valid[8]{};
    Blocks blocks = GetParam().blocks;
    EXPECT_EQ(area.ValidateTimeBlocks(blocks.data(), valid, 8), GetParam().expected);
    EXPECT_EQ(area.PutTimeBlocks(blocks.data(), 8), GetParam().expected);

    _S_TIME_BLOCK* held = nullptr;
    std::int16_t count = 0;
    ASSERT_EQ(area.GetTimeBlocks(&held, &count), S_OK);
    ASSERT_EQ(count, 8);
    const Blocks expected = GetParam().expected == S_OK ? blocks : Defaults(); // unchanged on failure
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(held[i].eTimeBlk, expected[i].eTimeBlk) << i;
        // Exact comparison is right here, because the starts were only copied in memory and never
        // went through the database.
        EXPECT_EQ(held[i].dtStartTime, expected[i].dtStartTime) << i;
    }
    CoTaskMemFree(held);
}

// The order cases turn on the ring. In NoWrapAtAll the last block moves to 23:00, and the step
// back is then from 23:00 to the first block's 05:30, still only one. In TwoStepsBack the fourth
// block moves to 04:00: its previous start is 11:00 and its next 17:00, so next <= prev does not
// hold and the set is refused. NeighboursSwapped fails at block 0, whose 08:00 lies between 00:00
// and 05:30 in the ring.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeBlocksValidation,
    ::testing::Values(
        ValidationCase{"Defaults", Defaults(), S_OK}, ValidationCase{"StartingWithNightAtMidnight", Rotated(7), S_OK},
        ValidationCase{"StartingMidDay", Rotated(3), S_OK},
        ValidationCase{"NoWrapAtAll", Changed([](Blocks& b) { b[7].dtStartTime = At(23, 0); }), S_OK},
        ValidationCase{"NumberMinusOneIsTheDefault", Changed([](Blocks& b) { b[2].eTimeBlk = _E_TIME_BLOCK(-1); }),
                       S_OK},
        ValidationCase{"NumberZero", Changed([](Blocks& b) { b[2].eTimeBlk = _E_TIME_BLOCK(0); }), E_MPT_INVALID_DATA},
        ValidationCase{"NumberNine", Changed([](Blocks& b) { b[2].eTimeBlk = _E_TIME_BLOCK(9); }), E_MPT_INVALID_DATA},
        ValidationCase{"SameNumberTwice", Changed([](Blocks& b) { b[5].eTimeBlk = b[1].eTimeBlk; }),
                       E_MPT_INVALID_DATA},
        ValidationCase{"SameStartTwice", Changed([](Blocks& b) { b[3].dtStartTime = b[2].dtStartTime; }),
                       E_MPT_INVALID_DATA},
        ValidationCase{"NeighboursSwapped", Changed([](Blocks& b) { std::swap(b[0].dtStartTime, b[1].dtStartTime); }),
                       E_MPT_INVALID_DATA},
        ValidationCase{"TwoStepsBack", Changed([](Blocks& b) { b[3].dtStartTime = At(4, 0); }), E_MPT_INVALID_DATA},
        ValidationCase{"AllAtOneTime", Changed([](Blocks& b) {
                           // Every block then equals its previous one, so the order check refuses
                           // the first block already.
                           for (auto& block : b) block.dtStartTime = At(6, 0);
                       }),
                       E_MPT_INVALID_DATA},
        ValidationCase{"StartNotADate", Changed([](Blocks& b) { b[4].dtStartTime = 1e10; }), E_MPT_INVALID_DATA}),
    [](const auto& info) { return std::string(info.param.name); });

// The arrays hold eight entries, so a count of 9 also relies on the count being refused before any
// element is read.
TEST(TimeBlocksArea, RefusesAnyCountButEight)
{
    CTimeBlocks area;
    ASSERT_EQ(area.Load(0), S_OK);
    Blocks blocks = Defaults();
    _S_TIME_BLOCK_VALIDATION valid[8]{};
    for (std::int16_t count : {0, 7, 9, -8}) {
        EXPECT_EQ(area.ValidateTimeBlocks(blocks.data(), valid, count), E_MPT_INVALID_ARG) << count;
        EXPECT_EQ(area.PutTimeBlocks(blocks.data(), count), E_MPT_INVALID_ARG) << count;
    }
}

TEST(TimeBlocksArea, FieldResultsStopAtTheFirstFailingBlock)
{
    // No Load is needed, since validation looks only at its arguments and the fixed criteria.
    CTimeBlocks area;
    Blocks blocks = Changed([](Blocks& b) {
        b[2].eTimeBlk = _E_TIME_BLOCK(0);
        b[5].eTimeBlk = _E_TIME_BLOCK(9);
    });
    _S_TIME_BLOCK_VALIDATION valid[8];
    // 77 marks entries the call has not written, so an untouched entry can be told from one set to
    // DATA_VALID.
    for (auto& v : valid) v = {_E_VALIDATION(77), _E_VALIDATION(77)};
    EXPECT_EQ(area.ValidateTimeBlocks(blocks.data(), valid, 8), E_MPT_INVALID_DATA);
    EXPECT_EQ(valid[0].eTimeBlk, DATA_VALID);
    EXPECT_EQ(valid[2].eTimeBlk, DATA_BELOW_LIMIT);
    // The failing block still gets its second result, because both fields are checked before the
    // scan ends.
    EXPECT_EQ(valid[2].dtStartTime, DATA_VALID);
    EXPECT_EQ(valid[5].eTimeBlk, _E_VALIDATION(77)); // never reached
}

TEST(TimeBlocksArea, CriteriaAreFixed)
{
    CTimeBlocks area;
    _S_TIME_BLOCK_CRITERIA c{};
    ASSERT_EQ(area.GetValidationCriteria(&c), S_OK);
    EXPECT_EQ(c.intTimeBlk.bApplicable, 1);
    EXPECT_EQ(c.intTimeBlk.dMinValue, 1);
    EXPECT_EQ(c.intTimeBlk.dMaxValue, 8);
    // The default lies outside the range of 1 to 8, yet validation accepts it as a number, as the
    // case NumberMinusOneIsTheDefault shows.
    EXPECT_EQ(c.intTimeBlk.dDefaultValue, -1);
    EXPECT_EQ(c.intTimeBlk.nPrecision, 0);
    EXPECT_EQ(c.intTimeBlk.dIncrement, 1);
    EXPECT_EQ(c.timStartTime.bApplicable, 1);
    EXPECT_EQ(c.timStartTime.bHasDate, 0);
    EXPECT_EQ(c.timStartTime.bHasTime, 1);
    EXPECT_EQ(c.timStartTime.bCurrentDateDefault, 0);
    EXPECT_EQ(c.timStartTime.bCurrentTimeDefault, 0);
    EXPECT_EQ(c.timStartTime.datimDefault, 0.0);
}

TEST(TimeBlocksArea, NoBlocksBeforeTheFirstLoad)
{
    CTimeBlocks area;
    // Both outputs start with values the call has to overwrite; the pointer is never followed.
    _S_TIME_BLOCK* held = reinterpret_cast<_S_TIME_BLOCK*>(1);
    std::int16_t count = 5;
    EXPECT_EQ(area.GetTimeBlocks(&held, &count), S_OK);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(count, 0);
}

struct TimeCase {
    DATE time;
    _E_TIME_BLOCK expected;
};

// Uses the defaults, whose last block starts at 00:00, so times from 21:30 up to midnight are
// found only by the search for the step back.
TEST(TimeBlocksArea, BlockForATimeAtEveryEdgeAndAcrossMidnight)
{
    CTimeBlocks area;
    ASSERT_EQ(area.Load(0), S_OK);
    // At 05:29:59 the time is still more than a tenth of a second short of 05:30 and stays in the
    // night. At 05:30 less 0.05 seconds it is within that tenth and already counts as breakfast.
    // The cases with 45000 repeat a time of day with a date in front and must give the same block.
    const std::vector<TimeCase> cases = {
        {At(0, 0, 1), NIGHT},
        {At(3, 0), NIGHT},
        {At(5, 29, 59), NIGHT},
        {At(5, 30) - 0.05 / 86400, BEFORE_BFAST}, // a hair below the start counts as the start
        {At(5, 30), BEFORE_BFAST},
        {At(7, 59, 59), BEFORE_BFAST},
        {At(8, 0), AFTER_BFAST},
        {At(11, 0), BEFORE_LUNCH},
        {At(12, 29, 59), BEFORE_LUNCH},
        {At(21, 30), EVENING},
        {At(23, 0), EVENING},
        {At(23, 59, 59), EVENING},
        {45000 + At(3, 0), NIGHT}, // the date is not looked at
        {45000 + At(11, 0), BEFORE_LUNCH},
        {45000.0, NIGHT}, // midnight of a real day
    };
    for (const TimeCase& c : cases) {
        // 99 is none of the expected blocks, so a call that leaves the output alone would be
        // noticed.
        _E_TIME_BLOCK block = _E_TIME_BLOCK(99);
        EXPECT_EQ(area.GetTimeBlockForTime(c.time, &block), S_OK) << c.time;
        EXPECT_EQ(block, c.expected) << c.time;
    }
    _E_TIME_BLOCK block = _E_TIME_BLOCK(99);
    EXPECT_EQ(area.GetTimeBlockForTime(0.0, &block), E_MPT_INVALID_DATE_TIME);
    // The output is set to NONE before the time is refused, so the 99 does not survive the
    // failure.
    EXPECT_EQ(block, NONE);
}

// Here the array itself runs from the earliest start to the latest, so the step back lies between
// the last element and the first, and the lookup has to go round the end of the array to find it.
TEST(TimeBlocksArea, BlockForATimeWithoutAWrapTakesTheLastBlockBeforeMidnight)
{
    CTimeBlocks area;
    ASSERT_EQ(area.Load(0), S_OK);
    Blocks rotated = Rotated(7); // night at 00:00 first, evening at 21:30 last
    ASSERT_EQ(area.PutTimeBlocks(rotated.data(), 8), S_OK);
    _E_TIME_BLOCK block = NONE;
    EXPECT_EQ(area.GetTimeBlockForTime(At(23, 0), &block), S_OK);
    EXPECT_EQ(block, EVENING);
    EXPECT_EQ(area.GetTimeBlockForTime(At(0, 0, 1), &block), S_OK);
    EXPECT_EQ(block, NIGHT);

    // With the night moved to 01:00, the time 00:30 comes before every start of the day. It
    // belongs to the evening, which runs from 21:30 across midnight to 01:00.
    Blocks late = Rotated(7);
    late[0].dtStartTime = At(1, 0); // nothing starts at midnight
    ASSERT_EQ(area.PutTimeBlocks(late.data(), 8), S_OK);
    EXPECT_EQ(area.GetTimeBlockForTime(At(0, 30), &block), S_OK);
    EXPECT_EQ(block, EVENING);
}

class TimeBlocksStore : public PatientDatabase {
protected:
    // Counts the rows in the table itself, independently of Load, which would refuse any number
    // but eight.
    std::int64_t Rows(std::uint32_t id)
    {
        return Scalar("SELECT COUNT(*) FROM TIME_BLOCKS WHERE InternalPatientID=" + std::to_string(id));
    }
};

TEST_F(TimeBlocksStore, SavedBlocksReadBackInTheOrderTheyWereGiven)
{
    const std::uint32_t id = AddPatient("Ann", "Blocks");
    ASSERT_NE(id, 0u);
    CTimeBlocks area;
    ASSERT_EQ(area.Load(0), S_OK);
    // A rotated set shows that the order comes from the stored rows: sorting by start time or
    // falling back to the defaults would put another block first.
    Blocks rotated = Rotated(3);
    ASSERT_EQ(area.PutTimeBlocks(rotated.data(), 8), S_OK);
    ASSERT_EQ(area.Save(id), S_OK);
    // Without the delete at the start of Save, this second call would leave sixteen rows, and the
    // Load below would fail.
    ASSERT_EQ(area.Save(id), S_OK); // saving again replaces the rows
    EXPECT_EQ(Rows(id), 8);

    CTimeBlocks reopened;
    ASSERT_EQ(reopened.Load(id), S_OK);
    _S_TIME_BLOCK* held = nullptr;
    std::int16_t count = 0;
    ASSERT_EQ(reopened.GetTimeBlocks(&held, &count), S_OK);
    ASSERT_EQ(count, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(held[i].eTimeBlk, rotated[i].eTimeBlk) << i;
        // The starts have been through the database, so they are compared within a few units in
        // the last place and not bit for bit.
        EXPECT_DOUBLE_EQ(held[i].dtStartTime, rotated[i].dtStartTime) << i;
    }
    CoTaskMemFree(held);
}

// Load must refuse too few and too many rows alike, and a refused load must not leave part of what
// it read in the area.
TEST_F(TimeBlocksStore, AnyRowCountButEightFailsTheLoadAndKeepsTheBlocks)
{
    const std::uint32_t id = AddPatient("Ann", "Rows");
    ASSERT_NE(id, 0u);
    CTimeBlocks stored;
    ASSERT_EQ(stored.Load(0), S_OK);
    ASSERT_EQ(stored.Save(id), S_OK);
    const std::string ids = std::to_string(id);
    struct RowCase {
        const char* change;
        std::int64_t rows;
    };
    // The changes build on each other in this order: eight saved rows become 7, then 8, then 9,
    // then 0. The second case shows that the count alone decides, since a set brought back to
    // eight rows loads again.
    const std::vector<RowCase> cases = {
        {"DELETE FROM TIME_BLOCKS WHERE TimeBlocksID=(SELECT MAX(TimeBlocksID) FROM TIME_BLOCKS)", 7},
        {"INSERT INTO TIME_BLOCKS (InternalPatientID, TimeBlock, StartTime) VALUES (%, 8, 0)", 8},
        {"INSERT INTO TIME_BLOCKS (InternalPatientID, TimeBlock, StartTime) VALUES (%, 8, 0)", 9},
        {"DELETE FROM TIME_BLOCKS", 0},
    };
    for (const RowCase& c : cases) {
        std::string sql = c.change;
        // Puts the patient's id where the inserts have a percent sign; the deletes have none and
        // run as they are.
        if (auto at = sql.find('%'); at != std::string::npos) sql.replace(at, 1, ids);
        Execute(sql);
        ASSERT_EQ(Rows(id), c.rows);
        CTimeBlocks area;
        ASSERT_EQ(area.Load(0), S_OK);
        // The area holds a rotation while the stored rows begin with the default first block, so a
        // first element taken over from a failed load would differ from the expected one.
        Blocks rotated = Rotated(1);
        ASSERT_EQ(area.PutTimeBlocks(rotated.data(), 8), S_OK);
        EXPECT_EQ(area.Load(id), c.rows == 8 ? S_OK : E_MPT_RECORD_NOT_FOUND) << c.rows;
        if (c.rows == 8) continue;
        _S_TIME_BLOCK* held = nullptr;
        std::int16_t count = 0;
        ASSERT_EQ(area.GetTimeBlocks(&held, &count), S_OK);
        ASSERT_EQ(count, 8);
        EXPECT_EQ(held[0].eTimeBlk, rotated[0].eTimeBlk); // as they were
        CoTaskMemFree(held);
    }
}

TEST_F(TimeBlocksStore, ADatabaseFailureIsLoggedAndAnswered)
{
    const std::uint32_t id = AddPatient("Ann", "Broken");
    ASSERT_NE(id, 0u);
    // The table goes only after the patient is stored, so both calls below fail on TIME_BLOCKS and
    // not on a missing patient.
    Execute("DROP TABLE TIME_BLOCKS");
    CTimeBlocks area;
    // Loading the defaults does not touch TIME_BLOCKS, so it still succeeds, and Save then has
    // eight blocks to write.
    ASSERT_EQ(area.Load(0), S_OK);
    EXPECT_EQ(area.Load(id), E_MPT_DATABASE_ERR);
    EXPECT_EQ(area.Save(id), E_MPT_DATABASE_ERR);
    const std::string log = install.ErrorLog();
    EXPECT_NE(log.find("Error in CTimeBlocks::GetTimeBlocksFromDB()."), std::string::npos) << log;
    // Save fails in its first step, so the delete's message is the one looked for here.
    EXPECT_NE(log.find("Error in CTimeBlocks::DeletAllTimeBlocks()."), std::string::npos) << log;
}

} // namespace
} // namespace MetaPatient::testing
