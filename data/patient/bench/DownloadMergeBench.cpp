// Merging a full meter download into a patient with a long diary and saving
// it, through the patient object as the download does: 1,680 readings, half
// of them stored already by an earlier download, into a patient with 30,000
// stored readings.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "testing/PatientInstallation.h"

namespace {

using namespace patient_bench;

void BM_MergeFullDownloadHalfStoredAndSave(benchmark::State& state)
{
    if (!std::getenv("BEACON_BIN_DIR")) setenv("BEACON_BIN_DIR", BEACON_BUILD_BIN_DIR, 0);
    static Installation installation;
    const std::vector<_S_DIARY_DATA> records = Download(true);
    for (auto _ : state) {
        if (!MergeAndSave(installation.Patient(), records)) state.SkipWithError("the download was not merged");
        state.PauseTiming();
        if (installation.Rows() != c_storedRows + c_downloadRows) state.SkipWithError("rows lost or doubled");
        installation.DropLastMerge();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MergeFullDownloadHalfStoredAndSave)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
