// The write of a comma-separated export of one patient's 250 readings over
// an earlier file, as the export makes it (what earlier exports cut left
// looked for, the file beside noted, written, synced and renamed into
// place, the note ended) beside the same write without a note, as the
// export made it before it had one. The export's own building of the text
// is left out of both: the ratio is the note's cost at its largest.
#include <benchmark/benchmark.h>

#include "platform/sys/Files.h"
#include "platform/sys/StepNote.h"
#include "testing/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kReadings = 250;
constexpr const char* kKind = "csv-export";

// Rows as long as an export's.
std::string ExportText()
{
    std::string text = "\"Patient\",\"Ann Diary\"\r\n\"Date\",\"Time\",\"Blood glucose\",\"Unit\",\"Meal\",\"Carbs\","
                       "\"Exercise\",\"Events\",\"Insulin\",\"Comment\"\r\n";
    char row[256];
    for (int i = 0; i < kReadings; ++i) {
        std::snprintf(row, sizeof row,
                      "\"%02d/%02d/2024\",\"%02d:%02d\",%d,\"mg/dL\",\"Before meal\",%d,\"Easy 00:30\",\"\","
                      "\"Rapid 4.0\",\"a reading of the meter, number %d\"\r\n",
                      1 + i / 30 % 12, 1 + i % 28, i % 24, i * 7 % 60, 80 + i % 150, i % 90, i);
        text += row;
    }
    return text;
}

void WithoutNote(benchmark::State& state)
{
    beacon::testing::TempDir dir;
    const std::string target = dir.File("e.csv"), text = ExportText();
    platform::sys::WriteFileAtomically(target, "an earlier export");
    for (auto _ : state)
        if (platform::sys::WriteFileAtomically(target, text) != ERROR_SUCCESS) state.SkipWithError("write failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void WithNote(benchmark::State& state)
{
    beacon::testing::TempDir dir, notes;
    const std::string target = dir.File("e.csv"), text = ExportText();
    platform::sys::WriteFileAtomically(target, "an earlier export");
    // The user's key is made once, at the first step ever.
    (void)platform::sys::StepNote::TemporaryBeside(target, kKind, notes.Path());
    for (auto _ : state) {
        platform::sys::StepNote::ClearLeft(notes.Path(), kKind, dir.Path());
        const std::string beside = platform::sys::StepNote::TemporaryBeside(target, kKind, notes.Path());
        platform::sys::StepNote note;
        note.Begin(notes.Path(), kKind, {beside}, {}, platform::sys::StepNote::Lasting::Crash);
        if (platform::sys::WriteFileAtomicallyThrough(target, beside, text) != ERROR_SUCCESS)
            state.SkipWithError("write failed");
        note.EndIfGone();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(WithoutNote)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(WithNote)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
