// The logbook over the ten-year fixture patient (40,000 readings on 3,637
// days) in a range from its first day holding the benchmark's argument in
// readings (10,000, 20,000 or all 40,000): the model's refresh (reading the
// records and building the days), giving the grid the days, painting its
// first page, and the three together. The goal for each is 150 ms.
#include "reports/common/COrvControlModuleExt.h"
#include "reports/grid/src/CLogbookReportGridWnd.h"
#include "reports/grid/src/CReportCommonLogbook.h"

#include "testing/FixturePatient.h"
#include "testing/bench/FixtureReadings.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// The fixture, the model on it and a shown grid of 900 x 600 pixels.
struct Logbook {
    Logbook()
    {
        ThisControlModule().Init(1033);
        model.Initialize();
        model.PutMetaPatient(platform::com::ComPtr<IUnknown>(fixture.Patient()));
        grid.SetModel(&model);
        grid.Initialize();
        grid.resize(900, 600);
        grid.show();
    }
    beacon::testing::FixturePatient fixture{beacon::testing::FixturePatient::Diary::TenYears};
    CReportCommonLogbook model;
    CLogbookReportGridWnd grid;
};

// The logbook with its model over the state's readings (putting the range refreshes it).
Logbook& TheLogbook(const benchmark::State& state)
{
    static Logbook* logbook = new Logbook(); // kept to the end: the stores must outlive nothing of it
    logbook->model.PutDateRange(VELORVIADATALib::DATERANGE_RANGE, beacon::testing::FixturePatient::kFirstDay,
                                beacon::testing::LastDayOfReadings(state));
    return *logbook;
}

void RefreshGiveAndPaintFirstPage(benchmark::State& state)
{
    Logbook& logbook = TheLogbook(state);
    for (auto _ : state) {
        logbook.model.Refresh();
        logbook.grid.SetData(&logbook.model);
        benchmark::DoNotOptimize(logbook.grid.grab());
    }
}
BENCHMARK(RefreshGiveAndPaintFirstPage)->Apply(beacon::testing::AtFixtureReadings);

void ModelRefreshAlone(benchmark::State& state)
{
    Logbook& logbook = TheLogbook(state);
    for (auto _ : state) logbook.model.Refresh();
    state.counters["days"] = static_cast<double>(logbook.model.DayCount());
}
BENCHMARK(ModelRefreshAlone)->Apply(beacon::testing::AtFixtureReadings);

void GridDataAlone(benchmark::State& state)
{
    Logbook& logbook = TheLogbook(state);
    for (auto _ : state) logbook.grid.SetData(&logbook.model);
}
BENCHMARK(GridDataAlone)->Apply(beacon::testing::AtFixtureReadings);

void PaintTheFirstPageAlone(benchmark::State& state)
{
    Logbook& logbook = TheLogbook(state);
    logbook.grid.SetData(&logbook.model);
    for (auto _ : state) benchmark::DoNotOptimize(logbook.grid.grab());
}
BENCHMARK(PaintTheFirstPageAlone)->Apply(beacon::testing::AtFixtureReadings);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("BEACON_BIN_DIR")) setenv("BEACON_BIN_DIR", BEACON_BUILD_BIN_DIR, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return ::beacon::bench::RunBenchmarks(argc, argv);
}
