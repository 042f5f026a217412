// The blank logbook as the first report a process makes (the program's
// Print Blank Logbook before any screen was shown): its window is made and it
// answers as a ready report. A process of its own, since the report
// library's language is chosen once per process.
#include "VelGridReports/VelGridReports.h"
#include "VelOrviaData/VelOrviaData.h"
#include "reports/grid/tests/ReportView.h"

#include "platform/com/Activation.h"
#include "platform/sys/Library.h"
#include "platform/ui/ControlSite.h"
#include "testing/FixturePatient.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

using namespace VELGRIDREPORTSLib;
namespace com = platform::com;
namespace ui = platform::ui;

TEST(BlankLogbookFirst, MakesItsWindowAndAnswersAsAReadyReport)
{
    beacon_testing::EnsureWidgetApplication();
    beacon::testing::FixturePatient fixture(beacon::testing::FixturePatient::Diary::None);
    platform::sys::Library module;
    ASSERT_EQ(module.Load(grid_report_testing::ModulePath("VelGridReports.so")), 0u) << module.ErrorText();
    ASSERT_EQ(module.Function<DllRegisterServerFn>("DllRegisterServer")(), S_OK);
    // The program's stores already speak its language.
    com::ComPtr<ILocale> systemLocale;
    ASSERT_EQ(CoCreateInstance(VELORVIADATALib::CLSID_CoOrviaData, nullptr, CLSCTX_INPROC_SERVER, ILocale::Iid,
                               systemLocale.ReleaseAndGetVoidAddress()),
              S_OK);
    ASSERT_EQ(systemLocale->SetLocale(1033), S_OK);
    grid_report_testing::View view;
    view.ambients[ui::DISPID_AMBIENT_LOCALEID] = com::Variant(LONG(1033));
    view.ambients[ui::DISPID_AMBIENT_PALETTE] = com::Variant(LONG(0));
    auto* site = new ui::ControlSite(&view, grid_report_testing::kReportControlId);
    ASSERT_EQ(site->Create("{79E44340-7DA7-11D4-9C32-00105AC9707C}"), S_OK);
    com::ComPtr<IOrvReport> report;
    ASSERT_EQ(site->Control()->QueryInterface(IOrvReport::Iid, report.ReleaseAndGetVoidAddress()), S_OK);
    EXPECT_EQ(report->put_MetaPatient(fixture.Patient()), S_OK);
    BSTR title = nullptr;
    ASSERT_EQ(report->get_Title(&title), S_OK);
    EXPECT_EQ(com::BstrToUtf8(title), "Logbook");
    SysFreeString(title);
}
