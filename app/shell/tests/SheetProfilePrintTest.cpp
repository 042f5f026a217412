// The patient sheet's profile print through the real profile report control
// on the fixture patient: the record the sheet holds (not yet saved) is what
// the page header and the address block print, read back from the PDF.
#include "app/shell/sheets/COrvPropertySheetBase.h"

#include "PdfPrintAnswer.h"

#include "VelUtilities/Locale.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/sys/Library.h"
#include "platform/ui/ModalAnswers.h"
#include "testing/FixturePatient.h"
#include "testing/PdfReader.h"
#include "testing/TempDir.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The lines of a PDF's first page as the reader puts them together, in the
// reader's order.
std::vector<std::string> FirstPageLines(const std::string& pdf)
{
    std::vector<std::string> lines;
    double top = -1;
    for (const auto& word : beacon::testing::PdfWords(pdf)) {
        if (word.page != 1) break;
        if (lines.empty() || std::abs(word.yMin - top) > 0.5) {
            lines.push_back(word.text);
            top = word.yMin;
        } else {
            lines.back() += " " + word.text;
        }
    }
    return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& wanted)
{
    for (const std::string& line : lines)
        if (line == wanted || line.rfind(wanted + " ", 0) == 0) return true;
    return false;
}

TEST(SheetProfilePrint, TheHeaderAndAddressShowTheSheetsRecord)
{
    beacon_testing::EnsureWidgetApplication();
    beacon::testing::FixturePatient fixture(beacon::testing::FixturePatient::Diary::None);
    platform::sys::Library reports;
    ASSERT_EQ(reports.Load(std::string(std::getenv("BEACON_BIN_DIR")) + "/VelOtherReports.so"), 0u);
    ASSERT_EQ(reports.Function<DllRegisterServerFn>("DllRegisterServer")(), S_OK);
    ASSERT_TRUE(VelUtilities::SetLocale(1033));

    QWidget mainWindow;
    COrvPropertySheetBase sheet("Patient", nullptr, 1033, &mainWindow, 0);
    sheet.SetResources(VelUtilities::GetErrorModule());
    platform::com::Bstr first("Ann"), middle("B"), last("Renamed"), line1("7 Quarry Lane"), city("Bradford"),
        postal("BD1 1AA"), id("FX-2024-01");
    VELMETAPATIENTLib::_S_PATIENT_INFO record{};
    record.pszPatientID = id.Get();
    record.pszFirstName = first.Get();
    record.pszMiddleInitial = middle.Get();
    record.pszLastName = last.Get();
    record.pszAddrLine1 = line1.Get();
    record.pszCity = city.Get();
    record.pszPostalCode = postal.Get();

    beacon::testing::TempDir files;
    const std::string pdf = files.File("profile.pdf");
    platform::ui::ScopedModalAnswers answers;
    answers->Push(shell_testing::PrintToPdf(pdf));
    sheet.PrintPatientProfile(fixture.Patient(), &record);

    const std::vector<std::string> lines = FirstPageLines(pdf);
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    for (const char* wanted : {"Ann B. Renamed", "Patient Profile - Glimra Beacon", "Address", "7 Quarry Lane",
                               "Bradford, BD1 1AA"})
        EXPECT_TRUE(HasLine(lines, wanted)) << wanted << "\n" << all;
    // The stored record prints nowhere.
    for (const char* stored : {"Fixture", "12 Harbour Road", "Flat 3", "West Yorkshire", "0113 496 0000"})
        EXPECT_EQ(all.find(stored), std::string::npos) << stored << "\n" << all;
    // The caller's record is still its own.
    EXPECT_EQ(platform::com::BstrToUtf8(record.pszLastName), "Renamed");
}

} // namespace
