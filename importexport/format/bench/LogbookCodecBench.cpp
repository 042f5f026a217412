// Packing and unpacking a large logbook: 100,000 entries through an
// in-memory stream, as an export and an import of a long diary do.
#include "VelKjfFormat/StreamEntries.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace VelKjfFormat;

// Times WriteEntry and ReadEntry over kEntries logbook records, with the same generated data for
// both directions. At 88 bytes a record, one pass moves 8,800,000 bytes.
constexpr int kEntries = 100000;

std::vector<tagLOGBOOKENTRYX> MakeLogbook()
{
    std::vector<tagLOGBOOKENTRYX> entries(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        auto& e = entries[static_cast<std::size_t>(i)];
        e.m_szDate = "2026" + std::string(i % 2 ? "03" : "11") + "15";
        e.m_szTime = "071500";
        e.m_fBG = 100.0F + static_cast<float>(i % 200);
        e.m_fInsulin = {4.0F, 0.0F, 12.5F};
        e.m_lInsType = {2001, 0, 2022};
        e.m_lEvent = {3001, 0, 0, 0};
        // Cycles through 0 to 127, so the skip-on-import bit 0x80 is never set.
        e.m_lFlags = i & 0x7F;
    }
    return entries;
}

void BM_PackLogbook(benchmark::State& state)
{
    auto entries = MakeLogbook();
    for (auto _ : state) {
        // Made anew in each pass, so its allocation is part of the measured time; the reserved
        // room spares it from regrowing.
        MemorySink sink(kEntries * tagLOGBOOKENTRYX::kSize);
        for (const auto& e : entries)
            WriteEntry(sink, e);
        benchmark::DoNotOptimize(sink.Bytes().data());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_PackLogbook)->Unit(benchmark::kMillisecond);

void BM_UnpackLogbook(benchmark::State& state)
{
    MemorySink sink;
    for (const auto& e : MakeLogbook())
        WriteEntry(sink, e);
    for (auto _ : state) {
        // A source has no way back to its start, so each pass needs a new one over the bytes that
        // sink keeps alive.
        MemorySource source(sink.Bytes());
        tagLOGBOOKENTRYX entry;
        int count = 0;
        while (ReadEntry(source, entry))
            ++count;
        // Using the count keeps the compiler from dropping the loop as dead code.
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_UnpackLogbook)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
