#pragma once
// One showing of a graph report as the report view shows it, timed: the
// control created by class identifier in a 1,280 x 800 site of the
// machine's container, the patient put, a custom range put, the host's first
// update (the whole build) and the report painted into an image. Taking it
// down is not timed. The counters "of_150ms" and "painting_of_150ms" give
// one showing and its painting as shares of the 150 ms a report has;
// "faults_per_showing" the pages a showing touched for the first time (minor
// page faults), over the showings after the run's first: memory a showing
// takes afresh instead of keeping, each page a fault that a loaded machine
// makes dear.
#include "reports/graph/bench/GraphBenchMachine.h"

#include "VelGraphReports/VelGraphReports.h"
#include "VelReport/CChartSet.h"
#include "platform/com/Activation.h"
#include "platform/ui/ControlSite.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <memory>

namespace graph_bench {

// Minor page faults of the showings after the first of a run.
class ShowingFaults {
public:
    void Begin() { begun_ = MinorFaults(); }
    void End()
    {
        if (showings_++ > 0) faults_ += MinorFaults() - begun_;
    }
    void Report(benchmark::State& state) const
    {
        state.counters["faults_per_showing"] = showings_ > 1 ? double(faults_) / double(showings_ - 1) : 0.0;
    }

private:
    static long MinorFaults()
    {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt;
    }
    long begun_ = 0, faults_ = 0, showings_ = 0;
};

inline bool HasChart(const QWidget& report)
{
    for (QObject* child : report.children())
        if (dynamic_cast<CChartSet*>(child)) return true;
    return false;
}

inline void ShowReport(benchmark::State& state, Machine& machine, REFCLSID clsid, DATE first, DATE last)
{
    using namespace VELGRIDREPORTSLib;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    double shownMs = 0, paintedMs = 0;
    ShowingFaults faults;
    for (auto _ : state) {
        faults.Begin();
        const auto begin = std::chrono::steady_clock::now();
        auto site = std::make_unique<platform::ui::ControlSite>(&machine.container, 103);
        site->setGeometry(0, 0, kWidth, kHeight);
        site->show();
        if (FAILED(site->Create(clsid))) {
            state.SkipWithError("the report could not be created");
            break;
        }
        IUnknown* control = site->Control();
        if (As<IOrvReport>(control)->put_MetaPatient(machine.fixture->Patient()) != S_OK ||
            As<IOrvReportSettings>(control)->PutDateRange(DATERANGE_RANGE, first, last) != S_OK ||
            As<IOrvReportOnScreen>(control)->Update(nullptr) != S_OK) {
            state.SkipWithError("the report did not take the patient, the range or the update");
            break;
        }
        const auto updated = std::chrono::steady_clock::now();
        site->ControlWidget()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        const auto painted = std::chrono::steady_clock::now();
        faults.End();
        shownMs += std::chrono::duration<double, std::milli>(painted - begin).count();
        paintedMs += std::chrono::duration<double, std::milli>(painted - updated).count();

        state.PauseTiming();
        const bool charted = HasChart(*site->ControlWidget());
        site->Destroy();
        site.reset();
        state.ResumeTiming();
        if (!charted) {
            state.SkipWithError("the report shows no chart");
            break;
        }
    }
    state.counters["of_150ms"] = benchmark::Counter(shownMs / kGoalMs, benchmark::Counter::kAvgIterations);
    state.counters["painting_of_150ms"] = benchmark::Counter(paintedMs / kGoalMs, benchmark::Counter::kAvgIterations);
    faults.Report(state);
}

} // namespace graph_bench
