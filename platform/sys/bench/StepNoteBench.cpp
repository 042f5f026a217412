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

#include <algorithm>
#include <chrono>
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

// An export's file written over the earlier one as before the note.
bool WriteUnnoted(const std::string& target, const std::string& text)
{
    return platform::sys::WriteFileAtomically(target, text) == ERROR_SUCCESS;
}

// The same, as the export writes it now.
bool WriteNoted(const std::string& notes, const std::string& target, const std::string& text)
{
    platform::sys::StepNote::ClearLeft(notes, kKind, platform::sys::DirectoryOf(target));
    const std::string beside = platform::sys::StepNote::TemporaryBeside(target, kKind, notes);
    platform::sys::StepNote note;
    note.Begin(notes, kKind, {beside}, {}, platform::sys::StepNote::Lasting::Crash);
    const bool written = platform::sys::WriteFileAtomicallyThrough(target, beside, text) == ERROR_SUCCESS;
    written ? note.End() : note.EndIfGone();
    return written;
}

// Folders with an earlier export, and the user's key made (once, at the
// first step ever).
struct Exports {
    Exports()
    {
        platform::sys::WriteFileAtomically(unnoted.File("e.csv"), "an earlier export");
        platform::sys::WriteFileAtomically(noted.File("e.csv"), "an earlier export");
        (void)platform::sys::StepNote::TemporaryBeside(noted.File("e.csv"), kKind, notes.Path());
    }
    beacon::testing::TempDir unnoted, noted, notes;
    const std::string text = ExportText();
};

void WithoutNote(benchmark::State& state)
{
    Exports e;
    for (auto _ : state)
        if (!WriteUnnoted(e.unnoted.File("e.csv"), e.text)) state.SkipWithError("write failed");
}

void WithNote(benchmark::State& state)
{
    Exports e;
    for (auto _ : state)
        if (!WriteNoted(e.notes.Path(), e.noted.File("e.csv"), e.text)) state.SkipWithError("write failed");
}

// Both in turn, each first every other time, so that a disk that slows
// meanwhile slows both: "ratio" is the noted write's time over the other's.
void Pairs(benchmark::State& state)
{
    Exports e;
    using Clock = std::chrono::steady_clock;
    Clock::duration unnoted{}, noted{};
    bool first = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const auto start = Clock::now();
            const bool ok = (turn == 0) == first ? WriteUnnoted(e.unnoted.File("e.csv"), e.text)
                                                 : WriteNoted(e.notes.Path(), e.noted.File("e.csv"), e.text);
            ((turn == 0) == first ? unnoted : noted) += Clock::now() - start;
            if (!ok) state.SkipWithError("write failed");
        }
        first = !first;
    }
    state.counters["ratio"] = std::chrono::duration<double>(noted).count() /
                              std::max(1e-9, std::chrono::duration<double>(unnoted).count());
}

BENCHMARK(WithoutNote)->Unit(benchmark::kMicrosecond);
BENCHMARK(WithNote)->Unit(benchmark::kMicrosecond);
BENCHMARK(Pairs)->Unit(benchmark::kMicrosecond)->Repetitions(5);

} // namespace

BENCHMARK_MAIN();
