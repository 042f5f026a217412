// Merging readings spread over a patient's whole history and saving them,
// through the patient object as a download does: 5,000 readings into a
// patient with 50,000 stored readings, so that every stored day is read.
// (A program of its own: one test installation per process.)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "testing/PatientInstallation.h"

namespace {

using namespace patient_bench;

constexpr int c_longHistoryRows = 50000;
constexpr int c_spreadRows = 5000;

// Readings every 1.25 days over the 6,250 days of the long history, values
// the history never holds.
std::vector<_S_DIARY_DATA> SpreadOverHistory()
{
    std::vector<_S_DIARY_DATA> records;
    const double days = c_longHistoryRows / 8.0;
    for (int k = 0; k < c_spreadRows; ++k) {
        _S_DIARY_DATA r{};
        r.dtDateTime = 40000.0 + (k + 0.5) * (days / c_spreadRows);
        r.bGValue = 240 + k % 100;
        r.eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
        records.push_back(r);
    }
    return records;
}

void BM_MergeReadingsSpreadOverTheWholeHistoryAndSave(benchmark::State& state)
{
    if (!std::getenv("BEACON_BIN_DIR")) setenv("BEACON_BIN_DIR", BEACON_BUILD_BIN_DIR, 0);
    static Installation installation(c_longHistoryRows, false);
    const std::vector<_S_DIARY_DATA> records = SpreadOverHistory();
    for (auto _ : state) {
        if (!MergeAndSave(installation.Patient(), records)) state.SkipWithError("the readings were not merged");
        state.PauseTiming();
        if (installation.Rows() != c_longHistoryRows + c_spreadRows) state.SkipWithError("rows lost or doubled");
        installation.DropLastMerge();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MergeReadingsSpreadOverTheWholeHistoryAndSave)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
