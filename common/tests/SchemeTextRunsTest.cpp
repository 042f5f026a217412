// Texts drawn in the scheme's fonts read the same on every machine: a menu
// label and grid cells painted in the scheme's "Arial" come out as Qt draws
// Liberation Sans (with the CJK font for CJK names) at the same size,
// antialiased, and each run is as wide as that font's metrics say.
#include "VelUtilities/COrvMenuPlugIn.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/Locale.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/grid/GridWnd.h"

#include "testing/ImageInk.h"
#include "testing/WidgetApplication.h"

#include <QAction>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace gdi = platform::gdi;
namespace ui = platform::ui;

namespace {

using beacon_testing::InkBox;

QRgb Rgb(COLORREF c) { return qRgb(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)); }

// Pixels of the run that are neither the back nor the text colour: the
// blended edges of antialiased glyphs.
int BlendedPixels(const QImage& run, QRgb back, QRgb text)
{
    int count = 0;
    for (int y = 0; y < run.height(); ++y)
        for (int x = 0; x < run.width(); ++x) {
            const QRgb p = run.pixel(x, y) & 0xFFFFFF;
            if (p != (back & 0xFFFFFF) && p != (text & 0xFFFFFF)) ++count;
        }
    return count;
}

// A scheme font and the size in pixels of its characters.
struct SchemeFont {
    gdi::CFont font;
    int pixelSize = 0;
    int weight = 0;
};

void MakeSchemeFont(COrvScheme::E_FONT which, SchemeFont& out)
{
    gdi::CDC dc;
    dc.CreateIC(gdi::ScreenDeviceCaps());
    out.font.Attach(COrvScheme::CreateFont(dc.GetSafeHdc(), which, 0, 400, false, false, false, 0, 0, 0));
    dc.SelectObject(static_cast<gdi::HFONT>(out.font));
    gdi::TEXTMETRIC tm;
    ASSERT_TRUE(dc.GetTextMetrics(tm));
    out.pixelSize = tm.tmHeight - tm.tmInternalLeading;
    out.weight = tm.tmWeight;
}

// The run as Qt draws `text` by default in the fonts the scheme's face maps to.
QImage ReferenceRun(const QString& text, const SchemeFont& scheme, QRgb back, QRgb ink, QRect& inkBox)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(scheme.pixelSize);
    font.setWeight(QFont::Weight(scheme.weight));
    font.setKerning(false); // device contexts place characters without kerning
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 20, metrics.height() + 10, QImage::Format_RGB32);
    image.fill(back);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor(ink));
        painter.drawText(QPoint(10, 5 + metrics.ascent()), text);
    }
    inkBox = InkBox(image, image.rect(), back);
    // The metrics' bounding box of the glyphs: what the run's width should be.
    const QRect glyphs = metrics.boundingRect(text);
    EXPECT_NEAR(inkBox.width(), glyphs.width(), 1) << text.toStdString();
    return image.copy(inkBox);
}

class SchemeTextRunsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        ASSERT_TRUE(VelUtilities::SetLocale(1033));
    }

    // Compares a painted run with the reference run of the same text.
    static void ExpectRun(const QImage& painted, const QRect& area, const QString& text, const SchemeFont& scheme,
                          QRgb back, QRgb ink)
    {
        const QRect box = InkBox(painted, area, back);
        ASSERT_FALSE(box.isEmpty()) << text.toStdString();
        QRect referenceBox;
        const QImage reference = ReferenceRun(text, scheme, back, ink, referenceBox);
        const QImage run = painted.copy(box);
        EXPECT_EQ(box.size(), referenceBox.size()) << text.toStdString();
        EXPECT_TRUE(run == reference) << text.toStdString() << ": the glyphs differ from Qt's drawing";
        EXPECT_GT(BlendedPixels(run, back, ink), 0) << text.toStdString() << ": not antialiased";
    }
};

TEST_F(SchemeTextRunsTest, MenuLabelIsDrawnAsQtDrawsTheMappedFont)
{
    SchemeFont scheme;
    MakeSchemeFont(COrvScheme::FNT_MENU, scheme);
    COrvMenuPlugIn plugIn(VelUtilities::GetErrorModule(), COrvScheme::GetPalette());
    ui::OwnerDrawMenu menu("File");
    plugIn.Attach(menu);
    const char* labels[] = {"Patient Information...", "Meter", "Help", "One-Page Summary"};
    for (const char* label : labels) {
        menu.clear();
        QAction* item = menu.addAction(QString::fromUtf8(label));
        emit menu.aboutToShow();
        QImage image(320, 22, QImage::Format_RGB32);
        image.fill(Qt::white);
        menu.PaintItem(item, 0, image, image.rect());
        ExpectRun(image, image.rect(), QString::fromUtf8(label), scheme,
                  Rgb(COrvScheme::GetRGBColor(COrvScheme::CLR_FRAME_BACK)),
                  Rgb(COrvScheme::GetRGBColor(COrvScheme::CLR_MENU_TEXT)));
    }
}

TEST_F(SchemeTextRunsTest, GridCellIsDrawnAsQtDrawsTheMappedFont)
{
    SchemeFont scheme;
    MakeSchemeFont(COrvScheme::FNT_GRID, scheme);
    gdi::LOGFONT log;
    ASSERT_TRUE(gdi::GetObject(static_cast<gdi::HFONT>(scheme.font), log));
    const char* texts[] = {"Last Name", "Meter", "\xE5\xB1\xB1\xE7\x94\xB0 \xE8\x8A\xB1\xE5\xAD\x90"}; // a CJK name
    for (const char* text : texts) {
        platform::grid::GridWnd grid;
        grid.SetStandardFont(log);
        grid.SetRowCount(1);
        grid.SetColCount(1);
        grid.SetColWidth(1, 200);
        grid.SetCellTextFn([text](long, int) { return std::string(text); });
        QImage image(200, 22, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            grid.PaintCell(painter, image.rect(), 1, 1);
        }
        // Inside the grid lines on the cell's right and bottom edges.
        ExpectRun(image, image.rect().adjusted(0, 0, -1, -1), QString::fromUtf8(text), scheme, qRgb(255, 255, 255),
                  qRgb(0, 0, 0));
    }
}

} // namespace
