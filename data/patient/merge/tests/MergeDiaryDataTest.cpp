// The diary merge over record sets of a test database: equal records, the
// overlap question and its decisions, the free second of a minute, skipped
// rows, the two-call protocol, and a German process locale.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "CMergeDiaryData.h"
#include "MergeFixture.h"

namespace MetaPatient::testing {
namespace {

constexpr int c_beforeMeal = VELORVIADATALib::EVNT_BEFORE_MEAL;

// Old insulin types (-1 and below) stand for the catalogue entries from 20 on.
struct FakeInsulins : VELORVIADATALib::IInsulins {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetAllInsulins(VELORVIADATALib::_S_INSULIN**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetInsulinName(VELORVIADATALib::_E_INSULIN, BSTR*, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetTesseraMeterSpecificInsulins(VELORVIADATALib::_S_INSULIN**, std::int16_t*) override
    {
        return E_NOTIMPL;
    }
    HRESULT IsTesseraSupportedInsulin(VELORVIADATALib::_E_INSULIN) override { return S_OK; }
    HRESULT ConvertOldInsulin(VELORVIADATALib::_E_INSULIN* insulin) override
    {
        if (*insulin < 0) *insulin = static_cast<VELORVIADATALib::_E_INSULIN>(19 - *insulin);
        return S_OK;
    }
};

// A diary row at `when` with a reading and the details a case varies.
CDiaryDataRs Diary(DATE when, double bg, int event = 0, double dose4 = 0, std::uint32_t flags = 0,
                   int range = VELORVIADATALib::MTRANGE_IN_RANGE, int insulin1 = 1)
{
    CDiaryDataRs row;
    row.DateTime = when;
    row.DayOfWeek = 5;
    row.BgValue = bg;
    row.Insulin[0] = static_cast<std::int16_t>(insulin1);
    row.Dose[0] = 4;
    row.Insulin[3] = 3;
    row.Dose[3] = dose4;
    row.Event[0] = static_cast<std::int16_t>(event);
    row.MeterRange = static_cast<std::int16_t>(range);
    row.MeterFlags = flags;
    return row;
}

// `row` with its carbohydrates and its first dose.
CDiaryDataRs With(CDiaryDataRs row, double carbs, double dose1)
{
    row.CarbValue = carbs;
    row.Dose[0] = dose1;
    return row;
}

// `row` with `insulin` and `dose` in dose slot `slot` (0 to 3).
CDiaryDataRs Dosed(CDiaryDataRs row, int slot, int insulin, double dose)
{
    row.Insulin[slot] = static_cast<std::int16_t>(insulin);
    row.Dose[slot] = dose;
    return row;
}

// What a case checks of a stored row: seconds after 10:00, reading, first event, dose 4, owner.
using Kept = std::tuple<long, double, int, double>;

std::vector<Kept> Keep(const std::vector<CDiaryDataRs>& rows)
{
    std::vector<Kept> kept;
    for (const CDiaryDataRs& row : rows) kept.emplace_back(SecondsFrom10(row.DateTime), row.BgValue, row.Event[0], row.Dose[3]);
    return kept;
}

class MergeDiaryDataTest : public MergeFixture<CDiaryDataRs> {
protected:
    void StoreAll(const std::vector<CDiaryDataRs>& storedRows, const std::vector<CDiaryDataRs>& newRows)
    {
        for (const CDiaryDataRs& row : storedRows) Put(patient, row);
        for (const CDiaryDataRs& row : newRows) Put(source, row);
        OpenSets();
    }
    HRESULT Merge(_E_MERGE decision, CMergeDiaryData& with)
    {
        return with.MergeRecordset(patient, *fresh, freshRow, *stored, storedRow, storedBinding, decision, &exceeded);
    }
    HRESULT Merge(_E_MERGE decision = MERGE_UNKNOWN) { return Merge(decision, merge); }

    FakeInsulins insulins;
    CMergeDiaryData merge{platform::com::ComPtr<VELORVIADATALib::IInsulins>(&insulins)};
    std::int32_t exceeded = -1;
};

struct BulkCase {
    const char* name;
    std::vector<CDiaryDataRs> stored;
    std::vector<CDiaryDataRs> fresh;
    HRESULT firstPass;
    std::optional<_E_MERGE> decision; // the second call, after an overlap
    std::vector<Kept> expected;
    std::int32_t exceeded = 0;
};

std::vector<CDiaryDataRs> FullMinute()
{
    std::vector<CDiaryDataRs> rows;
    for (int s = 0; s < 60; ++s) rows.push_back(Diary(At(10, 0, s), 100 + 2 * s));
    return rows;
}

std::vector<Kept> FullMinuteKept()
{
    std::vector<Kept> kept;
    for (int s = 0; s < 60; ++s) kept.emplace_back(s, 100 + 2 * s, 0, 0);
    return kept;
}

const BulkCase c_bulkCases[] = {
    {"EmptyStoredTakesSuccessiveSeconds",
     {},
     {Diary(At(10, 0, 20), 100), Diary(At(10, 0, 30), 110), Diary(At(10, 0, 40), 120), Diary(At(10, 1, 50), 90)},
     S_OK, {}, {{0, 100, 0, 0}, {1, 110, 0, 0}, {2, 120, 0, 0}, {60, 90, 0, 0}}},
    {"EqualWithinToleranceNotStoredAgain", {Diary(At(10, 0), 120)}, {Diary(At(10, 0, 30), 120.5)}, S_OK, {},
     {{0, 120, 0, 0}}},
    {"JustOutsideToleranceIsAnotherReading", {Diary(At(10, 0), 120)}, {Diary(At(10, 0, 30), 120.51)}, S_OK, {},
     {{0, 120, 0, 0}, {1, 120.51, 0, 0}}},
    {"DifferentReadingsShareTheMinute", {Diary(At(10, 0), 120)}, {Diary(At(10, 0, 10), 121)}, S_OK, {},
     {{0, 120, 0, 0}, {1, 121, 0, 0}}},
    {"OverlapKeepStored", {Diary(At(10, 0), 120)}, {Diary(At(10, 0, 40), 120.3, c_beforeMeal)},
     E_MPT_MERGE_OVERLAP, MERGE_USE_ORVIA_DATA, {{0, 120, 0, 0}}},
    {"OverlapDoNotMerge", {Diary(At(10, 0), 120)}, {Diary(At(10, 0, 40), 120.3, c_beforeMeal)},
     E_MPT_MERGE_OVERLAP, MERGE_DO_NOT_MERGE, {{0, 120, 0, 0}}},
    {"OverlapUseNewKeepsStoredTime", {Diary(At(10, 0), 120)}, {Diary(At(10, 0, 40), 120.3, c_beforeMeal)},
     E_MPT_MERGE_OVERLAP, MERGE_USE_NEW_DATA, {{0, 120.3, c_beforeMeal, 0}}},
    // Doses 1 to 3 are compared: a record differing in dose 4 only is the stored one.
    {"FourthDoseIsNotCompared", {Diary(At(10, 0), 120, 0, 2)}, {Diary(At(10, 0), 120, 0, 6)}, S_OK, {},
     {{0, 120, 0, 2}}},
    {"FourthDoseAgainstNoneIsNotCompared", {Diary(At(10, 0), 120, 0, 2)}, {Diary(At(10, 0), 120, 0, 0)}, S_OK, {},
     {{0, 120, 0, 2}}},
    // Dose 4 is copied with the other details when the new record wins an overlap.
    {"FourthDoseCopiedWhenTheNewRecordWins", {Diary(At(10, 0), 120, 0, 2)},
     {Diary(At(10, 0), 120, c_beforeMeal, 6)}, E_MPT_MERGE_OVERLAP, MERGE_USE_NEW_DATA, {{0, 120, c_beforeMeal, 6}}},
    {"BelowRangeComparesRangeOnly", {Diary(At(10, 0), 20, 0, 0, 0, VELORVIADATALib::MTRANGE_LOW_RANGE)},
     {Diary(At(10, 0, 5), 35, 0, 0, 0, VELORVIADATALib::MTRANGE_LOW_RANGE)}, S_OK, {}, {{0, 20, 0, 0}}},
    {"NoReadingNeverOverlaps", {Diary(At(10, 0), 0)}, {Diary(At(10, 0), 0, c_beforeMeal)}, S_OK, {},
     {{0, 0, 0, 0}, {1, 0, c_beforeMeal, 0}}},
    {"OldInsulinTypeEqualsItsCatalogueEntry", {Diary(At(10, 0), 120, 0, 0, 0, 1, -1)},
     {Diary(At(10, 0), 120, 0, 0, 0, 1, 20)}, S_OK, {}, {{0, 120, 0, 0}}},
    {"SkippedFlagsAndInvalidDates", {},
     {Diary(0.0, 100), Diary(At(10, 0), 101, 0, 0, 0x04), Diary(At(10, 0), 102, 0, 0, 0x40),
      Diary(At(10, 0), 103, 0, 0, 0x80), Diary(At(10, 0), 104, 0, 0, 0x01)},
     S_OK, {}, {{0, 104, 0, 0}}},
    {"FreeSecondBeforeAStoredSecond59", {Diary(At(10, 0, 1), 100), Diary(At(10, 0, 59), 110)},
     {Diary(At(10, 0, 30), 150)}, S_OK, {}, {{0, 150, 0, 0}, {1, 100, 0, 0}, {59, 110, 0, 0}}},
    // An exchange file holds whole grams with the fraction dropped: a stored
    // row meets its own export as the same record, other carbohydrates differ.
    {"CarbsOfAFileAreTheStoredGramsWithoutTheFraction", {With(Diary(At(10, 0), 120), 15.6, 4)},
     {With(Diary(At(10, 0), 120), 15, 4)}, S_OK, {}, {{0, 120, 0, 0}}},
    {"CarbsOfAFileAtAHalfGram", {With(Diary(At(10, 0), 120), 33.5, 4)}, {With(Diary(At(10, 0), 120), 33, 4)}, S_OK,
     {}, {{0, 120, 0, 0}}},
    {"CarbsAboveTheStoredGramsDiffer", {With(Diary(At(10, 0), 120), 15.6, 4)}, {With(Diary(At(10, 0), 120), 17, 4)},
     E_MPT_MERGE_OVERLAP, MERGE_USE_ORVIA_DATA, {{0, 120, 0, 0}}},
    {"CarbsBelowTheStoredWholeGramsDiffer", {With(Diary(At(10, 0), 120), 16, 4)}, {With(Diary(At(10, 0), 120), 15, 4)},
     E_MPT_MERGE_OVERLAP, MERGE_USE_ORVIA_DATA, {{0, 120, 0, 0}}},
    // A dose rounded to a tenth at its half (0.15 to 0.2) is the stored dose.
    {"DoseRoundedAtAHalfTenthIsTheStoredDose", {With(Diary(At(10, 0), 120), 0, 0.15)},
     {With(Diary(At(10, 0), 120), 0, 0.2)}, S_OK, {}, {{0, 120, 0, 0}}},
    {"DoseJustOutsideToleranceDiffers", {With(Diary(At(10, 0), 120), 0, 0.15)}, {With(Diary(At(10, 0), 120), 0, 0.21)},
     E_MPT_MERGE_OVERLAP, MERGE_USE_ORVIA_DATA, {{0, 120, 0, 0}}},
    // A slot without a dose on either side holds no insulin to compare: a
    // download gives it the patient's insulin, a typed record may have none.
    {"InsulinOfASlotWithoutADoseIsNotCompared", {Dosed(Diary(At(10, 0), 120), 1, 0, 0)},
     {Dosed(Diary(At(10, 0), 120), 1, 2, 0)}, S_OK, {}, {{0, 120, 0, 0}}},
    {"InsulinOfAnotherSlotWithoutADoseIsNotCompared", {Dosed(Diary(At(10, 0), 120), 2, 5, 0)},
     {Dosed(Diary(At(10, 0), 120), 2, 0, 0)}, S_OK, {}, {{0, 120, 0, 0}}},
    {"InsulinOfADosedSlotIsCompared", {Diary(At(10, 0), 120, 0, 0, 0, 1, 1)}, {Diary(At(10, 0), 120, 0, 0, 0, 1, 2)},
     E_MPT_MERGE_OVERLAP, MERGE_USE_ORVIA_DATA, {{0, 120, 0, 0}}},
    {"InsulinOfASlotDosedOnOneSideIsCompared", {Dosed(Diary(At(10, 0), 120), 1, 2, 0)},
     {Dosed(Diary(At(10, 0), 120), 1, 3, 0.04)}, E_MPT_MERGE_OVERLAP, MERGE_USE_ORVIA_DATA, {{0, 120, 0, 0}}},
    {"FullMinuteRefuses", FullMinute(), {Diary(At(10, 0, 30), 300)}, S_OK, {}, FullMinuteKept(), 1},
};

void PrintTo(const BulkCase& c, std::ostream* os) { *os << c.name; }

class MergeDiaryBulkTest : public MergeDiaryDataTest, public ::testing::WithParamInterface<BulkCase> {
protected:
    // Both calls of the case, then the stored rows and the flag as expected.
    void Run(const BulkCase& c)
    {
        StoreAll(c.stored, c.fresh);
        EXPECT_EQ(Merge(), c.firstPass);
        if (c.decision) {
            EXPECT_EQ(Merge(*c.decision), S_OK);
        }
        EXPECT_EQ(Keep(StoredRows()), c.expected);
        EXPECT_EQ(exceeded, c.exceeded);
    }
};

TEST_P(MergeDiaryBulkTest, StoresWhatTheRulesSay)
{
    Run(GetParam());
    for (const CDiaryDataRs& row : StoredRows()) EXPECT_EQ(row.InternalPatientID, patient);
}

TEST_P(MergeDiaryBulkTest, SameInGermanLocale)
{
    ScopedLocale german("de_DE.UTF-8");
    if (!german.Active()) GTEST_SKIP() << "no German locale installed";
    Run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeDiaryBulkTest, ::testing::ValuesIn(c_bulkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A run: new records before, at and after two overlaps, with a duplicate.
// The first call stores up to the first overlap; the decision of the second
// call holds for the later overlap too; nothing is lost or stored twice.
TEST_F(MergeDiaryDataTest, TwoCallProtocolHoldsTheDecisionForTheRun)
{
    StoreAll({Diary(At(10, 5), 120), Diary(At(10, 9), 140), Diary(At(10, 20), 200)},
             {Diary(At(10, 1), 80), Diary(At(10, 5, 30), 120, c_beforeMeal), Diary(At(10, 7), 90),
              Diary(At(10, 9, 10), 140, c_beforeMeal), Diary(At(10, 20), 200), Diary(At(10, 30), 70)});
    ASSERT_EQ(Merge(), E_MPT_MERGE_OVERLAP);
    EXPECT_EQ(Keep(StoredRows()),
              (std::vector<Kept>{{60, 80, 0, 0}, {300, 120, 0, 0}, {540, 140, 0, 0}, {1200, 200, 0, 0}}));
    ASSERT_EQ(Merge(MERGE_USE_NEW_DATA), S_OK);
    EXPECT_EQ(Keep(StoredRows()), (std::vector<Kept>{{60, 80, 0, 0},
                                                     {300, 120, c_beforeMeal, 0},
                                                     {420, 90, 0, 0},
                                                     {540, 140, c_beforeMeal, 0},
                                                     {1200, 200, 0, 0},
                                                     {1800, 70, 0, 0}}));
}

// A record from an exchange file against a stored row of its minute: the
// file holds no time block (the staging takes the rules' block) and no
// fourth dose, so neither is a detail of it, and a row it overwrites keeps
// both. A download's block is a detail.
struct FromFileCase {
    const char* name;
    bool fromFile;
    CDiaryDataRs stored;
    CDiaryDataRs fresh;
    HRESULT firstPass;
    CDiaryDataRs expected; // the one stored row after MERGE_USE_NEW_DATA
};

CDiaryDataRs Block(CDiaryDataRs row, int block)
{
    row.MealTag = static_cast<std::int16_t>(block);
    return row;
}

const FromFileCase c_fromFileCases[] = {
    {"BlockOfAFileIsNoDetail", true, Block(Diary(At(10, 0), 120), 3), Block(Diary(At(10, 0), 120), 4), S_OK,
     Block(Diary(At(10, 0), 120), 3)},
    {"BlockOfADownloadIsADetail", false, Block(Diary(At(10, 0), 120), 3), Block(Diary(At(10, 0), 120), 4),
     E_MPT_MERGE_OVERLAP, Block(Diary(At(10, 0), 120), 4)},
    {"FileRecordOverwritingKeepsTheBlockAndTheFourthDose", true, Block(Diary(At(10, 0), 120, 0, 2.5), 3),
     Dosed(Block(Diary(At(10, 0), 120, c_beforeMeal), 4), 3, 0, 0), E_MPT_MERGE_OVERLAP,
     Block(Diary(At(10, 0), 120, c_beforeMeal, 2.5), 3)},
    {"DownloadOverwritingCopiesTheBlockAndTheFourthDose", false, Block(Diary(At(10, 0), 120, 0, 2.5), 3),
     Dosed(Block(Diary(At(10, 0), 120, c_beforeMeal), 4), 3, 0, 0), E_MPT_MERGE_OVERLAP,
     Dosed(Block(Diary(At(10, 0), 120, c_beforeMeal), 4), 3, 0, 0)},
};

void PrintTo(const FromFileCase& c, std::ostream* os) { *os << c.name; }

class MergeDiaryFromFileTest : public MergeDiaryDataTest, public ::testing::WithParamInterface<FromFileCase> {};

TEST_P(MergeDiaryFromFileTest, ComparesAndOverwritesWhatTheRecordHolds)
{
    const FromFileCase& c = GetParam();
    StoreAll({c.stored}, {c.fresh});
    merge.TakeFromFile(c.fromFile);
    EXPECT_EQ(Merge(), c.firstPass);
    if (c.firstPass == E_MPT_MERGE_OVERLAP) {
        EXPECT_EQ(Merge(MERGE_USE_NEW_DATA), S_OK);
    }
    const std::vector<CDiaryDataRs> rows = StoredRows();
    ASSERT_EQ(rows.size(), 1u);
    CDiaryDataRs expected = c.expected;
    expected.DiaryRecordID = rows[0].DiaryRecordID;
    expected.InternalPatientID = patient;
    EXPECT_EQ(rows[0], expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeDiaryFromFileTest, ::testing::ValuesIn(c_fromFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Merging the same download again changes nothing.
TEST_F(MergeDiaryDataTest, SecondMergeOfTheSameDownloadAddsNothing)
{
    StoreAll({Diary(At(10, 0), 120)}, {Diary(At(10, 0), 121), Diary(At(10, 0), 122), Diary(At(10, 2), 90)});
    ASSERT_EQ(Merge(), S_OK);
    const auto once = Keep(StoredRows());
    ASSERT_EQ(Merge(), S_OK);
    EXPECT_EQ(Keep(StoredRows()), once);
    EXPECT_EQ(once.size(), 4u);
}

// Rows added by a run go to the set's end, after later stored rows: a later
// record of a minute the run already added to still finds them.
TEST_F(MergeDiaryDataTest, RowsAddedOutOfTimeOrderAreStillFound)
{
    StoreAll({Diary(At(10, 0), 100), Diary(At(11, 0), 200)},
             {Diary(At(10, 30), 150), Diary(At(10, 30), 150), Diary(At(10, 30, 5), 151), Diary(At(11, 0), 200)});
    ASSERT_EQ(Merge(), S_OK);
    EXPECT_EQ(Keep(StoredRows()),
              (std::vector<Kept>{{0, 100, 0, 0}, {1800, 150, 0, 0}, {1801, 151, 0, 0}, {3600, 200, 0, 0}}));
}

// The positions of a run belong to its merge object: another merge between
// the two calls does not move them.
TEST_F(MergeDiaryDataTest, AnotherMergeBetweenTheCallsLeavesTheRunAlone)
{
    StoreAll({Diary(At(10, 0), 120)}, {Diary(At(10, 0, 40), 120.3, c_beforeMeal), Diary(At(10, 3), 95)});
    ASSERT_EQ(Merge(), E_MPT_MERGE_OVERLAP);

    const std::uint32_t other = AddPatient("Eve", "Other");
    std::shared_ptr<platform::db::Recordset> otherSet;
    CCommonDatabase::OpenRecordset(otherSet, "SELECT * FROM DIARY_DATA WHERE InternalPatientID = ?", true, true,
                                   CCommonDatabase::kClientSide, {platform::db::Value(other)});
    CDiaryDataRs otherRow;
    platform::db::RecordBinding otherBinding = otherRow.Binding();
    otherSet->bind(otherBinding);
    CMergeDiaryData second{platform::com::ComPtr<VELORVIADATALib::IInsulins>(&insulins)};
    std::int32_t otherExceeded = 0;
    fresh->moveFirst();
    ASSERT_EQ(second.MergeRecordset(other, *fresh, freshRow, *otherSet, otherRow, otherBinding, MERGE_UNKNOWN,
                                    &otherExceeded),
              S_OK);
    otherSet->unbind();
    // Back on the first run's overlapping row, as the first pass left it.
    fresh->moveFirst();
    ASSERT_EQ(Merge(MERGE_USE_NEW_DATA), S_OK);
    EXPECT_EQ(Keep(StoredRows()), (std::vector<Kept>{{0, 120.3, c_beforeMeal, 0}, {180, 95, 0, 0}}));
}

// A stored set the merge cannot write to fails the merge; nothing is reported as stored.
TEST_F(MergeDiaryDataTest, UnwritableStoredSetIsADatabaseError)
{
    Put(source, Diary(At(10, 0), 120));
    OpenSets(false);
    EXPECT_EQ(Merge(), E_MPT_DATABASE_ERR);
    EXPECT_TRUE(StoredRows().empty());
}

// ---- one record ----

struct SingleCase {
    const char* name;
    std::vector<CDiaryDataRs> stored;
    CDiaryDataRs record;
    _E_MERGE decision;
    HRESULT result;
    std::int32_t mergeable;
    std::int32_t exceeded;
    long second; // the record's time as it comes back, seconds after 10:00
};

const SingleCase c_singleCases[] = {
    {"NoStoredRows", {}, Diary(At(10, 0, 42), 100), MERGE_UNKNOWN, S_OK, 1, 0, 0},
    {"NextFreeSecond", {Diary(At(10, 0), 90), Diary(At(10, 0, 1), 91)}, Diary(At(10, 0, 42), 100), MERGE_UNKNOWN,
     S_OK, 1, 0, 2},
    {"Duplicate", {Diary(At(10, 0), 100)}, Diary(At(10, 0, 42), 100.2), MERGE_UNKNOWN, E_MPT_DUPLICATE_MEAS, 0, 0,
     0},
    {"OverlapAsks", {Diary(At(10, 0, 3), 100)}, Diary(At(10, 0, 42), 100, c_beforeMeal), MERGE_UNKNOWN,
     E_MPT_MERGE_OVERLAP, 0, 0, 3},
    {"OverlapUseNew", {Diary(At(10, 0, 3), 100)}, Diary(At(10, 0, 42), 100, c_beforeMeal), MERGE_USE_NEW_DATA,
     E_MPT_MERGE_OVERLAP, 1, 0, 3},
    {"OverlapKeepStored", {Diary(At(10, 0, 3), 100)}, Diary(At(10, 0, 42), 100, c_beforeMeal),
     MERGE_USE_ORVIA_DATA, E_MPT_MERGE_OVERLAP, 0, 0, 3},
    {"InvalidDate", {}, Diary(0.0, 100), MERGE_UNKNOWN, E_MPT_INVALID_DATE_TIME, 0, 0, -36000},
    {"FullMinute", FullMinute(), Diary(At(10, 0, 42), 300), MERGE_UNKNOWN, S_OK, 0, 1, 0},
};

void PrintTo(const SingleCase& c, std::ostream* os) { *os << c.name; }

class MergeDiarySingleTest : public MergeDiaryDataTest, public ::testing::WithParamInterface<SingleCase> {};

TEST_P(MergeDiarySingleTest, AnswersAndPlacesTheRecord)
{
    const SingleCase& c = GetParam();
    StoreAll(c.stored, {});
    _S_DIARY_DATA record = c.record.Record();
    std::int32_t mergeable = -1;
    exceeded = -1;
    EXPECT_EQ(merge.MergeSingleMeas(&record, *stored, storedRow, c.decision, &mergeable, &exceeded), c.result);
    EXPECT_EQ(mergeable, c.mergeable);
    EXPECT_EQ(exceeded, c.exceeded);
    if (c.result != E_MPT_INVALID_DATE_TIME) {
        EXPECT_EQ(SecondsFrom10(record.dtDateTime), c.second);
    }
    EXPECT_EQ(StoredRows().size(), c.stored.size()); // nothing written
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeDiarySingleTest, ::testing::ValuesIn(c_singleCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace MetaPatient::testing
