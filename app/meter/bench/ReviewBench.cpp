// The downloaded-data review over a download of 1,680 staged records (1,200
// BG, 240 pump, 240 parameter; a tenth of the BG and parameter records
// without a valid date and time) on a real patient: opening the review until
// its first page is painted, jumping to the last page, stepping to the next
// invalid record, and one edit and one delete, each with the reload that
// follows it.
#include "app/meter/CDlgEditMeterDataRecord.h"
#include "app/meter/CDlgMeterDataReview.h"

#include "app/shell/tests/VelBeaconBundle.h"
#include "VelReport/VelReport.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/Locale.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalAnswers.h"
#include "testing/MeterTestEnvironment.h"
#include "testing/WidgetApplication.h"

#include <benchmark/benchmark.h>

namespace {

using namespace VELMETAPATIENTLib;

constexpr double kDay = 46370.0;
constexpr double kMinute = 1.0 / (24 * 60);
constexpr int kBg = 1200, kPump = 240, kParams = 240;

struct Review {
    Review()
    {
        beacon_testing::EnsureWidgetApplication();
        env.OpenPatient("Ann", "", "Archer");
        VelUtilities::SetLocale(1033);
        VelReport::SetLocale(1033);
        context.lcid = 1033;
        context.hErrorModule = VelUtilities::GetErrorModule();
        resources = shell_testing::LoadVelBeaconBundle("ENU");
        context.hResources = resources.get();
        env.patient.As(meterData);
        Stage();
    }
    // The download: every tenth BG and parameter record without a time.
    void Stage()
    {
        meterData->InitMeterDownload();
        std::vector<_S_DIARY_DATA> bg(kBg);
        for (int i = 0; i < kBg; ++i) {
            bg[i] = {};
            bg[i].dtDateTime = i % 10 == 5 ? 0 : kDay - 60 + i * 70 * kMinute;
            bg[i].dwMeterFlags = i % 10 == 5 ? 0x40 : 0;
            bg[i].bGValue = 80 + i % 150;
            bg[i].eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
            bg[i].insDoses[0] = {static_cast<VELORVIADATALib::_E_INSULIN>(1), 2.0 + i % 5};
            bg[i].dCarbValue = i % 3 ? 0 : 45;
        }
        for (int at = 0; at < kBg; at += 400) meterData->PutMeterBGMeas(bg.data() + at, 400);
        std::vector<_S_PUMP_DATA> pump(kPump);
        for (int i = 0; i < kPump; ++i) {
            pump[i] = {};
            pump[i].dtDateTime = kDay - 60 + i * 0.25;
            pump[i].ePumpData = PUMP_BOLUS;
            pump[i].eInsulin = static_cast<VELORVIADATALib::_E_INSULIN>(1);
            pump[i].dDose = 1.5;
        }
        meterData->PutMeterPumpMeas(pump.data(), kPump);
        std::vector<_S_PARAM_DATA> params(kParams);
        for (int i = 0; i < kParams; ++i) {
            params[i] = {};
            params[i].dtDateTime = i % 10 == 5 ? 0 : kDay - 60 + i * 0.25;
            params[i].dwMeterFlags = i % 10 == 5 ? 0x04 : 0;
            params[i].eMeasCategory = VELORVIADATALib::PARAM_KETONES;
            params[i].dValue = i % 5;
        }
        meterData->PutMeterParamMeas(params.data(), kParams);
    }
    std::unique_ptr<CDlgMeterDataReview> Open()
    {
        auto dialog = std::make_unique<CDlgMeterDataReview>(&context, meterData.Get(), nullptr);
        dialog->resize(900, 600);
        dialog->OnInitDialog();
        dialog->show();
        return dialog;
    }
    static void Paint(CDlgMeterDataReview& dialog) { benchmark::DoNotOptimize(dialog.Grid()->grab()); }

    velmeter::testsupport::MeterTestEnvironment env;
    std::unique_ptr<platform::locale::SatelliteBundle> resources;
    S_APP_CONTEXT context;
    platform::com::ComPtr<IMeterData> meterData;
};

// Made once and never torn down: its patient objects live in libraries and
// an application object that the end of the program takes down in its own order.
Review& TheReview()
{
    static Review* review = new Review;
    return *review;
}

void BM_OpenUntilTheFirstPageIsPainted(benchmark::State& state)
{
    Review& review = TheReview();
    for (auto _ : state) {
        auto dialog = review.Open();
        Review::Paint(*dialog);
    }
}
BENCHMARK(BM_OpenUntilTheFirstPageIsPainted)->Unit(benchmark::kMillisecond);

void BM_JumpToTheLastPage(benchmark::State& state)
{
    Review& review = TheReview();
    auto dialog = review.Open();
    CMeterDataGridWnd& grid = *dialog->Grid();
    for (auto _ : state) {
        grid.SelectRow(grid.GetRowCount());
        Review::Paint(*dialog);
        state.PauseTiming();
        grid.SelectRow(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JumpToTheLastPage)->Unit(benchmark::kMillisecond);

void BM_NextInvalid(benchmark::State& state)
{
    Review& review = TheReview();
    auto dialog = review.Open();
    for (auto _ : state) {
        dialog->OnNextInvalid();
        Review::Paint(*dialog);
    }
}
BENCHMARK(BM_NextInvalid)->Unit(benchmark::kMillisecond);

void BM_EditWithReload(benchmark::State& state)
{
    Review& review = TheReview();
    auto dialog = review.Open();
    platform::ui::ScopedModalAnswers answers;
    int minute = 0;
    for (auto _ : state) {
        answers->On(CDlgEditMeterDataRecord::IDD, [&](QDialog& shown) {
            auto& edit = dynamic_cast<CDlgEditMeterDataRecord&>(shown);
            edit.OnOK(); // the record's own date and time, as shown
        });
        state.PauseTiming();
        dialog->Grid()->SelectRow(1 + (minute++ % 5)); // rows with a valid date and time
        state.ResumeTiming();
        dialog->OnEditRecord();
        Review::Paint(*dialog);
    }
}
BENCHMARK(BM_EditWithReload)->Unit(benchmark::kMillisecond);

void BM_DeleteWithReload(benchmark::State& state)
{
    Review& review = TheReview();
    auto dialog = review.Open();
    platform::ui::ScopedModalAnswers answers;
    for (auto _ : state) {
        answers->Push(platform::ui::ModalAnswers::EndWith(CDlgOrvMessage::kYes));
        state.PauseTiming();
        dialog->Grid()->SelectRow(2);
        state.ResumeTiming();
        dialog->OnDeleteRecords();
        Review::Paint(*dialog);
    }
}
// Each deletion takes one record away: twenty of 1,680 keep the download's size.
BENCHMARK(BM_DeleteWithReload)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
