// The diary report over the ten-year fixture patient (30,000 records, all
// days): the report's update (the model's record-set query, binding
// the grid and painting its first page), then a jump to the last page and
// its painting. The goal for each is 150 ms.
#include "reports/common/COrvControlModuleExt.h"
#include "reports/grid/src/CDailyDiaryGridWnd.h"
#include "reports/grid/src/CRptCmnDiaryData.h"

#include "app/shell/tests/PelControlsRegistration.h"
#include "testing/FixturePatient.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// The fixture, the model on it and a shown grid of 900 x 600 pixels.
struct Diary {
    Diary()
    {
        shell_testing::RegisterControls();
        ThisControlModule().Init(1033);
        model.Initialize(false);
        model.PutMetaPatient(platform::com::ComPtr<IUnknown>(fixture.Patient()));
        grid.SetFormatter(&model);
        grid.SetupGrid();
        grid.resize(900, 600);
        grid.show();
    }
    beacon::testing::FixturePatient fixture{beacon::testing::FixturePatient::Diary::Long};
    CRptCmnDiaryData model;
    CDailyDiaryGridWnd grid;
};

Diary& TheDiary()
{
    static Diary* diary = new Diary(); // kept to the end: the stores must outlive nothing of it
    return *diary;
}

void UpdateAndPaintFirstPage(benchmark::State& state)
{
    Diary& diary = TheDiary();
    for (auto _ : state) {
        const platform::com::ComPtr<IUnknown> records = diary.model.GetRecordset();
        diary.grid.SetRecordset(records.Get(), 0, 0);
        benchmark::DoNotOptimize(diary.grid.grab());
    }
}
BENCHMARK(UpdateAndPaintFirstPage)->Unit(benchmark::kMillisecond);

// The part of the update that is the model's query.
void ModelQueriesAlone(benchmark::State& state)
{
    Diary& diary = TheDiary();
    for (auto _ : state) benchmark::DoNotOptimize(diary.model.GetRecordset());
}
BENCHMARK(ModelQueriesAlone)->Unit(benchmark::kMillisecond);

// The part of the update that is painting the first page's cells.
void PaintTheFirstPageAlone(benchmark::State& state)
{
    Diary& diary = TheDiary();
    const platform::com::ComPtr<IUnknown> records = diary.model.GetRecordset();
    diary.grid.SetRecordset(records.Get(), 0, 0);
    for (auto _ : state) benchmark::DoNotOptimize(diary.grid.grab());
}
BENCHMARK(PaintTheFirstPageAlone)->Unit(benchmark::kMillisecond);

void JumpToTheLastPage(benchmark::State& state)
{
    Diary& diary = TheDiary();
    const platform::com::ComPtr<IUnknown> records = diary.model.GetRecordset();
    for (auto _ : state) {
        state.PauseTiming();
        diary.grid.SetRecordset(records.Get(), 0, 0);
        state.ResumeTiming();
        diary.grid.SelectRecord(diary.grid.GetRowCount() - 1);
        benchmark::DoNotOptimize(diary.grid.grab());
    }
}
BENCHMARK(JumpToTheLastPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("BEACON_BIN_DIR")) setenv("BEACON_BIN_DIR", BEACON_BUILD_BIN_DIR, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
