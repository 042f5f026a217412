// The record the automatic import keeps, at 10,000 files (and as many
// patients) recorded: the steps of one patient of a file (its mark before
// its data go in, its settling after), which should cost at most 5 ms
// together, and the whole bookkeeping of a start that lists 10,000 known
// files and imports one new file of ten patients, at most 0.25 s. A step
// costs what it changes, not what the record holds.
#include <benchmark/benchmark.h>

#include "app/patient/AutoImportLedger.h"
#include "platform/sys/Files.h"
#include "testing/TempRegistry.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRecorded = 10000;
constexpr int kPatientsOfTheNewFile = 10;

// A digest of 64 hex digits, told apart by `kind` and `number`.
std::string DigestOf(char kind, int number)
{
    char tail[17];
    std::snprintf(tail, sizeof tail, "%016x", static_cast<unsigned>(number));
    return std::string(1, kind) + std::string(47, '0') + tail;
}

std::string PathOf(int number) { return "/watched/folder" + std::to_string(number / 100) + "/file" + std::to_string(number) + ".kjf"; }

AutoImportLedger::Seen SeenOf(int number)
{
    return {static_cast<std::uint64_t>(4096 + number), {1580000000 + number, 0}, {1580000000 + number, 0}};
}

// An installation whose record holds kRecorded files taken and their patients.
class Recorded {
public:
    Recorded()
    {
        AutoImportLedger ledger;
        for (int file = 0; file < kRecorded; ++file) {
            ledger.Take(PathOf(file), SeenOf(file), false, DigestOf('a', file));
            ledger.SettlePatient(DigestOf('b', file), AutoImportLedger::kTaken);
        }
        if (ledger.Save() != 0 || platform::sys::ReadWholeFile(AutoImportLedger::JournalPath(), journal) != 0)
            state = "the record was not written";
    }
    // Back to the record as made, between runs.
    void PutBack() const { platform::sys::WriteFileAtomically(AutoImportLedger::JournalPath(), journal); }

    std::string state;

private:
    beacon::testing::TempRegistry registry_;
    std::string journal;
};

// The steps of one patient of a new file: marked as being taken, then taken
// and its data settled.
void PatientSteps(AutoImportLedger& ledger, const std::string& file, int count, int number, const std::string& data)
{
    std::string state;
    ledger.Update([&](AutoImportLedger& l) {
        l.Claim(file, 8192, static_cast<std::size_t>(count), static_cast<std::size_t>(number), state, "0123456789abcdef");
    });
    ledger.Update([&](AutoImportLedger& l) {
        l.FlushLater(); // as the import settles a patient whose mark is on the disk
        l.SettlePatient(data, AutoImportLedger::kTaken);
        l.SetPatient(file, static_cast<std::size_t>(number), std::string(1, AutoImportLedger::kTaken), "0123456789abcdef");
    });
}

void BM_OnePatientsStepsAt10000Files(benchmark::State& state)
{
    Recorded recorded;
    if (!recorded.state.empty()) state.SkipWithError(recorded.state.c_str());
    AutoImportLedger ledger;
    long error = 0;
    ledger.Load(error);
    int file = kRecorded;
    for (auto _ : state) {
        ++file;
        PatientSteps(ledger, DigestOf('c', file), 1, 1, DigestOf('d', file));
    }
}
BENCHMARK(BM_OnePatientsStepsAt10000Files)->Unit(benchmark::kMillisecond);

void BM_StartBookkeepingAt10000Files(benchmark::State& state)
{
    Recorded recorded;
    if (!recorded.state.empty()) state.SkipWithError(recorded.state.c_str());
    const std::string file = DigestOf('e', 1);
    for (auto _ : state) {
        state.PauseTiming();
        recorded.PutBack();
        state.ResumeTiming();
        // The start's own record: the listing's files known, then the new file.
        AutoImportLedger ledger;
        bool known = true;
        ledger.Update(
            [&](AutoImportLedger& l) {
                std::string found;
                for (int number = 0; number < kRecorded; ++number)
                    known = l.Find(PathOf(number), SeenOf(number), [] { return std::string(); }, found) && known;
                l.Touch();
            },
            true);
        ledger.Update([&](AutoImportLedger& l) {
            std::string found;
            l.Find("/watched/new.kjf", {8192, {1700000000, 0}, {1700000000, 0}}, [&file] { return file; }, found);
        });
        for (int number = 1; number <= kPatientsOfTheNewFile; ++number)
            PatientSteps(ledger, file, kPatientsOfTheNewFile, number, DigestOf('f', number));
        ledger.Update([&](AutoImportLedger& l) {
            l.Record("/watched/new.kjf", {8192, {1700000000, 0}, {1700000000, 0}}, file,
                     {8192, false, std::vector<std::string>(kPatientsOfTheNewFile, "t")});
        });
        if (!known) state.SkipWithError("a recorded file was not known");
    }
}
BENCHMARK(BM_StartBookkeepingAt10000Files)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
