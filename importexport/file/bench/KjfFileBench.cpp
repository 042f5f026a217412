// An exchange file with one patient of 100,000 logbook entries: written to
// disk through the compound-file builder and read back, as an export and an
// import of a long diary do. The counters give entries per second each way.
// And a practice's file of many small patients, identified and read whole
// as an import does, and written whole as the converter writes it: each
// should grow with the number of patients, not faster (goal for 4,000
// patients: under 2 s each way).
#include "VelKjfFile/KjfFileReader.h"
#include "VelKjfFile/KjfFileWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "VelKjfFormat/StreamNames.h"
#include "testing/TempDir.h"

namespace {

using namespace VelKjfFile;
using namespace VelKjfFormat;

constexpr int kEntries = 100000;

KjfFile OneLongPatient()
{
    tagLOGBOOKENTRYX reading;
    reading.m_szDate = "20261214";
    reading.m_fInsulin = {6.0F, 0.0F, 10.0F};
    reading.m_lInsType = {2001, 0, 2022};
    reading.m_lEvent = {3012, 0, 0, 0};

    KjfFile file;
    KjfPatient& patient = file.patients.emplace_back();
    patient.patient.data1.m_szPID = "BENCH";
    patient.patient.data1.m_szLastName = "Long Diary";
    patient.logbook->assign(kEntries, reading);
    for (std::size_t i = 0; i < patient.logbook->size(); ++i) {
        auto& e = (*patient.logbook)[i];
        char time[7];
        std::snprintf(time, sizeof time, "%02zu%02zu%02zu", i / 3600 % 24, i / 60 % 60, i % 60);
        e.m_szTime = time;
        e.m_fBG = 60.0F + static_cast<float>(i % 300);
    }
    return file;
}

void BM_WriteKjfFile(benchmark::State& state)
{
    const KjfFile file = OneLongPatient();
    beacon::testing::TempDir dir;
    const std::string path = dir.File("bench.kjf");
    for (auto _ : state)
        WriteKjfFile(path, file);
    state.counters["entries/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kEntries, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteKjfFile)->Unit(benchmark::kMillisecond);

void BM_ReadKjfFile(benchmark::State& state)
{
    beacon::testing::TempDir dir;
    const std::string path = dir.File("bench.kjf");
    WriteKjfFile(path, OneLongPatient());
    for (auto _ : state) {
        KjfFileReader reader;
        reader.Open(path);
        auto entries = reader.ReadStream<tagLOGBOOKENTRYX>(1, kStreamLogbook);
        if (entries.size() != kEntries)
            state.SkipWithError("the logbook did not come back whole");
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["entries/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kEntries, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadKjfFile)->Unit(benchmark::kMillisecond);

// A practice of `count` patients, each with a short diary, two measurements
// and a therapy.
KjfFile Practice(int count)
{
    KjfFile file;
    for (int n = 1; n <= count; ++n) {
        KjfPatient& patient = file.patients.emplace_back();
        patient.patient.data1.m_szPID = "P" + std::to_string(n);
        patient.patient.data1.m_szLastName = "Patient " + std::to_string(n);
        patient.patient.data1.m_szFirstName = "Bench";
        tagLOGBOOKENTRYX reading;
        reading.m_szDate = "20261214";
        reading.m_szTime = "081500";
        reading.m_fBG = 100.0F + static_cast<float>(n % 200);
        patient.logbook->assign(20, reading);
        MeasurementEntry measurement;
        measurement.record.m_dwMID = 1002;
        measurement.record.m_szDate = "20261214";
        patient.measurements = {measurement, measurement};
        TherapyEntry therapy;
        therapy.record.m_szDate = "20261214";
        patient.therapies = {therapy};
    }
    return file;
}

void BM_IdentifyAndReadEveryPatient(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    beacon::testing::TempDir dir;
    const std::string path = dir.File("practice.kjf");
    WriteKjfFile(path, Practice(count));
    for (auto _ : state) {
        KjfFileReader reader;
        reader.Open(path);
        if (reader.PatientCount() != count) {
            state.SkipWithError("the patients did not all come back");
            break;
        }
        for (int n = 1; n <= count; ++n)
            benchmark::DoNotOptimize(reader.PatientIdent(n));
        for (int n = 1; n <= count; ++n)
            benchmark::DoNotOptimize(reader.ReadPatient(n));
    }
    state.counters["patients/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IdentifyAndReadEveryPatient)->Arg(500)->Arg(4000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_WriteEveryPatient(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const KjfFile file = Practice(count);
    beacon::testing::TempDir dir;
    const std::string path = dir.File("practice.kjf");
    for (auto _ : state)
        WriteKjfFile(path, file);
    state.counters["patients/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteEveryPatient)->Arg(500)->Arg(4000)->Arg(30000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
