// The export arrays through the patient object, read after records were
// stored through IDiaryData and IParameterData and saved: every stored field
// as stored, oldest first, the ranges and filters with readings at their
// edges, an empty patient, and refusals that leave the outputs empty.
#include <string>
#include <vector>

#include "RangeReadFixture.h"
#include "data/common/MptErrors.h"
#include "platform/sys/OleDate.h"

using namespace VELMETAPATIENTLib;
using MetaPatient::testing::Entry;
using platform::sys::MakeDate;

namespace {

// The two numbers are date range codes handed to the export methods as they are. A filter is added
// by or-ing its bit onto the code.
constexpr std::int32_t c_all = 7, c_range = 6;
// Filter bits lie above the range codes, so c_all | c_workdays is 7 + 2048 = 2055 and both parts
// can still be told apart.
constexpr std::int32_t c_tuesday = 64, c_workdays = 2048;

// Starts from a zeroed record, so the day of week and the meter flags go in as 0. The day 3 read
// back later therefore comes from storing the record, not from here.
_S_PARAM_DATA Reading(DATE when, double value)
{
    _S_PARAM_DATA r{};
    r.dtDateTime = when;
    r.eMeasCategory = static_cast<_E_MEAS_PARAM>(2);
    r.dValue = value;
    r.eMeterRange = static_cast<_E_METER_RANGE>(1);
    return r;
}

template <class Record>
using Exported = MetaPatient::testing::RangeArray<Record>;

class ExportDataThroughComTest : public MetaPatient::testing::RangeReadFixture {
protected:
    // Diary and Params differ only in the method pointer they hand to ReadRange, so both exports
    // are read and unpacked the same way. The dates default to 0 for calls where the test gives no
    // bounds.
    Exported<_S_DIARY_DATA> Diary(std::int32_t range, DATE start = 0, DATE end = 0)
    {
        return ReadRange(&IExportData::GetExportDiaryData, range, start, end);
    }
    Exported<_S_PARAM_DATA> Params(std::int32_t range, DATE start = 0, DATE end = 0)
    {
        return ReadRange(&IExportData::GetExportParamData, range, start, end);
    }
};

TEST_F(ExportDataThroughComTest, DiaryRecordsComeOutAsStoredOldestFirst)
{
    _S_DIARY_DATA full = Entry(MakeDate(2026, 3, 10, 8, 0, 0), 145.5);
    full.eMealTag = static_cast<_E_TIME_BLOCK>(3);
    full.dCarbValue = 42;
    // Every slot gets its own pair, from insulin 1 with dose 2 in the first to insulin 4 with dose
    // 5 in the last, so a swapped column or slot shows up.
    for (int k = 0; k < 4; ++k) {
        full.insDoses[k].eInsulin = static_cast<_E_INSULIN>(1 + k);
        full.insDoses[k].dDose = 2 + k;
    }
    full.eExercise = static_cast<_E_EXERCISE>(1);
    full.nExerMinutes = 30;
    full.eEvents[0] = static_cast<_E_EVENT>(33); // invalid tests are exported too
    full.eControl = static_cast<_E_CONTROL>(1);
    const _S_DIARY_DATA earlier = Entry(MakeDate(2026, 3, 9, 20, 0, 0), 90);
    // Handed over newest first, so the ascending order checked below cannot simply be the order of
    // the call.
    Store({full, earlier});
    // The flags are written straight into the table. The value 145.5 picks the full record alone,
    // since the earlier one holds 90.
    Execute("UPDATE DIARY_DATA SET MeterFlags=196 WHERE BgValue=145.5");

    const auto out = Diary(c_all);
    ASSERT_EQ(out.hr, S_OK);
    // Must stop the test on a mismatch, because records[1] is read below.
    ASSERT_EQ(out.records.size(), 2u);
    EXPECT_EQ(out.Times(), MetaPatient::testing::Seconds({earlier.dtDateTime, full.dtDateTime}));
    const _S_DIARY_DATA& r = out.records[1];
    EXPECT_EQ(r.eDayOfWeek, 3); // Tuesday, as stored
    EXPECT_EQ(r.bGValue, 145.5);
    EXPECT_EQ(r.eMealTag, 3);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r.insDoses[k].eInsulin, 1 + k);
        EXPECT_EQ(r.insDoses[k].dDose, 2 + k);
    }
    EXPECT_EQ(r.dCarbValue, 42);
    EXPECT_EQ(r.eExercise, 1);
    EXPECT_EQ(r.nExerMinutes, 30);
    EXPECT_EQ(r.eEvents[0], 33);
    EXPECT_EQ(r.eControl, 1);
    EXPECT_EQ(r.dwMeterFlags, 196u);
    // The reported range runs from the oldest reading to the last second of the newest one's
    // minute: 08:00:00 comes back as 08:00:59.
    EXPECT_EQ(out.start, MakeDate(2026, 3, 9, 20, 0, 0));
    EXPECT_EQ(out.end, MakeDate(2026, 3, 10, 8, 0, 59));
}

TEST_F(ExportDataThroughComTest, ParameterRecordsComeOutAsStoredOldestFirst)
{
    const _S_PARAM_DATA later = Reading(MakeDate(2026, 3, 10, 8, 0, 0), 3);
    const _S_PARAM_DATA earlier = Reading(MakeDate(2026, 3, 9, 8, 0, 0), 1);
    Store({}, {later, earlier});
    // Only the later reading has the value 3, so the flag lands on the record expected at index 1.
    Execute("UPDATE PARAMETER_DATA SET MeterFlags=64 WHERE ParamValue=3");

    const auto out = Params(c_all);
    ASSERT_EQ(out.hr, S_OK);
    ASSERT_EQ(out.records.size(), 2u);
    EXPECT_EQ(out.Times(), MetaPatient::testing::Seconds({earlier.dtDateTime, later.dtDateTime}));
    EXPECT_EQ(out.records[1].eMeasCategory, 2);
    EXPECT_EQ(out.records[1].eDayOfWeek, 3);
    EXPECT_EQ(out.records[1].dValue, 3);
    EXPECT_EQ(out.records[1].eMeterRange, 1);
    EXPECT_EQ(out.records[1].dwMeterFlags, 64u);
    EXPECT_TRUE(Diary(c_all).nullArray); // no diary rows
}

TEST_F(ExportDataThroughComTest, EveryRangeAndFilterReturnsExactlyItsRows)
{
    // The same times are stored as diary entries and as parameter readings, so one expected list
    // per case checks both exports.
    const auto table = MetaPatient::testing::EdgeReadings();
    std::vector<_S_DIARY_DATA> entries;
    std::vector<_S_PARAM_DATA> readings;
    for (DATE when : table.stored) {
        entries.push_back(Entry(when, 100));
        readings.push_back(Reading(when, 1));
    }
    Store(entries, readings);
    for (const auto& c : table.cases) {
        SCOPED_TRACE(c.name);
        const auto diary = Diary(c.range, c.start, c.end);
        ASSERT_EQ(diary.hr, S_OK);
        EXPECT_EQ(diary.Times(), MetaPatient::testing::Seconds(c.expected));
        // A range without rows must give a null array together with S_OK, and a range with rows
        // must never give a null one.
        EXPECT_EQ(diary.nullArray, c.expected.empty());
        const auto params = Params(c.range, c.start, c.end);
        ASSERT_EQ(params.hr, S_OK);
        EXPECT_EQ(params.Times(), MetaPatient::testing::Seconds(c.expected));
        EXPECT_EQ(params.nullArray, c.expected.empty());
    }
}

TEST_F(ExportDataThroughComTest, AnEmptyPatientGivesSuccessWithoutAnArray)
{
    // Covers a plain range, one with bounds and one with a filter bit. Having no rows is a success
    // in each, not an error.
    for (std::int32_t range : {c_all, c_range, c_all | c_workdays}) {
        SCOPED_TRACE(range);
        const auto diary = Diary(range, MakeDate(2026, 3, 1, 0, 0, 0), MakeDate(2026, 3, 2, 0, 0, 0));
        EXPECT_EQ(diary.hr, S_OK);
        EXPECT_TRUE(diary.nullArray);
        const auto params = Params(range, MakeDate(2026, 3, 1, 0, 0, 0), MakeDate(2026, 3, 2, 0, 0, 0));
        EXPECT_EQ(params.hr, S_OK);
        EXPECT_TRUE(params.nullArray);
    }
}

TEST_F(ExportDataThroughComTest, RefusedRangesAndFailuresLeaveNoArray)
{
    // One row of each kind is stored, so a null array below comes from the refusal and not from an
    // empty patient.
    Store({Entry(MakeDate(2026, 3, 10, 8, 0, 0), 100)}, {Reading(MakeDate(2026, 3, 10, 8, 0, 0), 1)});
    // An unsupported range and a mix of day and workday bits select nothing by mistake.
    for (std::int32_t range : {0, 9, c_all | c_tuesday | c_workdays}) {
        SCOPED_TRACE(range);
        const auto diary = Diary(range);
        EXPECT_TRUE(FAILED(diary.hr));
        EXPECT_TRUE(diary.nullArray);
        EXPECT_TRUE(FAILED(Params(range).hr));
    }
    // Renaming the table makes the read itself fail while the range stays valid, which separates a
    // database error from a refused argument.
    afterOpen = [&] { Execute("ALTER TABLE PARAMETER_DATA RENAME TO PARAMETER_DATA_AWAY"); };
    const auto params = Params(c_all);
    // The name is put back before the checks, so the table is whole again whatever they find.
    Execute("ALTER TABLE PARAMETER_DATA_AWAY RENAME TO PARAMETER_DATA");
    EXPECT_EQ(params.hr, E_MPT_DATABASE_ERR);
    EXPECT_TRUE(params.nullArray);
    EXPECT_NE(ErrorLog().find("in CExportData::GetExportParamData()."), std::string::npos);
}

} // namespace
