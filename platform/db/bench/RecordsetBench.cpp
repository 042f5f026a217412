// Walking a client-side set of 100,000 diary rows with a bound row buffer,
// the way grids, reports and the merge read them; and reading a range of
// them in four parts at once, as reports do.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/ReadForward.h"
#include "platform/db/Recordset.h"

namespace {

constexpr int kRows = 100000;

// A row must stay alive and in place while a binding made from it is in use, because the moves
// write straight into these fields.
struct DiaryRow {
    std::int32_t id = 0;
    std::uint32_t patient = 0;
    double dateTime = 0;
    std::int16_t dayOfWeek = 0;
    double bgValue = 0;
    std::int16_t insulin[4] = {};
    double dose[4] = {};
    double carbs = 0;
    std::int16_t mealTag = 0, exercise = 0, exerMinutes = 0;
    std::int16_t events[4] = {};
    std::int16_t control = 0, meterRange = 0;
    std::int32_t meterFlags = 0;

    // Ties each field to a column by its one-based position, not by name, so the CREATE TABLE in
    // makeDiary() and the column list of the range benchmark must keep this order.
    platform::db::RecordBinding binding()
    {
        platform::db::RecordBinding b;
        b.bind(1, id, platform::db::RecordBinding::ReadOnly)
            .bind(2, patient)
            .bind(3, dateTime)
            .bind(4, dayOfWeek)
            .bind(5, bgValue);
        // Insulin and dose columns alternate: i = 0 takes columns 6 and 7, i = 3 takes 12 and 13,
        // which leaves 14 for carbs.
        for (int i = 0; i < 4; ++i) b.bind(6 + 2 * i, insulin[i]).bind(7 + 2 * i, dose[i]);
        b.bind(14, carbs).bind(15, mealTag).bind(16, exercise).bind(17, exerMinutes);
        for (int i = 0; i < 4; ++i) b.bind(18 + i, events[i]);
        b.bind(22, control).bind(23, meterRange).bind(24, meterFlags);
        return b;
    }
};

std::filesystem::path makeDiary()
{
    // The process id keeps two runs at the same time off each other's file. The benchmarks of one
    // process share the name, so each removes the file when it is done.
    const auto path = std::filesystem::temp_directory_path() / ("beacon-bench-" + std::to_string(::getpid()) + ".db");
    // createDatabase() throws when the file exists, so one left by a run that was cut off has to
    // go first.
    std::filesystem::remove(path);
    platform::db::createDatabase(path);
    auto c = platform::db::Connection::create();
    c->open(path);
    c->executeScript(R"(CREATE TABLE DIARY_DATA (DiaryRecordID INTEGER PRIMARY KEY AUTOINCREMENT,
        InternalPatientID INTEGER, DateTime DATETIME, DayOfWeek SMALLINT, BgValue DOUBLE,
        Insulin1 SMALLINT, Dose1 DOUBLE, Insulin2 SMALLINT, Dose2 DOUBLE, Insulin3 SMALLINT, Dose3 DOUBLE,
        Insulin4 SMALLINT, Dose4 DOUBLE, CarbValue DOUBLE, MealTag SMALLINT, Exercise SMALLINT, ExerMinutes SMALLINT,
        EventA SMALLINT, EventB SMALLINT, EventC SMALLINT, EventD SMALLINT, Control SMALLINT, MeterRange SMALLINT,
        MeterFlags INTEGER))");
    // One transaction around all inserts; without it the engine would commit once for each row.
    c->beginTrans();
    // Row i lies i / 96 days after date 36000, so rows are a quarter of an hour apart and row 96
    // is at 36001.0. Columns the insert does not name, such as Insulin2 or Control, stay NULL.
    for (int i = 0; i < kRows; ++i)
        c->execute(
            "INSERT INTO DIARY_DATA (InternalPatientID, DateTime, DayOfWeek, BgValue, Insulin1, Dose1, CarbValue, "
            "MealTag, EventA, MeterRange, MeterFlags) VALUES (1, ?, ?, ?, 2, 4.5, 30, 3, 1, 1, 0)",
            {platform::db::Value::date(36000.0 + i / 96.0), platform::db::Value(1 + i % 7),
             platform::db::Value(80.0 + i % 150)});
    c->commitTrans();
    return path;
}

void BM_WalkClientSideDiary(benchmark::State& state)
{
    const auto path = makeDiary();
    auto c = platform::db::Connection::create();
    c->setCursorLocation(platform::db::CursorLocation::Client);
    c->open(path);
    auto rs = platform::db::Recordset::create();
    rs->open("SELECT * FROM DIARY_DATA WHERE InternalPatientID = ?", c, platform::db::CursorType::Static,
             platform::db::LockType::BatchOptimistic, platform::db::CommandType::Text, {platform::db::Value(1)});
    // Cut off from its connection, the set serves the moves from the rows it already holds, so the
    // loop times no file access.
    rs->setActiveConnection(nullptr);
    DiaryRow row;
    platform::db::RecordBinding binding = row.binding();
    rs->bind(binding);
    double sum = 0;
    for (auto _ : state) {
        // Each move refills row through the binding, so bgValue is that of the current record
        // without a lookup by name.
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) sum += row.bgValue;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * rs->recordCount());
    rs->close();
    c->close();
    std::filesystem::remove(path);
}
BENCHMARK(BM_WalkClientSideDiary)->Unit(benchmark::kMillisecond);

void BM_OpenClientSideDiary(benchmark::State& state)
{
    const auto path = makeDiary();
    auto c = platform::db::Connection::create();
    c->setCursorLocation(platform::db::CursorLocation::Client);
    c->open(path);
    for (auto _ : state) {
        // The set is made and destroyed inside the loop, so an iteration pays for opening it and
        // for freeing it; filling the file stays outside the measured time.
        auto rs = platform::db::Recordset::create();
        rs->open("DIARY_DATA", c, platform::db::CursorType::Static, platform::db::LockType::BatchOptimistic,
                 platform::db::CommandType::Table);
        benchmark::DoNotOptimize(rs->recordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    c->close();
    std::filesystem::remove(path);
}
BENCHMARK(BM_OpenClientSideDiary)->Unit(benchmark::kMillisecond);

// A range of `state.range(0)` rows read in four parts at once, each part on
// a handle of its own: the proof that all read one state (each part's
// journal mode and file state, asked once its read has begun) is paid once
// a read, so short ranges show it most.
void BM_ReadDiaryRangeInFourParts(benchmark::State& state)
{
    const auto path = makeDiary();
    auto c = platform::db::Connection::create();
    c->open(path);
    // As the diary table's index on patient and time serves reports.
    c->execute("CREATE INDEX DiaryByPatientTime ON DIARY_DATA (InternalPatientID, DateTime)");
    // Length of one part in days: 400 rows / 96 a day / 4 parts is about 1.04 days, which holds
    // 100 rows.
    const double first = 36000.0, step = static_cast<double>(state.range(0)) / 96.0 / 4;
    std::vector<std::string> froms;
    std::vector<std::vector<platform::db::Value>> parameters;
    for (int i = 0; i < 4; ++i) {
        froms.push_back("FROM DIARY_DATA WHERE InternalPatientID = 1 AND DateTime >= ? AND DateTime < ? "
                        "ORDER BY DateTime");
        // The end of a part is computed just as the start of the next and is itself excluded, so a
        // row falls into one part only. The 1e-6 days (under 0.1 second) put each bound a little
        // before a row's time, so rounding cannot move a boundary row to the wrong side.
        parameters.push_back({platform::db::Value::date(first + i * step - 1e-6),
                              platform::db::Value::date(first + (i + 1) * step - 1e-6)});
    }
    DiaryRow rows[4];
    const std::vector<platform::db::RecordBinding> bindings = {rows[0].binding(), rows[1].binding(),
                                                               rows[2].binding(), rows[3].binding()};
    double sums[4] = {};
    std::vector<std::function<bool()>> each;
    for (int i = 0; i < 4; ++i)
        each.push_back([&, i] {
            // Each callback touches only the row and sum of its own i, captured by value, so parts
            // running at once share no element.
            sums[i] += rows[i].bgValue;
            return true;
        });
    const std::string columns =
        "DiaryRecordID, InternalPatientID, DateTime, DayOfWeek, BgValue, Insulin1, Dose1, Insulin2, Dose2, Insulin3, "
        "Dose3, Insulin4, Dose4, CarbValue, MealTag, Exercise, ExerMinutes, EventA, EventB, EventC, EventD, Control, "
        "MeterRange, MeterFlags";
    for (auto _ : state) {
        if (!platform::db::readForwardColumnsAtOnce(*c, columns, froms, parameters, bindings, each))
            state.SkipWithError("the parts were not read at once");
        benchmark::DoNotOptimize(sums);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    c->close();
    std::filesystem::remove(path);
}
// Both sizes stay below kRows and give parts of 100 and 10,000 rows, so no part runs past the last
// row.
BENCHMARK(BM_ReadDiaryRangeInFourParts)->Arg(400)->Arg(40000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
