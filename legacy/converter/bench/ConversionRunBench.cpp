// The conversion run over a single-table database of one patient with
// 1,000 or 100,000 logbook rows: table check, reading by position, decoding
// and writing the exchange file. The counter gives logbook entries per
// second. BM_ConversionRun repeats the run in one process; the one-patient
// conversion a user starts is a new program, timed as the first run of a
// new process by BM_ConversionRun_FirstRun.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "ConversionRun.h"
#include "QuietSinks.h"
#include "legacy/testing/ConverterInputFixture.h"
#include "testing/TempDir.h"
#include "testing/bench/ProgramProcessMemory.h"
#include "testing/bench/FirstRun.h"

namespace {

// An input folder of one patient with `rows` logbook rows, and an output folder.
struct OnePatientInput {
    explicit OnePatientInput(int rows)
    {
        std::vector<legacy::testing::SingleTableLogbookRow> logbook;
        logbook.reserve(static_cast<std::size_t>(rows));
        for (int i = 0; i < rows; ++i) {
            char date[16];
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", 1990 + i / 8000, 1 + i / 600 % 12, 1 + i / 20 % 28);
            logbook.push_back({1, date, (i * 7) % 1440, 60 + i % 300, 4.0, 2.0, 1120 + i % 9});
        }
        legacy::testing::WriteSingleTableLayout(input, {{1, "Müller, Jürgen", 50, 70, 160, {}}}, logbook);
        std::filesystem::create_directories(output);
    }
    beacon::testing::TempDir dir;
    const std::string input = dir.File("in"), output = dir.File("out");
};

// One run; a message it shows is the failure.
bool Convert(const std::string& input, const std::string& output, std::string& error)
{
    error.clear();
    const VelKjfConv::RunSinks sinks =
        VelKjfConv::testing::QuietSinks([&](const std::string& message) { error = message; });
    VelKjfConv::ConversionRun run(sinks);
    const bool written = run.Run(input, output, 12, 0x0409) == VelKjfConv::RunOutcome::Written;
    if (!written && error.empty()) error = "run failed";
    return written && error.empty();
}

void EntryRate(benchmark::State& state, int rows)
{
    state.counters["entries/s"] = benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}

void BM_ConversionRun(benchmark::State& state) {
    const auto rows = static_cast<int>(state.range(0));
    OnePatientInput folders(rows);
    for (auto _ : state) {
        std::string error;
        if (!Convert(folders.input, folders.output, error)) state.SkipWithError(error.c_str());
    }
    EntryRate(state, rows);
}

BENCHMARK(BM_ConversionRun)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A practice: `patients` patients of 20 logbook rows each, all converted in
// one run. The counter gives the seconds per patient, which should not grow
// with the patients of the database.
void BM_ConversionRunOfAPractice(benchmark::State& state)
{
    const auto patients = static_cast<int>(state.range(0));
    beacon::testing::TempDir dir;
    const std::string input = dir.File("in"), output = dir.File("out");
    std::vector<legacy::testing::SingleTablePatient> stored;
    std::vector<legacy::testing::SingleTableLogbookRow> logbook;
    for (long id = 1; id <= patients; ++id) {
        stored.push_back({id, "Patient" + std::to_string(id) + ", Bench", 50, 70, 160, {}});
        for (int i = 0; i < 20; ++i)
            logbook.push_back({id, "2024-01-" + std::to_string(10 + i), i * 60, 100 + i, 4.0, 2.0, 1120});
    }
    legacy::testing::WriteSingleTableLayout(input, stored, logbook);
    std::filesystem::create_directories(output);
    for (auto _ : state) {
        std::string error;
        if (!Convert(input, output, error)) state.SkipWithError(error.c_str());
    }
    state.counters["s_per_patient"] =
        benchmark::Counter(static_cast<double>(patients) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The first, small, is the one the test suite's single run of each benchmark takes.
BENCHMARK(BM_ConversionRunOfAPractice)->Arg(20)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: the input folder and the output folder.
const bool kConversionFirstRun =
    beacon::bench::RegisterFirstRun("ConversionRun", [](const std::vector<std::string>& folders, std::string& error) {
        if (folders.size() != 2) {
            error = "an input and an output folder are needed";
            return beacon::bench::FirstRunCost{};
        }
        return beacon::bench::TimeWork([&] { return Convert(folders[0], folders[1], error); });
    });

void BM_ConversionRun_FirstRun(benchmark::State& state) {
    const auto rows = static_cast<int>(state.range(0));
    OnePatientInput folders(rows);
    beacon::bench::TimeFirstRun(state, "ConversionRun", {folders.input, folders.output});
    EntryRate(state, rows);
}

BENCHMARK(BM_ConversionRun_FirstRun)->Arg(1000)->Arg(100000)->Apply(beacon::bench::FirstRuns);

} // namespace

BENCHMARK_MAIN();
