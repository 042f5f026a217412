// A patient with 30,000 stored diary records: 1,680 more (ten weeks of hourly
// records) added through the diary store and written by the patient's save;
// and one month of the diary read back filtered by workdays.
#include <benchmark/benchmark.h>

#include <string>

#include "CDiaryData.h"
#include "data/patient/measurements/bench/MeasHistory.h"

namespace {

using namespace VELMETAPATIENTLib;
using namespace MetaPatient::bench;
namespace v = VELORVIADATALib;

constexpr int c_storedRows = 30000;
constexpr int c_newRows = 1680;
constexpr DATE c_firstStored = 36526.0; // 2000-01-01, then every 8 hours up to 2027
constexpr DATE c_firstNew = 47000.0;    // after the stored ones

// One patient and his stored diary, every 8 hours from 2000 on.
MeasHistory& TheHistory()
{
    // The day of week of OLE day d is 1 + (d - 1) % 7 (day 1 was a Sunday).
    static const std::string fill =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(c_storedRows) +
        ") INSERT INTO DIARY_DATA (InternalPatientID, DateTime, DayOfWeek, BgValue, Insulin1, Dose1, "
        "Insulin2, Dose2, Insulin3, Dose3, Insulin4, Dose4, CarbValue, MealTag, Exercise, ExerMinutes, "
        "EventA, EventB, EventC, EventD, Control, MeterRange, MeterFlags) "
        "SELECT 1, 36526.0 + i / 3.0, 1 + (36525 + i / 3) % 7, 80 + i % 150, 1, 4, 0, 0, 0, 0, 0, 0, "
        "i % 60, 1 + i % 8, 0, 0, 0, 0, 0, 0, 0, 1, 0 FROM n";
    return MetaPatient::bench::TheHistory(fill, "DIARY_DATA", "DiaryRecordID", c_storedRows);
}

void BM_AddDiaryRecordsToALongDiaryAndSave(benchmark::State& state)
{
    MeasHistory& history = TheHistory();
    for (auto _ : state) {
        MetaPatient::CDiaryData store{1, 1};
        Require(store.Initialize(c_patient, nullptr, nullptr, MetaPatient::CCommonMeas::kSortDescending) == S_OK,
                "initialize");
        for (int i = 0; i < c_newRows; ++i) {
            _S_DIARY_DATA r{};
            r.dtDateTime = c_firstNew + i / 24.0; // hourly
            r.bGValue = 90 + i % 120;
            r.eMealTag = static_cast<_E_TIME_BLOCK>(1 + i % 8); // given: no time blocks needed
            r.insDoses[0].eInsulin = static_cast<_E_INSULIN>(1);
            r.insDoses[0].dDose = 2 + i % 10;
            std::int32_t index = 0, full = 0;
            Require(store.AddNewMeas(&r, &index, MERGE_UNKNOWN, &full) == S_OK && index >= 0, "add");
        }
        Require(SaveInTransaction(store, c_patient), "save");
        state.PauseTiming();
        history.DropAdded();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * c_newRows);
}
BENCHMARK(BM_AddDiaryRecordsToALongDiaryAndSave)->Unit(benchmark::kMillisecond);

void BM_ReadAMonthOfWorkdays(benchmark::State& state)
{
    TheHistory();
    MetaPatient::CWorkdays workdays;
    Require(workdays.Load(0) == S_OK, "workdays"); // Monday to Friday
    MetaPatient::CDiaryData store{1, 1};
    Require(store.Initialize(c_patient, nullptr, &workdays, MetaPatient::CCommonMeas::kSortDescending) == S_OK,
            "initialize");
    long rows = 0;
    for (auto _ : state) {
        DATE start = c_firstStored + 3000, end = start + 30;
        std::shared_ptr<platform::db::Recordset> rs;
        Require(store.GetRecordset(_E_DATE_RANGE(v::DATERANGE_RANGE | v::DATERANGE_WORKDAYS), &start, &end, rs,
                                   MetaPatient::CCommonMeas::kSortDescending) == S_OK,
                "query");
        rows = rs->recordCount();
        benchmark::DoNotOptimize(rows);
    }
    Require(rows >= 60, "a month of workdays"); // about 22 workdays of three records
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ReadAMonthOfWorkdays)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
