// Printing a stand-in as the report views print a report: the print cycle
// forwarded to the control's IOrvReportPrinted, the device context and the
// print information passed as pointer-sized values.
#include "ReportStandInFixture.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/print/CPrintInfo.h"
#include "platform/print/PrintJob.h"
#include "platform/ui/CView.h"

#include "testing/PixelCanvas.h"
#include "testing/TempDir.h"

#include <regex>

using namespace VELGRIDREPORTSLib;
using platform::com::ComPtr;
using platform::gdi::CDC;
using platform::print::CPrintInfo;
using standin_testing::ReportStandInFixture;
using standin_testing::ReportView;

namespace {

constexpr const char* kLogbook = "{FEE3DBD4-388A-11D4-87A6-00E02922FE4C}";

// Page objects of a PDF file (not the page tree's "/Pages").
int PdfPages(const std::string& path)
{
    const std::string pdf = beacon::testing::ReadFile(path);
    // The class [^s] needs one more character after /Page, which is what leaves /Pages out. The
    // search runs over the raw bytes of the file, so it counts only page objects that are written
    // uncompressed.
    const std::regex page(R"(/Type\s*/Page[^s])");
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// Bounding box of the ink on the rows from `top` to `bottom` (exclusive) of `page`.
platform::gdi::CRect InkBetween(const Canvas& page, int top, int bottom)
{
    // The box starts inside out, so the first inked pixel sets all four sides through min and max,
    // and right stays at -1 while no ink is found.
    platform::gdi::CRect box(page.image.width(), bottom, -1, -1);
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < page.image.width(); ++x)
            if (page.At(x, y) != platform::gdi::RGB(255, 255, 255)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                // Right and bottom are exclusive: a single pixel at x = 10 gives left 10 and right
                // 11, a width of 1.
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box.right < 0 ? platform::gdi::CRect() : box;
}

} // namespace

TEST_F(ReportStandInFixture, PrintingGivesOnePageToPdf)
{
    platform::ui::ControlSite& site = Host(kLogbook);
    ComPtr<IOrvReportPrinted> printed = As<IOrvReportPrinted>(site);
    ASSERT_TRUE(printed);
    beacon::testing::TempDir dir;
    const std::string pdf = dir.File("logbook.pdf");
    CPrintInfo info;
    info.PrintToPdf(pdf.c_str());
    ReportView view(printed);

    const platform::print::PrintResult result = platform::print::RunPrintJob(view, info);
    EXPECT_EQ(result.outcome, platform::print::PrintOutcome::Printed) << result.message;
    // OnPrint and the other void steps cannot return an error to the print job, so the view keeps
    // the first failing HRESULT and it is checked here.
    EXPECT_EQ(view.failed, S_OK);
    EXPECT_EQ(result.pagesPrinted, 1);
    EXPECT_EQ(info.GetMaxPage(), 1u);
    EXPECT_EQ(PdfPages(pdf), 1);
}

TEST_F(ReportStandInFixture, ThePrintedPageHasTheTitleAtTheTopAndTheTextInTheMiddle)
{
    platform::ui::ControlSite& site = Host(kLogbook);
    ComPtr<IOrvReportPrinted> printed = As<IOrvReportPrinted>(site);
    ASSERT_TRUE(printed);
    Canvas page(600, 800);
    // One inch in device units divides the page: ink above it is taken as the title, ink below it
    // as the text. A title reaching past the first inch would be measured as part of the text.
    const int inch = page.dc.GetDeviceCaps(platform::gdi::LOGPIXELSY);
    CPrintInfo info;
    // Print is called directly here, without a print job, so the drawing area is set by hand. It
    // covers the whole 600 by 800 canvas, which puts the expected centre at 300, 400.
    info.m_rectDraw = platform::gdi::RECT{0, 0, 600, 800};
    ASSERT_EQ(printed->Print(reinterpret_cast<std::intptr_t>(&page.dc), reinterpret_cast<std::intptr_t>(&info)), S_OK);

    const platform::gdi::CRect title = InkBetween(page, 0, inch);
    const platform::gdi::CRect text = InkBetween(page, inch, 800);
    ASSERT_GT(title.Width(), 0) << "no title";
    ASSERT_GT(text.Width(), 0) << "no text";
    // Both centred across the page; the text around the page's middle.
    EXPECT_NEAR(title.CenterPoint().x, 300, 3);
    EXPECT_NEAR(text.CenterPoint().x, 300, 3);
    EXPECT_NEAR(text.CenterPoint().y, 400, 10);
}

TEST_F(ReportStandInFixture, PrintingStepsRefuseMissingContextOrInformation)
{
    platform::ui::ControlSite& site = Host(kLogbook);
    ComPtr<IOrvReportPrinted> printed = As<IOrvReportPrinted>(site);
    ASSERT_TRUE(printed);
    Canvas page;
    CPrintInfo info;
    const auto dc = reinterpret_cast<std::intptr_t>(&page.dc);
    const auto pi = reinterpret_cast<std::intptr_t>(&info);
    EXPECT_EQ(printed->Print(0, pi), E_POINTER);
    EXPECT_EQ(printed->Print(dc, 0), E_POINTER);
    EXPECT_EQ(printed->BeginPrinting(dc, 0), E_POINTER);
    EXPECT_EQ(printed->PrepareDC(0, pi), E_POINTER);
    EXPECT_EQ(printed->EndPrinting(0, pi), E_POINTER);
    std::int32_t go = 0;
    // PreparePrinting has no device context; its first argument is the flag it fills in, so the
    // null cases are that flag and the print information.
    EXPECT_EQ(printed->PreparePrinting(nullptr, pi), E_POINTER);
    EXPECT_EQ(printed->PreparePrinting(&go, 0), E_POINTER);
}
