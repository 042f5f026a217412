// A patient with 30,000 stored parameter readings gets 1,680 more (ten weeks
// of hourly readings) through the parameter store, which the patient's save
// then writes inside its transaction.
#include <benchmark/benchmark.h>

#include <string>

#include "CParamData.h"
#include "data/patient/measurements/bench/MeasHistory.h"

namespace {

using namespace VELMETAPATIENTLib;
using namespace MetaPatient::bench;

constexpr int c_storedRows = 30000;
constexpr int c_newRows = 1680;

// One patient and his stored readings, every 8 hours from 2000 on.
MeasHistory& TheHistory()
{
    static const std::string fill =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(c_storedRows) +
        ") INSERT INTO PARAMETER_DATA (InternalPatientID, MeasCategory, DateTime, DayOfWeek, ParamValue, "
        "MeterRange, MeterFlags) SELECT 1, 2 + i % 2, 36526.0 + i / 3.0, 1 + i % 7, i % 10, 1, 0 FROM n";
    return MetaPatient::bench::TheHistory(fill, "PARAMETER_DATA", "ParamRecordID", c_storedRows);
}

void BM_AddReadingsToALongHistoryAndSave(benchmark::State& state)
{
    MeasHistory& history = TheHistory();
    for (auto _ : state) {
        MetaPatient::CParamData store{1, 2};
        Require(store.Initialize(c_patient, nullptr, MetaPatient::CCommonMeas::kSortDescending) == S_OK, "initialize");
        for (int i = 0; i < c_newRows; ++i) {
            _S_PARAM_DATA r{};
            r.dtDateTime = 46000.0 + i / 24.0; // hourly, after the stored ones
            r.eMeasCategory = static_cast<_E_MEAS_PARAM>(2 + i % 2);
            r.dValue = 5.0 + (i % 30) / 10.0;
            r.eMeterRange = static_cast<_E_METER_RANGE>(1);
            std::int32_t index = 0, full = 0;
            Require(store.AddNewMeas(&r, &index, MERGE_UNKNOWN, &full) == S_OK, "add");
        }
        Require(SaveInTransaction(store, c_patient), "save");
        state.PauseTiming();
        history.DropAdded();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * c_newRows);
}
BENCHMARK(BM_AddReadingsToALongHistoryAndSave)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
