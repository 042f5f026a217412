// Reading and writing whole logbooks through the gateway, on a generated
// database in a temporary installation. Rows per second are reported. The
// _FirstRun benchmarks time the same work as the first thing a new process
// does after opening the database, the run a user waits for.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "JXComObj/JXComObj.h"
#include "legacy/testing/RegisteredLegacyServer.h"
#include "legacy/testing/TableFileSql.h"
#include "platform/com/ComPtr.h"
#include "testing/bench/ProgramProcessMemory.h"
#include "testing/bench/FirstRun.h"

namespace {

using namespace JXCOMOBJLib;
using platform::com::ComPtr;

// An installation with the server registered and a database whose patient 1
// has `rows` logbook rows.
struct Installation {
    explicit Installation(int rows)
    {
        legacy::testing::FixtureDescription description;
        description.patients = 1;
        description.logbookRowsPerPatient = rows;
        ready = !legacy.Install(description, gateway).empty();
    }
    legacy::testing::RegisteredLegacyServer legacy;
    ComPtr<IComLorantDB> gateway;
    bool ready = false;
};

constexpr long kDatabase = 7;

void RowRate(benchmark::State& state, int rows)
{
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

// Patient 1's whole logbook into a new logbook object.
bool ReadLogbook(IComLorantDB* gateway)
{
    ComPtr<ILogbook> logbook;
    logbook.CreateInstance("LorantPro.Logbook");
    logbook->SetID(1, gateway);
    return gateway->GetLogbook(logbook.Get(), nullptr, nullptr, 0, 0) == S_OK;
}

void BM_GetLogbook(benchmark::State& state)
{
    const auto rows = static_cast<int>(state.range(0));
    Installation installation(rows);
    if (!installation.ready) {
        state.SkipWithError("installation failed");
        return;
    }
    for (auto _ : state)
        if (!ReadLogbook(installation.gateway.Get())) state.SkipWithError("read failed");
    RowRate(state, rows);
}
BENCHMARK(BM_GetLogbook)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

const bool kGetLogbookFirstRun =
    beacon::bench::RegisterFirstRun("GetLogbook", [](const std::vector<std::string>&, std::string& error) {
        ComPtr<IComLorantDB> gateway;
        if (!legacy::testing::RegisteredLegacyServer::OpenInstalled(kDatabase, gateway)) {
            error = "the database does not open";
            return beacon::bench::FirstRunCost{};
        }
        return beacon::bench::TimeWork([&] { return ReadLogbook(gateway.Get()); });
    });

void BM_GetLogbook_FirstRun(benchmark::State& state)
{
    const auto rows = static_cast<int>(state.range(0));
    Installation installation(rows);
    if (!installation.ready) {
        state.SkipWithError("installation failed");
        return;
    }
    beacon::bench::TimeFirstRun(state, "GetLogbook", {});
    RowRate(state, rows);
}
BENCHMARK(BM_GetLogbook_FirstRun)->Arg(1000)->Arg(100000)->Apply(beacon::bench::FirstRuns);

void BM_InsertLogbook(benchmark::State& state)
{
    const auto rows = static_cast<int>(state.range(0));
    Installation installation(0);
    if (!installation.ready) {
        state.SkipWithError("installation failed");
        return;
    }
    ComPtr<ILogbook> logbook;
    logbook.CreateInstance("LorantPro.Logbook");
    std::vector<tagLOGBOOKENTRYX> entries(static_cast<std::size_t>(rows));
    int patient = 100;
    for (auto _ : state) {
        state.PauseTiming();
        ++patient; // every round writes rows of a patient of its own
        logbook->RemoveAll();
        for (int i = 0; i < rows; ++i) {
            tagLOGBOOKENTRYX& e = entries[static_cast<std::size_t>(i)];
            e = tagLOGBOOKENTRYX{};
            e.m_lID = patient;
            char date[16], time[16];
            std::snprintf(date, sizeof date, "%04d%02d%02d", 1900 + i / 8064, 1 + (i / 672) % 12, 1 + (i / 24) % 28);
            std::snprintf(time, sizeof time, "%02d0000", i % 24);
            std::memcpy(e.m_szDate, date, sizeof e.m_szDate);
            std::memcpy(e.m_szTime, time, sizeof e.m_szTime);
            e.m_fBG = 120;
        }
        logbook->Add(entries.data(), rows);
        state.ResumeTiming();
        LONG noSaves = -1;
        if (installation.gateway->InsertLogbook(logbook.Get(), nullptr, &noSaves) != S_OK || noSaves != 0)
            state.SkipWithError("write failed");
    }
    RowRate(state, rows);
}
BENCHMARK(BM_InsertLogbook)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// `rows` new entries of patient 1, half past each stored hour.
std::vector<tagLOGBOOKENTRYX> NewEntries(int rows)
{
    std::vector<tagLOGBOOKENTRYX> entries(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        tagLOGBOOKENTRYX& e = entries[static_cast<std::size_t>(i)];
        const int day = i / 24;
        char date[16], time[16];
        std::snprintf(date, sizeof date, "%04d%02d%02d", 1999 + day / 336, 1 + (day / 28) % 12, 1 + day % 28);
        std::snprintf(time, sizeof time, "%02d3000", i % 24);
        e.m_lID = 1;
        std::memcpy(e.m_szDate, date, sizeof e.m_szDate);
        std::memcpy(e.m_szTime, time, sizeof e.m_szTime);
        e.m_fBG = 120;
    }
    return entries;
}

// A store of new entries into patient 1's logbook, made ready.
struct PreparedStore {
    PreparedStore(IComLorantDB* gateway, std::vector<tagLOGBOOKENTRYX>& entries)
    {
        patient.CreateInstance("LorantPro.Patient");
        patient->SetID(1, gateway);
        fresh.CreateInstance("LorantPro.Logbook");
        fresh->SetID(1, gateway);
        fresh->Add(entries.data(), static_cast<INT>(entries.size()));
    }
    // Whether every entry was written.
    bool Store()
    {
        LONG dupls = -1, noSaves = -1;
        return fresh->Store(patient.Get(), nullptr, &dupls, &noSaves) == S_OK && dupls == 0 && noSaves == 0;
    }
    ComPtr<IPatient> patient;
    ComPtr<ILogbook> fresh;
};

// Merging `rows` new entries (half past each stored hour) into patient 1's
// `rows` stored ones and writing them: the stored logbook is read for the
// window, both lists are walked in step, and the new rows are inserted.
void BM_StoreLogbook(benchmark::State& state)
{
    const auto rows = static_cast<int>(state.range(0));
    Installation installation(rows);
    if (!installation.ready) {
        state.SkipWithError("installation failed");
        return;
    }
    const std::string table = installation.legacy.dir.File("data") + "/DB000007/LOGBOOK.DB";
    std::vector<tagLOGBOOKENTRYX> entries = NewEntries(rows);
    for (auto _ : state) {
        state.PauseTiming();
        // The previous round's new rows go again.
        legacy::testing::ExecTableFile(table, "DELETE FROM LOGBOOK WHERE Tim LIKE '%:30:00'");
        PreparedStore store(installation.gateway.Get(), entries);
        state.ResumeTiming();
        if (!store.Store()) state.SkipWithError("store failed");
    }
    RowRate(state, rows);
}
BENCHMARK(BM_StoreLogbook)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

const bool kStoreLogbookFirstRun =
    beacon::bench::RegisterFirstRun("StoreLogbook", [](const std::vector<std::string>& arguments, std::string& error) {
        ComPtr<IComLorantDB> gateway;
        if (arguments.size() != 1 || !legacy::testing::RegisteredLegacyServer::OpenInstalled(kDatabase, gateway)) {
            error = "the database does not open";
            return beacon::bench::FirstRunCost{};
        }
        std::vector<tagLOGBOOKENTRYX> entries = NewEntries(std::stoi(arguments[0]));
        PreparedStore store(gateway.Get(), entries);
        return beacon::bench::TimeWork([&] { return store.Store(); });
    });

// Each repetition stores into a new installation, so the table holds the
// stored rows only.
void BM_StoreLogbook_FirstRun(benchmark::State& state)
{
    const auto rows = static_cast<int>(state.range(0));
    Installation installation(rows);
    if (!installation.ready) {
        state.SkipWithError("installation failed");
        return;
    }
    beacon::bench::TimeFirstRun(state, "StoreLogbook", {std::to_string(rows)});
    RowRate(state, rows);
}
BENCHMARK(BM_StoreLogbook_FirstRun)->Arg(1000)->Arg(100000)->Apply(beacon::bench::FirstRuns);

} // namespace

BENCHMARK_MAIN();
