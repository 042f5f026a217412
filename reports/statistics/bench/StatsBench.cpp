// The statistics tables as a graph report feeds them: the standard table
// given the fixture patient's ten years (30,000 readings read through the
// real stores) and painted once at 1,280 x 70; the column table given eight
// columns and painted once. Goal: each within 150 ms.
#include "reports/statistics/src/CoStatsColumn.h"
#include "reports/statistics/src/CoStatsStandard.h"

#include "VelReport/CReportCommon.h"
#include "VelReport/VelReport.h"
#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/ui/ControlSite.h"
#include "testing/FixturePatient.h"
#include "testing/WidgetApplication.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using platform::com::ComObject;
using platform::com::ComPtr;
namespace mp = VELMETAPATIENTLib;

// The long fixture patient and its records, made once per process.
struct TenYears {
    // The body runs once the members have been initialized, so patient already has its diary when
    // its records are read. GetReportData fills start and end, and GetDaysInRange takes those same
    // dates, so the two calls cannot change places.
    TenYears() : patient(beacon::testing::FixturePatient::Diary::Long)
    {
        if (!VelReport::SetLocale(1033)) std::abort();
        CReportCommon model;
        model.Initialize();
        model.PutMetaPatient(ComPtr<IUnknown>(patient.Patient()));
        DATE start = 0, end = 0;
        mp::_S_REPORT_DATA* read = nullptr;
        std::int32_t count = 0;
        model.GetReportData(VELORVIADATALib::DATERANGE_ALL, &start, &end, &read, &count);
        records.assign(read, read + count);
        // The records were copied into the vector just above, so the block can go back to the COM
        // allocator here and the fixture holds nothing the model allocated.
        CoTaskMemFree(read);
        model.GetTarget(target);
        days = static_cast<UINT>(model.GetDaysInRange(VELORVIADATALib::DATERANGE_ALL, start, end));
    }
    beacon::testing::FixturePatient patient;
    std::vector<mp::_S_REPORT_DATA> records;
    mp::_S_TARGET_INFO target{VELORVIADATALib::PARAM_BG, 0, 0, 0};
    UINT days = 0;
};

TenYears& Fixture()
{
    // Set before the static below is constructed, so that everything the fixture loads sees it. A
    // value already in the environment wins.
    if (!std::getenv("BEACON_BIN_DIR")) setenv("BEACON_BIN_DIR", BEACON_BUILD_BIN_DIR, 0);
    beacon_testing::EnsureWidgetApplication();
    static TenYears fixture;
    return fixture;
}

template <class C>
ComPtr<ComObject<C>> Host(platform::ui::ControlSite& site)
{
    ComObject<C>* raw = nullptr;
    if (ComObject<C>::Create(&raw) != S_OK) std::abort();
    ComPtr<ComObject<C>> control;
    control.Attach(raw);
    // The cast through COleControl settles which IDispatch base the site receives. The locale is
    // set only when attaching succeeded.
    if (site.Attach(static_cast<IDispatch*>(static_cast<platform::ui::COleControl*>(raw))) != S_OK ||
        control->SetLocale(1033) != S_OK)
        std::abort();
    return control;
}

void StandardTableOfTenYears(benchmark::State& state)
{
    TenYears& fixture = Fixture();
    // A short read would time less work and seem to meet the goal, so the run is reported as an
    // error instead.
    if (fixture.records.size() != static_cast<std::size_t>(beacon::testing::FixturePatient::kLongReadings)) {
        state.SkipWithError("the ten years were not read back whole");
        return;
    }
    QWidget container;
    container.resize(1300, 100);
    auto* site = new platform::ui::ControlSite(&container, 1);
    site->setGeometry(0, 0, 1280, 70);
    auto control = Host<CoStatsStandard>(*site);
    container.show();
    for (auto _ : state) {
        mp::_S_REPORT_DATA* array = fixture.records.data();
        if (control->SetData(&array, static_cast<std::int32_t>(fixture.records.size()), &fixture.target, fixture.days) != S_OK) {
            state.SkipWithError("SetData failed");
            break;
        }
        // grab() renders the widget at once into a pixmap, so the painting falls inside the timed
        // loop instead of waiting for the event loop.
        benchmark::DoNotOptimize(control->Widget()->grab());
    }
    // The site lets go while control still holds its reference. The locals follow in reverse
    // order, control before container.
    site->Destroy();
}
BENCHMARK(StandardTableOfTenYears)->Unit(benchmark::kMillisecond);

void ColumnTableOfEightColumns(benchmark::State& state)
{
    // Called for its effects only: the environment, the application and the locale. The patient's
    // records are not used here.
    Fixture();
    QWidget container;
    container.resize(1300, 60);
    auto* site = new platform::ui::ControlSite(&container, 1);
    site->setGeometry(0, 0, 1280, 40);
    auto control = Host<CoStatsColumn>(*site);
    // Screen placement: (1280 - 83) / 8 is 149 in whole units, so the eight columns run from 63 to
    // 63 + 8 * 149 = 1255, inside the 1280 wide site.
    control->SetColumnWidth(63, (1280 - 83) / 8, 0);
    container.show();
    std::vector<_S_COLUMN_STATS_DATA> columns;
    for (int c = 0; c < 8; ++c) columns.push_back({110.0 + 3.7 * c, static_cast<unsigned>(1250 + c)});
    for (auto _ : state) {
        _S_COLUMN_STATS_DATA* array = columns.data();
        if (control->SetData(&array, 8) != S_OK) {
            state.SkipWithError("SetData failed");
            break;
        }
        benchmark::DoNotOptimize(control->Widget()->grab());
    }
    site->Destroy();
}
BENCHMARK(ColumnTableOfEightColumns)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
