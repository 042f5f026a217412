// A ten-year patient (30,000 readings in a temporary database) shown in
// mmol/L, so that every value takes the model's rounding: each graph report's
// build, from reading all its data through the report model to the chart set
// built, created, rendered and painted into a 1,280 x 800 image. A report
// build has 150 ms in all. Also one A4 trend page at 600 dpi into a PDF file.
#include "VelReport/CChartSetAverageDay.h"
#include "VelReport/CChartSetAverageWeek.h"
#include "VelReport/CChartSetHypoMeasurements.h"
#include "VelReport/CChartSetOnePageSummary.h"
#include "VelReport/CChartSetTargetRange.h"
#include "VelReport/CChartSetTrend.h"
#include "VelReport/CReportCommon.h"
#include "VelReport/VelReport.h"
#include "platform/gdi/CDC.h"
#include "testing/PatientInstallation.h"
#include "testing/TempDir.h"
#include "testing/WidgetApplication.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace VELORVIADATALib;
using namespace VELGRIDREPORTSLib;
using namespace VELGRAPHREPORTSLib;
namespace mp = VELMETAPATIENTLib;
using platform::com::ComPtr;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
// The installation's readings lie from day 40000 on, eight a day.
constexpr DATE kFirstDay = 40000.0;
constexpr DATE kLastDay = kFirstDay + patient_bench::c_storedRows / 8 + 1;

// The patient in mmol/L and a report model over it, made once.
struct Patient {
    Patient()
    {
        beacon_testing::EnsureWidgetApplication();
        if (!VelReport::SetLocale(1033)) std::abort();
        ComPtr<IUnits> units;
        units.CreateInstance(CLSID_CoMeasurement);
        _S_MEAS_CATEGORY_UNIT mmol[] = {{PARAM_BG, UNIT_MMOL}};
        if (!units || units->PutDisplayUnits(mmol, 1) != S_OK) std::abort();
        model.Initialize();
        // The rows were written straight into the database: a patient object
        // opened now reads them, as when the user picks the patient.
        ComPtr<mp::IMetaPatient> opened;
        opened.CreateInstance(mp::CLSID_CoMetaPatient);
        ComPtr<IUnknown> patient;
        if (!opened || opened->Open(installation.PatientId()) != S_OK ||
            opened->QueryInterface(IUnknown::Iid, reinterpret_cast<void**>(&patient)) != S_OK)
            std::abort();
        model.PutMetaPatient(patient);
    }
    patient_bench::Installation installation{patient_bench::c_storedRows, false};
    CReportCommon model;
};

struct ReportRead;
void ReadOnce(Patient& patient);

// Made once and read once; it lives until exit, after the stores' statics
// made during that read.
Patient& TheDataBase()
{
    if (!std::getenv("BEACON_BIN_DIR")) setenv("BEACON_BIN_DIR", BEACON_BUILD_BIN_DIR, 0);
    static Patient patient;
    static const bool read = (ReadOnce(patient), true);
    (void)read;
    return patient;
}

// Everything a report reads for one build; the arrays are the model's.
struct ReportRead {
    explicit ReportRead(CReportCommon& model)
    {
        DATE start = kFirstDay, end = kLastDay;
        model.GetReportData(DATERANGE_RANGE, &start, &end, &records, &raw.count);
        raw.records = records;
        target.eMeasParam = PARAM_BG;
        model.GetTarget(target);
        model.GetWorkdays(workdays);
        model.GetTimeBlockData(&timeBlocks.blocks, &timeBlocks.count);
        for (int i = 0; i < 24; ++i) insulins[i] = model.GetInsulinAbbrev(static_cast<_E_INSULIN>(i));
    }
    ~ReportRead()
    {
        CoTaskMemFree(records);
        CoTaskMemFree(timeBlocks.blocks);
    }
    CChartTimeRange Range() const { return {1033, DATERANGE_RANGE, kFirstDay, kLastDay}; }

    mp::_S_REPORT_DATA* records = nullptr;
    S_RAW_DATA raw;
    mp::_S_TARGET_INFO target{};
    mp::_S_WORKDAYS workdays{};
    S_TIME_BLOCK_DATA timeBlocks;
    std::string insulins[24];
};

void ReadOnce(Patient& patient) { ReportRead read(patient.model); }

using SetMaker = std::function<std::unique_ptr<CChartSet>(ReportRead&)>;

// One report build per iteration.
void BuildReport(benchmark::State& state, const SetMaker& make)
{
    Patient& patient = TheDataBase();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        ReportRead read(patient.model);
        std::unique_ptr<CChartSet> set = make(read);
        if (set->Create(nullptr) != 1 || set->Render() != 0) state.SkipWithError("the set did not render");
        set->resize(kWidth, kHeight);
        set->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        state.counters["readings"] = read.raw.count;
    }
}

// The model's part of every build alone: all readings, target, workdays,
// time blocks and insulin abbreviations.
void ReadReportData(benchmark::State& state)
{
    Patient& patient = TheDataBase();
    for (auto _ : state) {
        ReportRead read(patient.model);
        benchmark::DoNotOptimize(read.raw.count);
    }
}

std::unique_ptr<CChartSet> Trend(ReportRead& r)
{
    return std::make_unique<CChartSetTrend>(&r.raw, r.insulins, r.target.dLowLevel, r.target.dHighLevel,
                                            r.target.dHypoLevel, r.Range(), SDT_INDIVIDUAL);
}

void TrendSet(benchmark::State& state) { BuildReport(state, Trend); }
void AverageDaySet(benchmark::State& state)
{
    BuildReport(state, [](ReportRead& r) {
        return std::make_unique<CChartSetAverageDay>(&r.raw, &r.timeBlocks, r.target, r.insulins, SDT_INDIVIDUAL);
    });
}
void AverageWeekSet(benchmark::State& state)
{
    BuildReport(state, [](ReportRead& r) {
        return std::make_unique<CChartSetAverageWeek>(&r.raw, r.insulins, r.target, SDT_RANGE);
    });
}
void HypoSet(benchmark::State& state)
{
    BuildReport(state, [](ReportRead& r) {
        return std::make_unique<CChartSetHypoMeasurements>(&r.raw, &r.timeBlocks, r.target);
    });
}
void TargetRangeSet(benchmark::State& state)
{
    BuildReport(state, [](ReportRead& r) {
        return std::make_unique<CChartSetTargetRange>(&r.raw, CT_WORKDAYS_V_NONWORKDAYS, r.workdays, r.target);
    });
}
void OnePageSummaryOfThreeGraphs(benchmark::State& state)
{
    BuildReport(state, [](ReportRead& r) {
        std::array<CChartSetOnePageSummary::S_GRAPH_INFO, 3> graphs;
        const _E_GRAPH_TYPE types[] = {GT_TREND, GT_AVERAGE_DAY, GT_TARGET_RANGE};
        for (std::size_t k = 0; k < graphs.size(); ++k) {
            graphs[k].graphType = types[k];
            graphs[k].title = "Graph";
            graphs[k].records = r.raw;
            graphs[k].target = r.target;
            graphs[k].insulinAbbrevs = r.insulins;
            graphs[k].timeRange = r.Range();
            graphs[k].timeBlocks = &r.timeBlocks;
            graphs[k].workdays = r.workdays;
        }
        return std::make_unique<CChartSetOnePageSummary>(graphs);
    });
}

// The trend chart of a built set painted onto one A4 page at 600 dpi.
void TrendPageIntoPdf(benchmark::State& state)
{
    Patient& patient = TheDataBase();
    ReportRead read(patient.model);
    std::unique_ptr<CChartSet> set = Trend(read);
    if (set->Create(nullptr) != 1 || set->Render() != 0) state.SkipWithError("the set did not render");
    set->resize(kWidth, kHeight);
    beacon::testing::TempDir folder;
    const QString path = QString::fromStdString(folder.File("trend.pdf"));
    for (auto _ : state) {
        QPdfWriter pdf(path);
        pdf.setResolution(600);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&pdf);
        platform::gdi::DeviceCaps caps;
        caps.technology = platform::gdi::DT_RASPRINTER;
        caps.horzRes = pdf.width();
        caps.vertRes = pdf.height();
        caps.logPixelsX = caps.logPixelsY = 600;
        platform::gdi::CDC dc;
        dc.CreateForPainter(painter, caps);
        set->GetIChart(0)->Paint(dc, platform::gdi::RECT{0, 0, caps.horzRes, caps.vertRes});
        painter.end();
    }
}

BENCHMARK(ReadReportData)->Unit(benchmark::kMillisecond);
BENCHMARK(TrendSet)->Unit(benchmark::kMillisecond);
BENCHMARK(AverageDaySet)->Unit(benchmark::kMillisecond);
BENCHMARK(AverageWeekSet)->Unit(benchmark::kMillisecond);
BENCHMARK(HypoSet)->Unit(benchmark::kMillisecond);
BENCHMARK(TargetRangeSet)->Unit(benchmark::kMillisecond);
BENCHMARK(OnePageSummaryOfThreeGraphs)->Unit(benchmark::kMillisecond);
BENCHMARK(TrendPageIntoPdf)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
