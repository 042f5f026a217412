// The printed meter data review as another PDF reader sees it: the title
// made of the program's strings, the bands, the grid's header and rows inside
// the body, "X" for invalid records, a second print showing an edit made
// after the first, an empty staging, and the grid's margins and width at
// two printer resolutions with the printer's offsets.
#include "app/meter/CDlgMeterDataReview.h"

#include "app/meter/tests/ReviewFixture.h"
#include "app/shell/tests/PdfPrintAnswer.h"
#include "app/shell/views/CViewPrintOnly.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/print/CPrintInfo.h"
#include "platform/print/PrintJob.h"
#include "testing/PdfReader.h"
#include "testing/TempDir.h"

#include <QPageSize>
#include <QPrinter>

#include <algorithm>
#include <optional>

namespace {

using namespace review_testing;
using beacon::testing::PdfWord;
using platform::gdi::DeviceCaps;

class PrintedReviewTest : public ReviewFixture {
protected:
    void SetUp() override
    {
        ReviewFixture::SetUp();
        platform::gdi::DeviceCaps screen;
        screen.logPixelsX = screen.logPixelsY = 96;
        platform::gdi::SetScreenDeviceCaps(screen);
    }
    CDlgMeterDataReview& Open()
    {
        dialog = std::make_unique<CDlgMeterDataReview>(&context, meterData.Get(), nullptr);
        EXPECT_TRUE(dialog->OnInitDialog());
        return *dialog;
    }
    // Prints the review to the PDF file at `dpi` and reads its words back.
    std::vector<PdfWord> Print(int dpi = 300, std::optional<DeviceCaps> caps = {})
    {
        dialog->PreparePrintSource();
        CViewPrintOnly view(&context);
        view.SetPrintSource(dialog.get());
        platform::print::CPrintInfo info;
        info.PrintToPdf(pdf.c_str(), dpi);
        info.Printer().setPageSize(QPageSize(QPageSize::Letter));
        info.SetDeviceCaps(caps);
        answers->Push(shell_testing::PrintToPdf(pdf));
        const platform::print::PrintResult result = platform::print::RunPrintJob(view, info);
        EXPECT_EQ(result.outcome, platform::print::PrintOutcome::Printed) << result.message;
        return beacon::testing::PdfWords(pdf);
    }
    static const PdfWord* Find(const std::vector<PdfWord>& words, const std::string& text)
    {
        const auto it = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == text; });
        return it == words.end() ? nullptr : &*it;
    }
    static long Count(const std::vector<PdfWord>& words, const std::string& text)
    {
        return std::count_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == text; });
    }

    beacon::testing::TempDir files;
    std::string pdf = files.File("review.pdf");
    std::unique_ptr<CDlgMeterDataReview> dialog;
};

TEST_F(PrintedReviewTest, ThePrintHasTheTitleTheBandsAndTheRowsInsideTheBody)
{
    StageFixture();
    Open();
    const std::vector<PdfWord> words = Print();
    for (const char* title : {"Meter", "Data", "Review"}) EXPECT_NE(Find(words, title), nullptr) << title;
    const PdfWord* header = Find(words, "Date/Time");
    ASSERT_NE(header, nullptr);
    // The bands lie above the grid, at least 0.3125 inch (22.5 points) clear of it.
    double bandsBottom = 0;
    for (const PdfWord& w : words)
        if (w.yMax < header->yMin) bandsBottom = std::max(bandsBottom, w.yMax);
    ASSERT_GT(bandsBottom, 0);
    EXPECT_GE(header->yMin - bandsBottom, 22.5);
    EXPECT_NE(Find(words, "Archer"), nullptr); // the patient header band
    // Every row between the grid's header and the footer, in row order.
    double previous = header->yMax;
    for (const char* bg : {"120", "95", "210", "88"}) {
        const PdfWord* row = Find(words, bg);
        ASSERT_NE(row, nullptr) << bg;
        EXPECT_GT(row->yMin, previous - 0.5) << bg;
        previous = row->yMax;
    }
    double footerTop = 1e9;
    for (const PdfWord& w : words)
        if (w.yMin > previous + 36) footerTop = std::min(footerTop, w.yMin);
    EXPECT_LT(footerTop, 1e9); // the footer band is there
    EXPECT_EQ(Count(words, "X"), 3);
    const PdfWord* mark = Find(words, "X");
    ASSERT_NE(mark, nullptr);
    EXPECT_LT(mark->xMax, Find(words, "Date/Time")->xMin); // in the status column, left of the dates
}

TEST_F(PrintedReviewTest, ASecondPrintShowsAnEditMadeAfterTheFirst)
{
    StageFixture();
    Open();
    EXPECT_EQ(Count(Print(), "X"), 3);
    CMeterDataGridWnd* hidden = dialog->PrintedReview().GetGrid();
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->isVisible());
    _S_DIARY_DATA record = FixtureBg()[1];
    record.dtDateTime = kDay - 1 + 0.25;
    ASSERT_EQ(meterData->UpdateMeterBGRecord(1, &record), S_OK);
    const std::vector<PdfWord> words = Print();
    EXPECT_EQ(dialog->PrintedReview().GetGrid(), hidden); // the hidden grid is kept
    EXPECT_EQ(Count(words, "X"), 2);
    EXPECT_NE(Find(words, "12/13/2026"), nullptr);
}

TEST_F(PrintedReviewTest, AnEmptyStagingPrintsTheHeaderRowAlone)
{
    Open();
    const std::vector<PdfWord> words = Print();
    for (const char* header : {"Date/Time", "Meal", "Insulin", "Exercise", "Events"})
        EXPECT_NE(Find(words, header), nullptr) << header;
    EXPECT_EQ(Count(words, "X"), 0);
    for (const PdfWord& w : words) EXPECT_EQ(w.page, 1) << w.text;
}

TEST_F(PrintedReviewTest, MarginsAndWidthFollowThePrinterResolutionAndOffsets)
{
    struct Case {
        const char* what;
        int dpi;
        int horzRes, vertRes, physicalWidth, physicalHeight, offsetX, offsetY;
        int left, right; // points
        int width;       // screen pixels
    } cases[] = {
        // Half-inch side margins; 2250 printer pixels are 720 at 96 dpi (not 750).
        {"300 dpi, whole page", 300, 2550, 3300, 2550, 3300, 0, 0, 36, 36, 720},
        // The printable area starts 60 pixels in; the right edge is cut by the
        // device: 4460 pixels are 713.6 at 96 dpi (not 743).
        {"600 dpi, offsets", 600, 4700, 6420, 5100, 6600, 60, 90, 28, 0, 713},
    };
    StageFixture();
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceCaps caps;
        caps.technology = platform::gdi::DT_RASPRINTER;
        caps.logPixelsX = caps.logPixelsY = c.dpi;
        caps.horzRes = c.horzRes;
        caps.vertRes = c.vertRes;
        caps.physicalWidth = c.physicalWidth;
        caps.physicalHeight = c.physicalHeight;
        caps.physicalOffsetX = c.offsetX;
        caps.physicalOffsetY = c.offsetY;
        const std::vector<PdfWord> words = Print(c.dpi, caps);
        const platform::grid::GridPrintMargins& margins = dialog->PrintedReview().GetGridPrinter()->GetMargins();
        EXPECT_EQ(margins.left, c.left);
        EXPECT_EQ(margins.right, c.right);
        CMeterDataGridWnd* grid = dialog->PrintedReview().GetGrid();
        int width = 0;
        for (int col = 0; col <= grid->GetColCount(); ++col) width += grid->GetColWidth(col);
        EXPECT_EQ(width, c.width);
        // The status column starts at the left margin.
        const PdfWord* mark = Find(words, "X");
        ASSERT_NE(mark, nullptr);
        EXPECT_GE(mark->xMin, c.left);
        EXPECT_LE(mark->xMin, c.left + 18 * 72.0 / 96);
        // The grid's header row lies below the top margin.
        EXPECT_GE(Find(words, "Date/Time")->yMin, margins.top);
    }
}

} // namespace
