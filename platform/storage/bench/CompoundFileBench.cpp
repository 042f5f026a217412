// Writing and reading a compound file with one 8 MB stream in 4 KB pieces,
// the way the exchange-file writer and reader move their records; and a
// file of many storages of a few small streams each, as a practice's
// exchange file is, written, and opened and read whole: both times should
// grow with the number of storages, not faster.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/storage/CompoundFileReader.h"
#include "platform/storage/CompoundFileWriter.h"

namespace {

using namespace platform::storage;

// The piece size divides this exactly, 8388608 / 4096 = 2048, so the write loop ends on the
// stream's full size and the throughput figures count the bytes really written.
constexpr std::size_t c_streamBytes = 8 * 1024 * 1024;
constexpr std::size_t c_pieceBytes = 4096;

// The process number keeps runs at the same time apart. Within one process the path is the same at
// each call, so the benchmarks share it and each removes the file when it is done.
std::string BenchPath()
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/beacon-storage-bench-" + std::to_string(::getpid()) + ".kjf";
}

// The stream is declared after the writer, so its handle goes first. A failed step returns early
// and leaves closing the file to the writer's destructor.
bool WriteFile(const std::string& path)
{
    const std::vector<std::uint8_t> piece(c_pieceBytes, 0x5A);
    CompoundFileWriter writer;
    StreamWriter stream;
    if (writer.Create(path) != S_OK || writer.Root().CreateStream("Logbook", stream) != S_OK) return false;
    for (std::size_t at = 0; at < c_streamBytes; at += c_pieceBytes) {
        if (stream.Write(piece.data(), piece.size()) != S_OK) return false;
    }
    return writer.Close() == S_OK;
}

void BM_WriteOneStream(benchmark::State& state)
{
    const std::string path = BenchPath();
    for (auto _ : state) {
        // Each iteration after the first replaces the file the one before it left, so that
        // replacement is part of the measured time.
        if (!WriteFile(path)) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c_streamBytes));
    ::unlink(path.c_str());
}
BENCHMARK(BM_WriteOneStream)->Unit(benchmark::kMillisecond);

void BM_ReadOneStream(benchmark::State& state)
{
    const std::string path = BenchPath();
    // The file is written once, outside the timed loop.
    if (!WriteFile(path)) state.SkipWithError("write failed");
    std::vector<std::uint8_t> piece(c_pieceBytes);
    for (auto _ : state) {
        // Both handles end with the iteration, which closes the file, so opening and closing are
        // timed along with the reading.
        CompoundFileReader reader;
        StreamReader stream;
        if (reader.Open(path, Sharing::DenyWrite) != S_OK || reader.Root().OpenStream("Logbook", stream) != S_OK) {
            state.SkipWithError("open failed");
            break;
        }
        std::size_t total = 0, got = 0;
        // A short read marks the end of the stream. Since 8 MB is a whole number of pieces, 2048
        // reads come full and one more gives 0 bytes and ends the loop.
        do {
            stream.Read(piece.data(), piece.size(), got);
            total += got;
        } while (got == piece.size());
        // Keeps the compiler from dropping the sum as unused.
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c_streamBytes));
    ::unlink(path.c_str());
}
BENCHMARK(BM_ReadOneStream)->Unit(benchmark::kMillisecond);

// `count` storages "1".."count", each with three small streams.
bool WriteManyStorages(const std::string& path, int count)
{
    const std::vector<std::uint8_t> record(300, 0x5A);
    CompoundFileWriter writer;
    if (writer.Create(path) != S_OK) return false;
    for (int n = 1; n <= count; ++n) {
        StorageWriter storage;
        if (writer.Root().CreateStorage(std::to_string(n), storage) != S_OK) return false;
        for (const char* name : {"Patient", "Logbook", "Therapy"}) {
            StreamWriter stream;
            if (storage.CreateStream(name, stream) != S_OK || stream.Write(record.data(), record.size()) != S_OK) return false;
            // Each stream is closed before the next is created, and the storage after its three
            // streams.
            stream.Close();
        }
        storage.Close();
    }
    return writer.Close() == S_OK;
}

void BM_WriteManyStorages(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string path = BenchPath();
    for (auto _ : state) {
        if (!WriteManyStorages(path, count)) state.SkipWithError("write failed");
    }
    // The library divides this total by the measured time. A rate that stays level from 500 to
    // 60000 storages means linear growth; one that falls means the time grows faster.
    state.counters["storages/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate);
    ::unlink(path.c_str());
}
// The largest case makes 60000 storages and 180000 streams, 240001 directory entries with the
// root.
BENCHMARK(BM_WriteManyStorages)->Arg(500)->Arg(4000)->Arg(60000)->Unit(benchmark::kMillisecond);

void BM_OpenAndReadManyStorages(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string path = BenchPath();
    if (!WriteManyStorages(path, count)) state.SkipWithError("write failed");
    // As large as one stream, so a single read takes it whole.
    std::vector<std::uint8_t> record(300);
    for (auto _ : state) {
        // Opening checks the whole directory, so its cost grows with the count too and belongs in
        // the measured time.
        CompoundFileReader reader;
        if (reader.Open(path, Sharing::DenyWrite) != S_OK) {
            state.SkipWithError("open failed");
            break;
        }
        std::size_t total = 0;
        for (int n = 1; n <= count; ++n) {
            StorageReader storage;
            // Looks up the same decimal names that WriteManyStorages gave, one search among all of
            // the root's elements for each storage.
            if (reader.Root().OpenStorage(std::to_string(n), storage) != S_OK) {
                state.SkipWithError("a storage is missing");
                break;
            }
            for (const char* name : {"Patient", "Logbook", "Therapy"}) {
                StreamReader stream;
                std::size_t got = 0;
                storage.OpenStream(name, stream);
                stream.Read(record.data(), record.size(), got);
                total += got;
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["storages/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate);
    ::unlink(path.c_str());
}
BENCHMARK(BM_OpenAndReadManyStorages)->Arg(500)->Arg(4000)->Arg(60000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
