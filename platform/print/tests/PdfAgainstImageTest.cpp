// The same test page printed to a PDF file and into a page image, both at
// 300 dpi, must agree: another reader's rendering of the PDF puts every line
// and fill edge within one pixel of the image's, and its text layout finds
// each text where the image's layout put it.
#include "platform/gdi/CDC.h"
#include "platform/print/CPrintInfo.h"
#include "platform/print/PrintJob.h"
#include "platform/ui/CView.h"

#include "testing/PdfReader.h"
#include "testing/TempDir.h"
#include "testing/WidgetApplication.h"

#include <QPageSize>
#include <QPrinter>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace platform::print;
using namespace platform::gdi;

namespace {

constexpr int kDpi = 300;

struct PlacedText {
    std::string text;
    int x, y;
    QRect box; // where the device context's layout put it: origin, extent and cell height
};

// One page: a frame round the printable rectangle, thin and thick lines,
// filled rectangles and an ellipse in the upper half; texts at known points
// in the lower half.
class TestPageView : public platform::ui::CView {
public:
    std::vector<PlacedText> texts{{"Frame", 400, 2000, {}}, {"Glucose", 1200, 2300, {}}, {"Beacon", 300, 2900, {}}};
    RECT drawn{};

    void OnBeginPrinting(CDC*, CPrintInfo* info) override { info->SetMaxPage(1); }
    void OnDraw(CDC* dc) override
    {
        const int w = dc->GetDeviceCaps(HORZRES), h = dc->GetDeviceCaps(VERTRES);
        drawn = RECT{0, 0, w, h};
        CPen thin(PS_SOLID, 1, RGB(0, 0, 0)), thick(PS_SOLID, 9, RGB(0, 0, 0));
        CBrush black(RGB(0, 0, 0));
        const HGDIOBJ oldPen = dc->SelectObject(static_cast<HPEN>(thin));
        const HGDIOBJ oldBrush = dc->SelectStockObject(NULL_BRUSH);
        dc->Rectangle(50, 50, w - 50, h - 50);
        dc->MoveTo(200, 300);
        dc->LineTo(1800, 300);
        dc->MoveTo(300, 200);
        dc->LineTo(300, 1400);
        dc->SelectObject(static_cast<HPEN>(thick));
        dc->MoveTo(500, 500);
        dc->LineTo(2000, 500);
        dc->FillRect(RECT{600, 700, 1100, 950}, black);
        dc->FillRect(RECT{1301, 701, 1302, 1200}, black);
        dc->SelectObject(static_cast<HBRUSH>(black));
        dc->Ellipse(1500, 800, 2100, 1300);
        dc->SelectObject(static_cast<HPEN>(oldPen));
        dc->SelectObject(static_cast<HBRUSH>(oldBrush));

        LOGFONT lf;
        lf.lfHeight = -100; // 24 points at 300 dpi
        lf.lfWeight = 400;
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Arial");
        CFont font;
        font.CreateFontIndirect(lf);
        const HGDIOBJ oldFont = dc->SelectObject(static_cast<HFONT>(font));
        TEXTMETRIC tm;
        dc->GetTextMetrics(tm);
        for (PlacedText& t : texts) {
            dc->TextOut(t.x, t.y, t.text);
            const CSize extent = dc->GetTextExtent(t.text);
            t.box = QRect(t.x, t.y, extent.cx, tm.tmHeight);
        }
        dc->SelectObject(static_cast<HFONT>(oldFont));
    }
};

bool Dark(QRgb pixel) { return qGray(pixel) < 128; }

// Dark pixels of `a` inside `area` with no dark pixel of `b` within one pixel.
std::vector<QPoint> Unmatched(const QImage& a, const QImage& b, const QRect& area)
{
    std::vector<QPoint> missing;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!Dark(a.pixel(x, y))) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) near = Dark(b.pixel(x + dx, y + dy));
            if (!near) missing.emplace_back(x, y);
        }
    return missing;
}

class PdfAgainstImage : public ::testing::Test {
protected:
    const bool application = (beacon_testing::EnsureWidgetApplication(), true);
    beacon::testing::TempDir dir;
    std::string pdf = dir.File("page.pdf");
};

TEST_F(PdfAgainstImage, BothTargetsPutEveryEdgeAndTextInTheSamePlace)
{
    TestPageView onPaper;
    CPrintInfo paper;
    paper.PrintToPdf(pdf.c_str(), kDpi);
    paper.Printer().setPageSize(QPageSize(QPageSize::A4));
    ASSERT_EQ(RunPrintJob(onPaper, paper).outcome, PrintOutcome::Printed);

    TestPageView onImage;
    CPrintInfo image;
    image.PrintToImages(onPaper.drawn.right, onPaper.drawn.bottom, kDpi);
    ASSERT_EQ(RunPrintJob(onImage, image).outcome, PrintOutcome::Printed);
    ASSERT_EQ(image.Images().size(), 1u);
    const QImage painted = image.Images()[0];

    const QImage rendered = beacon::testing::PdfPageImage(pdf, kDpi);
    ASSERT_FALSE(rendered.isNull()) << "pdftoppm (poppler-utils) could not render " << pdf;
    EXPECT_NEAR(rendered.width(), painted.width(), 1);
    EXPECT_NEAR(rendered.height(), painted.height(), 1);

    // Both hold the page: the filled rectangle's middle and the ellipse's are black.
    for (const QPoint p : {QPoint(850, 825), QPoint(1800, 1050)}) {
        EXPECT_TRUE(Dark(painted.pixel(p))) << p.x() << "," << p.y();
        EXPECT_TRUE(Dark(rendered.pixel(p))) << p.x() << "," << p.y();
    }
    // Shapes: the upper part of the page, framed by one pixel so neighbours exist.
    const QRect shapes(1, 1, std::min(rendered.width(), painted.width()) - 2, 1800);
    const std::vector<QPoint> notInImage = Unmatched(rendered, painted, shapes);
    const std::vector<QPoint> notInPdf = Unmatched(painted, rendered, shapes);
    EXPECT_TRUE(notInImage.empty()) << notInImage.size() << " rendered pixels off, first at " << notInImage[0].x()
                                    << "," << notInImage[0].y();
    EXPECT_TRUE(notInPdf.empty()) << notInPdf.size() << " painted pixels off, first at " << notInPdf[0].x() << ","
                                  << notInPdf[0].y();

    // Texts: each word's box, from points to device units.
    const std::vector<beacon::testing::PdfWord> words = beacon::testing::PdfWords(pdf);
    for (const PlacedText& t : onImage.texts) {
        SCOPED_TRACE(t.text);
        const auto word = std::find_if(words.begin(), words.end(), [&](const auto& w) { return w.text == t.text; });
        ASSERT_NE(word, words.end()) << "pdftotext does not find the text";
        const double unit = kDpi / 72.0;
        EXPECT_NEAR(word->xMin * unit, t.box.left(), 1.0);
        EXPECT_NEAR(word->xMax * unit, t.box.left() + t.box.width(), 1.0);
        EXPECT_NEAR(word->yMin * unit, t.box.top(), 1.0);
        EXPECT_NEAR(word->yMax * unit, t.box.top() + t.box.height(), 1.0);
    }
}

} // namespace
