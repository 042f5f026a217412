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

namespace {

constexpr const char* kTrend = "{C9EABE92-2CF8-11D4-B6DD-00E02922F55B}";

// A view that hands each step of the print cycle to the report.
class ReportView : public platform::ui::CView {
public:
    explicit ReportView(ComPtr<IOrvReportPrinted> report) : report_(std::move(report)) {}
    HRESULT failed = S_OK;

    bool OnPreparePrinting(CPrintInfo* info) override
    {
        std::int32_t go = 0;
        return Check(report_->PreparePrinting(&go, Value(info))) && go != 0;
    }
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override { Check(report_->BeginPrinting(Value(dc), Value(info))); }
    void OnPrepareDC(CDC* dc, CPrintInfo* info) override
    {
        if (info) Check(report_->PrepareDC(Value(dc), Value(info)));
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override { Check(report_->Print(Value(dc), Value(info))); }
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override { Check(report_->EndPrinting(Value(dc), Value(info))); }
    void OnDraw(CDC*) override {}

private:
    template <class T>
    static std::intptr_t Value(T* p)
    {
        return reinterpret_cast<std::intptr_t>(p);
    }
    bool Check(HRESULT hr)
    {
        if (FAILED(hr) && SUCCEEDED(failed)) failed = hr;
        return SUCCEEDED(hr);
    }
    ComPtr<IOrvReportPrinted> report_;
};

// Page objects of a PDF file (not the page tree's "/Pages").
int PdfPages(const std::string& path)
{
    const std::string pdf = beacon::testing::ReadFile(path);
    const std::regex page(R"(/Type\s*/Page[^s])");
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// Bounding box of the ink on the rows from `top` to `bottom` (exclusive) of `page`.
platform::gdi::CRect InkBetween(const Canvas& page, int top, int bottom)
{
    platform::gdi::CRect box(page.image.width(), bottom, -1, -1);
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < page.image.width(); ++x)
            if (page.At(x, y) != platform::gdi::RGB(255, 255, 255)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box.right < 0 ? platform::gdi::CRect() : box;
}

} // namespace

TEST_F(ReportStandInFixture, PrintingGivesOnePageToPdf)
{
    platform::ui::ControlSite& site = Host(kTrend);
    ComPtr<IOrvReportPrinted> printed = As<IOrvReportPrinted>(site);
    ASSERT_TRUE(printed);
    beacon::testing::TempDir dir;
    const std::string pdf = dir.File("trend.pdf");
    CPrintInfo info;
    info.PrintToPdf(pdf.c_str());
    ReportView view(printed);

    const platform::print::PrintResult result = platform::print::RunPrintJob(view, info);
    EXPECT_EQ(result.outcome, platform::print::PrintOutcome::Printed) << result.message;
    EXPECT_EQ(view.failed, S_OK);
    EXPECT_EQ(result.pagesPrinted, 1);
    EXPECT_EQ(info.GetMaxPage(), 1u);
    EXPECT_EQ(PdfPages(pdf), 1);
}

TEST_F(ReportStandInFixture, ThePrintedPageHasTheTitleAtTheTopAndTheTextInTheMiddle)
{
    platform::ui::ControlSite& site = Host(kTrend);
    ComPtr<IOrvReportPrinted> printed = As<IOrvReportPrinted>(site);
    ASSERT_TRUE(printed);
    Canvas page(600, 800);
    const int inch = page.dc.GetDeviceCaps(platform::gdi::LOGPIXELSY);
    CPrintInfo info;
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
    platform::ui::ControlSite& site = Host(kTrend);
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
    EXPECT_EQ(printed->PreparePrinting(nullptr, pi), E_POINTER);
    EXPECT_EQ(printed->PreparePrinting(&go, 0), E_POINTER);
}
