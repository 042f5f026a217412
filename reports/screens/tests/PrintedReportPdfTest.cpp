// The patient profile printed through its control to a PDF file, as the
// report view prints it, read back with pdftotext: the title, the record
// given through IPatientOverride in place of the stored one, the physicians
// and the meters of the fixture patient.
#include "VelGridReports/VelGridReports.h"
#include "VelOtherReports/VelOtherReports.h"
#include "reports/screens/tests/ReportPrintView.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/print/CPrintInfo.h"
#include "platform/print/PrintJob.h"
#include "platform/sys/Library.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/CView.h"
#include "platform/ui/ControlSite.h"
#include "testing/FixturePatient.h"
#include "testing/TempDir.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace VELGRIDREPORTSLib;
namespace com = platform::com;

namespace {

// Lets pdftotext write to its standard output, which the "-" asks for, and collects that. The text
// stays empty if the pipe cannot be opened, and the searches for expected texts then fail.
std::string TextOf(const std::string& pdf)
{
    std::string text;
    if (FILE* pipe = popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r")) {
        char buffer[4096];
        // Appends just the bytes read, as the buffer is not null-terminated; a read of 0 ends the
        // loop.
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

TEST(PrintedReportPdf, TheProfilePrintsTheOverridingRecordThePhysiciansAndTheMeters)
{
    beacon_testing::EnsureWidgetApplication();
    beacon::testing::FixturePatient fixture;
    platform::sys::Library module;
    // BEACON_BIN_DIR has to be set to the folder that holds the module. Load returns 0 on success.
    ASSERT_EQ(module.Load(std::string(std::getenv("BEACON_BIN_DIR")) + "/VelOtherReports.so"), 0u);
    // Has to run before Create below, which finds the control by its class id.
    ASSERT_EQ(module.Function<DllRegisterServerFn>("DllRegisterServer")(), S_OK);

    ReportPrintView view;
    view.resize(400, 300);
    auto* site = new platform::ui::ControlSite(&view);
    ASSERT_EQ(site->Create(VELOTHERREPORTSLib::CLSID_CoPatientProfileReport), S_OK);
    com::ComPtr<IOrvReport> report;
    ASSERT_EQ(site->Control()->QueryInterface(IOrvReport::Iid, report.ReleaseAndGetVoidAddress()), S_OK);
    ASSERT_EQ(report->put_MetaPatient(fixture.Patient()), S_OK);
    // The view's print handlers call the control through this pointer without checking it, so it
    // must be set before the print job runs.
    ASSERT_EQ(report.As(view.report), S_OK);

    // The record below only borrows these strings through Get, so they have to stay alive while it
    // is in use.
    com::Bstr first("Ann"), last("Unsaved"), line1("7 Quarry Lane"), city("Bradford"), postal("BD1 1AA");
    VELOTHERREPORTSLib::_S_PATIENT_INFO record{};
    record.pszFirstName = first.Get();
    record.pszLastName = last.Get();
    record.pszAddrLine1 = line1.Get();
    record.pszCity = city.Get();
    record.pszPostalCode = postal.Get();
    com::ComPtr<VELOTHERREPORTSLib::IPatientOverride> override_;
    ASSERT_EQ(report.As(override_), S_OK);
    // Given after the patient, so that the control already has a stored record to put this one
    // over.
    ASSERT_EQ(override_->OverridePatientInfo(&record), S_OK);

    beacon::testing::TempDir folder;
    const std::string pdf = folder.File("profile.pdf");
    platform::print::CPrintInfo info;
    info.PrintToPdf(pdf.c_str(), 600);
    const platform::print::PrintResult result = platform::print::RunPrintJob(view, info);
    ASSERT_EQ(result.outcome, platform::print::PrintOutcome::Printed) << result.message;

    const std::string text = TextOf(pdf);
    if (std::getenv("SHOW_PDF_TEXT")) std::fputs(text.c_str(), stderr);
    // Looks for parts of the text, not whole lines. "Helen" and "Marsh" are searched one by one,
    // so the spacing between them does not matter, while "Bradford, BD1 1AA" also checks that city
    // and postal code are joined with a comma.
    for (const char* expected : {"Patient Profile - Glimra Beacon", "Ann Unsaved", "7 Quarry Lane", "Bradford, BD1 1AA", "Helen",
                                 "Marsh", "Omar Reed", "Kitchen meter", "Travel meter", "Workdays: Monday"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(text.find("12 Harbour Road"), std::string::npos); // the stored address is not printed
}

} // namespace
