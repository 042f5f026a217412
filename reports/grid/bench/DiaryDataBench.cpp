// The diary report over the ten-year fixture patient (40,000 records): in a
// range from the first day holding the benchmark's argument in readings
// (10,000, 20,000 or all 40,000), the report's update (the model's
// record-set query, binding the grid and painting its first page), then a
// jump to the last page and its painting; over all days in print on an A4 page at 600 dpi, laying every row out into
// pages (the rows fitted, then paginated) and printing one page. The goal
// for each is 150 ms; the pages counter gives the pagination's cost per page.
#include "reports/common/COrvControlModuleExt.h"
#include "reports/grid/src/CDailyDiaryGridWnd.h"
#include "reports/grid/src/CRptCmnDiaryData.h"
#include "reports/grid/src/CRptPrintedDiaryData.h"

#include "app/shell/tests/PelControlsRegistration.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/grid/GridPrinter.h"
#include "platform/grid/GridWnd.h"
#include "platform/print/CPrintInfo.h"
#include "testing/FixturePatient.h"
#include "testing/bench/FixtureReadings.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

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
    beacon::testing::FixturePatient fixture{beacon::testing::FixturePatient::Diary::TenYears};
    CRptCmnDiaryData model;
    CDailyDiaryGridWnd grid;
};

Diary& TheDiary()
{
    static Diary* diary = new Diary(); // kept to the end: the stores must outlive nothing of it
    return *diary;
}

// The diary with its model's range holding the state's readings.
Diary& TheDiaryOver(const benchmark::State& state)
{
    Diary& diary = TheDiary();
    diary.model.PutDateRange(VELORVIADATALib::DATERANGE_RANGE, beacon::testing::FixturePatient::kFirstDay,
                             beacon::testing::LastDayOfReadings(state));
    return diary;
}

void UpdateAndPaintFirstPage(benchmark::State& state)
{
    Diary& diary = TheDiaryOver(state);
    for (auto _ : state) {
        const platform::com::ComPtr<IUnknown> records = diary.model.GetRecordset();
        diary.grid.SetRecordset(records.Get(), 0, 0);
        benchmark::DoNotOptimize(diary.grid.grab());
    }
}
BENCHMARK(UpdateAndPaintFirstPage)->Apply(beacon::testing::AtFixtureReadings);

// The part of the update that is the model's query.
void ModelQueriesAlone(benchmark::State& state)
{
    Diary& diary = TheDiaryOver(state);
    for (auto _ : state) benchmark::DoNotOptimize(diary.model.GetRecordset());
}
BENCHMARK(ModelQueriesAlone)->Apply(beacon::testing::AtFixtureReadings);

// The part of the update that is painting the first page's cells.
void PaintTheFirstPageAlone(benchmark::State& state)
{
    Diary& diary = TheDiaryOver(state);
    const platform::com::ComPtr<IUnknown> records = diary.model.GetRecordset();
    diary.grid.SetRecordset(records.Get(), 0, 0);
    for (auto _ : state) benchmark::DoNotOptimize(diary.grid.grab());
}
BENCHMARK(PaintTheFirstPageAlone)->Apply(beacon::testing::AtFixtureReadings);

void JumpToTheLastPage(benchmark::State& state)
{
    Diary& diary = TheDiaryOver(state);
    const platform::com::ComPtr<IUnknown> records = diary.model.GetRecordset();
    for (auto _ : state) {
        state.PauseTiming();
        diary.grid.SetRecordset(records.Get(), 0, 0);
        state.ResumeTiming();
        diary.grid.SelectRecord(diary.grid.GetRowCount() - 1);
        benchmark::DoNotOptimize(diary.grid.grab());
    }
}
BENCHMARK(JumpToTheLastPage)->Apply(beacon::testing::AtFixtureReadings);

constexpr int kDpi = 600;

// The printed report on the diary's model, on a hidden dialog, and an A4
// page at 600 dpi.
struct PrintedDiary {
    PrintedDiary()
    {
        TheDiary().model.PutDateRange(VELORVIADATALib::DATERANGE_ALL, 0, 0);
        report.Initialize(&dialog, &TheDiary().model);
        report.PrepareGridPrinting(&info);
        page = QImage(static_cast<int>(8.27 * kDpi), static_cast<int>(11.69 * kDpi), QImage::Format_RGB32);
        page.fill(Qt::white);
        platform::gdi::DeviceCaps caps;
        caps.technology = platform::gdi::DT_RASPRINTER;
        caps.logPixelsX = caps.logPixelsY = kDpi;
        caps.horzRes = caps.physicalWidth = page.width();
        caps.vertRes = caps.physicalHeight = page.height();
        dc.CreateForImage(page, caps);
    }
    QWidget dialog;
    CRptPrintedDiaryData report;
    platform::print::CPrintInfo info;
    QImage page;
    platform::gdi::CDC dc;
};

PrintedDiary& ThePrintedDiary()
{
    static PrintedDiary* diary = new PrintedDiary(); // kept to the end, as the diary
    return *diary;
}

void PaginateAllRows(benchmark::State& state)
{
    PrintedDiary& d = ThePrintedDiary();
    int pages = 0;
    for (auto _ : state) {
        d.report.BeginGridPrinting(&d.dc, &d.info);
        pages = d.report.GetGridPrinter()->GetPageCount();
        state.PauseTiming();
        d.report.EndGridPrinting(&d.dc, &d.info);
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(d.report.PrintedGrid()->GetRowCount());
    state.counters["pages"] = pages;
    state.counters["per_page"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(PaginateAllRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// The part of the pagination that fits the rows to their texts.
void FitRowsAlone(benchmark::State& state)
{
    PrintedDiary& d = ThePrintedDiary();
    platform::grid::GridWnd& grid = *d.report.PrintedGrid();
    for (auto _ : state) grid.FitRowHeights(0, grid.GetRowCount());
}
BENCHMARK(FitRowsAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

void PrintOnePage(benchmark::State& state)
{
    PrintedDiary& d = ThePrintedDiary();
    d.report.BeginGridPrinting(&d.dc, &d.info);
    d.info.m_nCurPage = 2;
    for (auto _ : state) d.report.PrintGridPage(&d.dc, &d.info);
    d.report.EndGridPrinting(&d.dc, &d.info);
}
BENCHMARK(PrintOnePage)->Unit(benchmark::kMillisecond);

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
