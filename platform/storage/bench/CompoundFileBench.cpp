// Writing and reading a compound file with one 8 MB stream in 4 KB pieces,
// the way the exchange-file writer and reader move their records.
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

constexpr std::size_t c_streamBytes = 8 * 1024 * 1024;
constexpr std::size_t c_pieceBytes = 4096;

std::string BenchPath()
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/beacon-storage-bench-" + std::to_string(::getpid()) + ".kjf";
}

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
        if (!WriteFile(path)) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c_streamBytes));
    ::unlink(path.c_str());
}
BENCHMARK(BM_WriteOneStream)->Unit(benchmark::kMillisecond);

void BM_ReadOneStream(benchmark::State& state)
{
    const std::string path = BenchPath();
    if (!WriteFile(path)) state.SkipWithError("write failed");
    std::vector<std::uint8_t> piece(c_pieceBytes);
    for (auto _ : state) {
        CompoundFileReader reader;
        StreamReader stream;
        if (reader.Open(path, Sharing::DenyWrite) != S_OK || reader.Root().OpenStream("Logbook", stream) != S_OK) {
            state.SkipWithError("open failed");
            break;
        }
        std::size_t total = 0, got = 0;
        do {
            stream.Read(piece.data(), piece.size(), got);
            total += got;
        } while (got == piece.size());
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c_streamBytes));
    ::unlink(path.c_str());
}
BENCHMARK(BM_ReadOneStream)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
