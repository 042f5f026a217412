// The conversion run over a single-table database of one patient with
// 100,000 logbook rows: table check, reading by position, decoding and
// writing the exchange file. The counter gives logbook entries per second.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "ConversionRun.h"
#include "QuietSinks.h"
#include "legacy/testing/ConverterInputFixture.h"
#include "testing/TempDir.h"

namespace {

void BM_ConversionRun(benchmark::State& state) {
    const auto rows = static_cast<int>(state.range(0));
    beacon::testing::TempDir dir;
    const std::string input = dir.File("in"), output = dir.File("out");
    std::vector<legacy::testing::SingleTableLogbookRow> logbook;
    logbook.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", 1990 + i / 8000, 1 + i / 600 % 12, 1 + i / 20 % 28);
        logbook.push_back({1, date, (i * 7) % 1440, 60 + i % 300, 4.0, 2.0, 1120 + i % 9});
    }
    legacy::testing::WriteSingleTableLayout(input, {{1, "Müller, Jürgen", 50, 70, 160, {}}}, logbook);
    std::filesystem::create_directories(output);

    const VelKjfConv::RunSinks sinks =
        VelKjfConv::testing::QuietSinks([&](const std::string& message) { state.SkipWithError(message.c_str()); });
    for (auto _ : state) {
        VelKjfConv::ConversionRun run(sinks);
        if (run.Run(input, output, 12, 0x0409) != VelKjfConv::RunOutcome::Written) state.SkipWithError("run failed");
    }
    state.counters["entries/s"] = benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ConversionRun)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
