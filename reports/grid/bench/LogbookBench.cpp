// The logbook over the ten-year fixture patient (40,000 readings on 3,637
// days, a range over all of them): the model's refresh (reading the
// records and building the days), giving the grid the days, painting its
// first page, and the three together. The goal for each is 150 ms.
#include "reports/common/COrvControlModuleExt.h"
#include "reports/grid/src/CLogbookReportGridWnd.h"
#include "reports/grid/src/CReportCommonLogbook.h"

#include "testing/FixturePatient.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// The fixture, the model on it over every day of its diary and a shown grid of 900 x 600 pixels.
struct Logbook {
    Logbook()
    {
        ThisControlModule().Init(1033);
        model.Initialize();
        model.PutMetaPatient(platform::com::ComPtr<IUnknown>(fixture.Patient()));
        const double first = beacon::testing::FixturePatient::kFirstDay;
        model.PutDateRange(VELORVIADATALib::DATERANGE_RANGE, first,
                           first + beacon::testing::FixturePatient::kTenYearDays - 1);
        grid.SetModel(&model);
        grid.Initialize();
        grid.resize(900, 600);
        grid.show();
    }
    beacon::testing::FixturePatient fixture{beacon::testing::FixturePatient::Diary::TenYears};
    CReportCommonLogbook model;
    CLogbookReportGridWnd grid;
};

Logbook& TheLogbook()
{
    static Logbook* logbook = new Logbook(); // kept to the end: the stores must outlive nothing of it
    return *logbook;
}

void RefreshGiveAndPaintFirstPage(benchmark::State& state)
{
    Logbook& logbook = TheLogbook();
    for (auto _ : state) {
        logbook.model.Refresh();
        logbook.grid.SetData(&logbook.model);
        benchmark::DoNotOptimize(logbook.grid.grab());
    }
}
BENCHMARK(RefreshGiveAndPaintFirstPage)->Unit(benchmark::kMillisecond);

void ModelRefreshAlone(benchmark::State& state)
{
    Logbook& logbook = TheLogbook();
    for (auto _ : state) logbook.model.Refresh();
    state.counters["days"] = static_cast<double>(logbook.model.DayCount());
}
BENCHMARK(ModelRefreshAlone)->Unit(benchmark::kMillisecond);

void GridDataAlone(benchmark::State& state)
{
    Logbook& logbook = TheLogbook();
    for (auto _ : state) logbook.grid.SetData(&logbook.model);
}
BENCHMARK(GridDataAlone)->Unit(benchmark::kMillisecond);

void PaintTheFirstPageAlone(benchmark::State& state)
{
    Logbook& logbook = TheLogbook();
    logbook.grid.SetData(&logbook.model);
    for (auto _ : state) benchmark::DoNotOptimize(logbook.grid.grab());
}
BENCHMARK(PaintTheFirstPageAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("BEACON_BIN_DIR")) setenv("BEACON_BIN_DIR", BEACON_BUILD_BIN_DIR, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return ::beacon::bench::RunBenchmarks(argc, argv);
}
