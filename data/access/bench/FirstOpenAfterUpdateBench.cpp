// The first open after an update: the access broker opens a database the
// version before wrote (schema step 3, before the table of imported data and
// the index of birth dates) and brings it up to date, against a later open
// of the same database already up to date. Practices of 40 patients with
// 10,000 readings and of 4,000 patients with 1,000,000 readings. Each first
// open opens a fresh copy of the old file (copied untimed). The counter
// "file_MiB" is the database file's size after the open.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "data/common/DatabaseSchema.h"
#include "platform/db/Connection.h"
#include "testing/TempBeaconDatabase.h"
#include "testing/TempDir.h"

namespace {

[[noreturn]] void Fail(const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::abort();
}

// A database of the version before, made once per size and process.
const std::string& OldDatabase(int patients, int readings)
{
    static beacon::testing::TempDir folder;
    static std::map<std::pair<int, int>, std::string> made;
    auto [it, isNew] = made.try_emplace({patients, readings});
    if (!isNew) return it->second;
    const std::string path = folder.File("step3-" + std::to_string(patients) + "-" + std::to_string(readings) + ".db");
    platform::db::createDatabase(path);
    auto db = platform::db::Connection::create();
    db->open(path);
    DatabaseSchema::upgrade(*db, DatabaseSchema::scripts().first(3));
    (void)DatabaseSchema::refreshCollation(*db);
    const std::string n = std::to_string(patients), m = std::to_string(readings);
    db->executeScript("BEGIN;"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      n +
                      ")"
                      " INSERT INTO PATIENT (PatientID, FirstName, LastName, DateOfBirth)"
                      " SELECT 'P' || i, 'First ' || i, 'Last ' || i, 20000 + i FROM n;"
                      "WITH RECURSIVE r(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM r WHERE i < " +
                      m +
                      " - 1)"
                      " INSERT INTO DIARY_DATA (InternalPatientID, DateTime, DayOfWeek, BgValue, MealTag)"
                      " SELECT i % " +
                      n +
                      " + 1, 45292.0 + i / 97.0, i % 7 + 1, 60 + i % 250, i % 4 + 1 FROM r;"
                      "COMMIT;");
    db->close();
    it->second = path;
    return it->second;
}

beacon::testing::TempBeaconDatabase& Installation()
{
    if (!std::getenv("BEACON_BIN_DIR")) setenv("BEACON_BIN_DIR", BEACON_BUILD_BIN_DIR, 0);
    // Kept to the end of the process: the broker must not go after the library it lives in.
    static auto* installation = new beacon::testing::TempBeaconDatabase;
    return *installation;
}

// Lays a copy of the old database in the installation.
void LayOldDatabase(const benchmark::State& state)
{
    const std::string& old = OldDatabase(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::filesystem::copy_file(old, Installation().DatabasePath(), std::filesystem::copy_options::overwrite_existing);
}

// Opens and closes the database; only the open is timed.
bool TimeOneOpen(benchmark::State& state)
{
    if (Installation().OpenBroker() == 0) {
        state.SkipWithError("the broker refused the database");
        return false;
    }
    state.PauseTiming();
    Installation().CloseBroker();
    state.ResumeTiming();
    return true;
}

void ReportFileSize(benchmark::State& state)
{
    state.counters["file_MiB"] =
        static_cast<double>(std::filesystem::file_size(Installation().DatabasePath())) / 1048576.0;
}

void FirstOpenAfterUpdate(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        LayOldDatabase(state);
        state.ResumeTiming();
        if (!TimeOneOpen(state)) break;
    }
    ReportFileSize(state);
}

// The same database once it was brought up to date: what every later start costs.
void LaterOpen(benchmark::State& state)
{
    LayOldDatabase(state);
    if (Installation().OpenBroker() == 0) Fail("the broker refused the old database");
    Installation().CloseBroker();
    for (auto _ : state)
        if (!TimeOneOpen(state)) break;
    ReportFileSize(state);
}

BENCHMARK(FirstOpenAfterUpdate)->Args({40, 10000})->Args({4000, 1000000})->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(LaterOpen)->Args({40, 10000})->Args({4000, 1000000})->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
