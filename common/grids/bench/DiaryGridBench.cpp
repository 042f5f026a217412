// The diary grid over 30,000 diary rows: binding the set and painting the
// first page, then jumping to the last record and painting that page, beside
// a plain walk of the same set through the same binding.
#include "common/grids/CDailyDiaryMeasGridWnd.h"

#include "data/common/DatabaseSchema.h"
#include "platform/com/ComPtr.h"
#include "platform/db/DbInterfaces.h"
#include "platform/db/Recordset.h"
#include "testing/TempDir.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// Also fixes the jump target: records count from 0, so the last of them is kRows - 1 = 29999.
constexpr int kRows = 30000;

class DiaryGrid : public CDailyDiaryMeasGridWnd {
public:
    using CDailyDiaryMeasGridWnd::CDailyDiaryMeasGridWnd;

protected:
    // Ignores the row: the grid has Record() hold the asked row's record by the time it wants a
    // text.
    std::string GetCellText(long, int col) override
    {
        return col == 1 ? std::to_string(Record().BgValue) : std::to_string(Record().DateTime);
    }
};

struct Diary {
    Diary()
    {
        const std::string path = dir.File("Beacon.db");
        DatabaseSchema::createDatabase(path);
        connection = platform::db::Connection::create();
        connection->open(path);
        // One transaction around all the inserts spares a commit for each of the 30,000 rows.
        connection->beginTrans();
        // DateTime rises by a quarter with each row, from 40000.0 to 47499.75 at i = 29999, so no
        // two rows tie in the ORDER BY of Open. BgValue runs from 80 to 279 and starts again at i
        // = 200.
        for (int i = 0; i < kRows; ++i)
            connection->execute("INSERT INTO DIARY_DATA (InternalPatientID, DateTime, DayOfWeek, BgValue) VALUES (1, ?, ?, ?)",
                                {platform::db::Value(40000.0 + i / 4.0), platform::db::Value(std::int16_t(i % 7)),
                                 platform::db::Value(80.0 + i % 200)});
        connection->commitTrans();
    }
    std::shared_ptr<platform::db::Recordset> Open() const
    {
        auto set = platform::db::Recordset::create();
        set->open("SELECT * FROM DIARY_DATA ORDER BY DateTime", connection, platform::db::CursorType::Static,
                  platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
        return set;
    }
    // Declared before the connection, so it is destroyed after it: the connection is let go before
    // the directory that holds its database file.
    beacon::testing::TempDir dir;
    std::shared_ptr<platform::db::Connection> connection;
};

const Diary& TheDiary()
{
    // Filled on the first call and shared by all the benchmarks. Each of them makes its first call
    // outside the timed part, so the inserts do not count.
    static const Diary diary;
    return diary;
}

// A shown diary grid, 600 pixels high, ready for a set.
struct ShownGrid {
    ShownGrid()
    {
        grid.SetupGrid();
        grid.SetColCount(2);
        grid.resize(400, 600);
        grid.show();
    }
    DiaryGrid grid;
};

platform::com::ComPtr<platform::db::IDbRecordset> FreshSet()
{
    platform::com::ComPtr<platform::db::IDbRecordset> set;
    platform::db::createRecordsetObject(TheDiary().Open(), set.ReleaseAndGetAddressOf());
    return set;
}

void BindAndPaintFirstPage(benchmark::State& state)
{
    ShownGrid shown;
    for (auto _ : state) {
        // Opening a new set is kept off the clock; only binding it and painting are measured.
        state.PauseTiming();
        auto set = FreshSet();
        state.ResumeTiming();
        shown.grid.SetRecordset(set.Get(), 0, 0);
        // grab() renders the widget at once, without waiting for the event loop, so the painting
        // falls inside the timed part.
        benchmark::DoNotOptimize(shown.grid.grab());
    }
}
BENCHMARK(BindAndPaintFirstPage)->Unit(benchmark::kMillisecond);

void JumpToLastAndPaint(benchmark::State& state)
{
    ShownGrid shown;
    auto set = FreshSet();
    for (auto _ : state) {
        state.PauseTiming();
        // Binding again puts the selection back on record 0. Without it, each iteration after the
        // first would jump from the last record to itself.
        shown.grid.SetRecordset(set.Get(), 0, 0);
        state.ResumeTiming();
        shown.grid.SelectRecord(kRows - 1);
        benchmark::DoNotOptimize(shown.grid.grab());
    }
}
BENCHMARK(JumpToLastAndPaint)->Unit(benchmark::kMillisecond);

void PlainWalkOfTheSet(benchmark::State& state)
{
    const Diary& diary = TheDiary();
    MetaPatient::CDiaryDataRs record;
    platform::db::RecordBinding binding = record.Binding();
    for (auto _ : state) {
        state.PauseTiming();
        auto set = diary.Open();
        state.ResumeTiming();
        // The loop reads only `record`, which the moves fill through the binding, so the set has
        // to be bound before moveFirst.
        set->bind(binding);
        double sum = 0;
        for (set->moveFirst(); !set->eof(); set->moveNext()) sum += record.BgValue;
        benchmark::DoNotOptimize(sum);
        set->unbind();
    }
}
BENCHMARK(PlainWalkOfTheSet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin while QApplication is constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QApplication has already taken its own options out of argc and argv; the benchmark library
    // parses what is left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
