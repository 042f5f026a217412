// Rich-text cells: the text as read (a table of well-formed and malformed
// inputs) and drawn by the grid on an image at the screen's resolution.
#include "platform/grid/GridWnd.h"
#include "platform/grid/RichText.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceCaps.h"
#include "testing/ImageInk.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>

using namespace platform::grid;
namespace gdi = platform::gdi;
using beacon_testing::InkBox;

namespace {

constexpr const char* kTables = "{\\fonttbl \\f0\\fswiss\\prq2\\fcharset0 Arial;}"
                                "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}";

std::string Rtf(const std::string& body) { return std::string("{\\rtf1\\ansi ") + kTables + body + "}"; }

TEST(RichText, ReadsTheTextsLinesAndLooks)
{
    struct Case {
        const char* what;
        std::string source;
        std::string plain;
        CellAlign align;
    } cases[] = {
        {"runs and a line break", Rtf("\\plain\\qr\\f0\\fs20 101\\line \\b 45"), "101\n45", CellAlign::Right},
        {"left aligned day", Rtf("\\ql\\b\\f0\\fs20 Mon\\line \\plain\\f0\\fs20 12/25/2000"), "Mon\n12/25/2000",
         CellAlign::Left},
        {"escaped characters", Rtf("\\{\\\\b\\}x"), "{\\b}x", CellAlign::Left},
        {"a hex escape", Rtf("caf\\'41"), "cafA", CellAlign::Left},
        {"UTF-8 texts pass through", Rtf("Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5"), "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5",
         CellAlign::Left},
        {"an ignorable destination is left out", Rtf("{\\*\\generator junk;}ok"), "ok", CellAlign::Left},
        {"line breaks of the source are not text", Rtf("a\r\nb"), "ab", CellAlign::Left},
        // Malformed: each reads as much plain text as there is.
        {"closing braces too many", "{\\rtf1 {\\b ab}}}}} cd", "ab cd", CellAlign::Left},
        {"groups never closed", "{\\rtf1 {{{ab", "ab", CellAlign::Left},
        {"unknown control words", "{\\rtf1 \\foo12 \\unknownword x\\zzz-5 y}", "xy", CellAlign::Left},
        {"a huge size", "{\\rtf1 \\fs999999999999 big}", "big", CellAlign::Left},
        {"a truncated hex escape", "{\\rtf1 a\\'4", "a", CellAlign::Left},
        {"a hex escape without digits", "{\\rtf1 a\\'zz", "azz", CellAlign::Left},
        {"a lone backslash at the end", "{\\rtf1 a\\", "a", CellAlign::Left},
        {"an overlong control word", "{\\rtf1 \\" + std::string(5000, 'q') + "7 z}", "z", CellAlign::Left},
        {"groups nested very deep", std::string(100000, '{') + "x" + std::string(3, '}'), "x", CellAlign::Left},
        {"plain text", "just text", "just text", CellAlign::Left},
        {"empty", "", "", CellAlign::Left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RichText text = RichText::Parse(c.source);
        EXPECT_EQ(text.PlainText(), c.plain);
        EXPECT_EQ(text.Alignment(), c.align);
    }
}

TEST(RichText, KeepsTheTablesAndTheRunsLooks)
{
    const RichText text = RichText::Parse(
        "{\\rtf1\\ansi {\\fonttbl \\f0\\fswiss\\prq2\\fcharset238 Tahoma;}{\\colortbl;\\red0\\green0\\blue0;"
        "\\red255\\green0\\blue0;}\\plain\\f0\\fs20 a\\b b{\\cf2 c}\\plain\\fs300 d}");
    ASSERT_EQ(text.Fonts().count(0), 1u);
    EXPECT_EQ(text.FaceOf(0), "Tahoma");
    EXPECT_EQ(text.Fonts().at(0).charset, 238);
    EXPECT_EQ(text.ColorOf(2), gdi::RGB(255, 0, 0));
    EXPECT_EQ(text.ColorOf(1), gdi::RGB(0, 0, 0));
    EXPECT_FALSE(text.ColorOf(0).has_value());
    EXPECT_FALSE(text.ColorOf(3).has_value());
    ASSERT_EQ(text.Lines().size(), 1u);
    const auto& runs = text.Lines()[0];
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0], (RichTextRun{"a", false, 0, 20, 0}));
    EXPECT_EQ(runs[1], (RichTextRun{"b", true, 0, 20, 0}));
    EXPECT_EQ(runs[2], (RichTextRun{"c", true, 0, 20, 2}));
    // \plain takes everything back to the cell's look; a size past 144 points is ignored.
    EXPECT_EQ(runs[3], (RichTextRun{"d", false, -1, 0, 0}));
}

TEST(RichText, EscapedTextReadsBackAsWritten)
{
    for (const std::string raw : {"{\\b}x", "a\\b", "}{", "plain", "\\'41"}) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(RichText::Parse(Rtf(EscapeRichText(raw))).PlainText(), raw);
    }
}

// One column of rich-text cells; each row's text is given.
class RichGrid : public GridWnd {
public:
    std::vector<std::string> texts; // [row - 1]

protected:
    void GetStyleRowCol(long row, int col, CellStyle& style) override
    {
        GridWnd::GetStyleRowCol(row, col, style);
        if (row < 1 || row > static_cast<long>(texts.size())) return;
        style.richText = true;
        style.value = texts[static_cast<std::size_t>(row - 1)];
    }
};

constexpr int kCellWidth = 160, kCellHeight = 60;
constexpr QRgb kWhite = 0xFFFFFF;

// Text is drawn antialiased: red ink is any pixel tinted red, black ink any
// grey one.
bool IsRed(QRgb p) { return qRed(p) - std::max(qGreen(p), qBlue(p)) > 60; }
bool IsBlack(QRgb p)
{
    return std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) < 16 && qRed(p) < 160;
}

class RichTextDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        gdi::SetScreenDeviceCaps(gdi::DeviceCaps{});
        grid = std::make_unique<RichGrid>();
        grid->SetColCount(1);
        grid->SetColWidth(1, kCellWidth);
        grid->SetGridLineColor(gdi::RGB(255, 255, 255)); // lines vanish into the white interior
    }
    // The cell of `source` drawn alone on a white image of its size.
    QImage Draw(const std::string& source, bool blackWhite = false,
                const gdi::RECT& cell = gdi::RECT{0, 0, kCellWidth, kCellHeight})
    {
        grid->texts = {source};
        grid->SetRowCount(1);
        QImage image(kCellWidth, kCellHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        gdi::CDC dc;
        dc.CreateForImage(image, gdi::ScreenDeviceCaps());
        grid->DrawCell(dc, cell, 1, 1, blackWhite);
        return image;
    }
    static QRect Ink(const QImage& image) { return InkBox(image, image.rect(), kWhite); }
    // The first and last column holding pixels that `is` accepts.
    static std::pair<int, int> Columns(const QImage& image, bool (*is)(QRgb))
    {
        int low = image.width(), high = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (is(image.pixel(x, y))) low = std::min(low, x), high = std::max(high, x);
        return {low, high};
    }

    std::unique_ptr<RichGrid> grid;
};

TEST_F(RichTextDrawing, RedOnlyInTheRedRun)
{
    const QImage image = Draw(Rtf("\\plain\\ql\\f0\\fs20 111{\\f0\\cf2 888}111"));
    const auto [redLeft, redRight] = Columns(image, IsRed);
    ASSERT_LE(redLeft, redRight) << "no red at all";
    const auto [blackLeft, blackRight] = Columns(image, IsBlack);
    EXPECT_LT(blackLeft, redLeft);
    EXPECT_GT(blackRight, redRight);
    // Red only between the black runs, and no black among the red.
    const int middle = (redLeft + redRight) / 2;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (IsRed(image.pixel(x, y))) {
                EXPECT_TRUE(x > blackLeft + 3 && x < blackRight - 3) << x << "," << y;
            }
            if (IsBlack(image.pixel(x, y))) {
                EXPECT_GT(std::abs(x - middle), 3) << x << "," << y;
            }
        }
    // In black and white the run is black like the rest.
    EXPECT_EQ(Columns(Draw(Rtf("\\plain\\ql\\f0\\fs20 111{\\f0\\cf2 888}111"), true), IsRed).second, -1);
}

TEST_F(RichTextDrawing, BoldIsWiderThanPlain)
{
    // Digits of this face keep their advance in bold; letters do not.
    EXPECT_GT(Ink(Draw(Rtf("\\plain\\f0\\fs20\\b filter"))).width(),
              Ink(Draw(Rtf("\\plain\\f0\\fs20 filter"))).width());
}

TEST_F(RichTextDrawing, ALineBreakStartsASecondLine)
{
    const QRect one = Ink(Draw(Rtf("\\plain\\f0\\fs20 88")));
    const QImage image = Draw(Rtf("\\plain\\f0\\fs20 88\\line 88"));
    const QRect two = Ink(image);
    EXPECT_EQ(two.left(), one.left());
    EXPECT_EQ(two.top(), one.top());
    EXPECT_GT(two.height(), 2 * one.height());
    // A blank pixel row between the lines.
    bool gap = false;
    for (int y = one.bottom() + 1; y < two.bottom() && !gap; ++y)
        gap = InkBox(image, QRect(0, y, kCellWidth, 1), kWhite).isEmpty();
    EXPECT_TRUE(gap);
    // The fitted row is as tall as its two lines.
    grid->texts = {Rtf("\\plain\\f0\\fs20 88"), Rtf("\\plain\\f0\\fs20 88\\line 88")};
    grid->SetRowCount(2);
    EXPECT_GT(grid->FittedRowHeight(2), grid->FittedRowHeight(1) + one.height());
}

TEST_F(RichTextDrawing, RightAlignedTextEndsAtTheCellsRightEdge)
{
    const QRect right = Ink(Draw(Rtf("\\plain\\qr\\f0\\fs20 88")));
    // The text's inset and the grid line: the last ink lies 3 to 5 pixels from the edge.
    EXPECT_GE(right.right(), kCellWidth - 6);
    EXPECT_LE(right.right(), kCellWidth - 4);
    const QRect left = Ink(Draw(Rtf("\\plain\\ql\\f0\\fs20 88")));
    EXPECT_LE(left.left(), 4);
}

TEST_F(RichTextDrawing, MalformedTextDrawsPlainInsideTheCell)
{
    const QImage plain = Draw(Rtf("\\plain\\f0\\fs20 big"));
    struct Case {
        const char* what;
        std::string source;
    } cases[] = {
        {"a huge size keeps the size before it", Rtf("\\plain\\f0\\fs20 \\fs65535 big")},
        {"unknown words and braces too many", Rtf("\\plain\\f0\\fs20 \\zork3 big}}}")},
        {"the character set changes nothing",
         "{\\rtf1\\ansi {\\fonttbl \\f0\\fswiss\\prq2\\fcharset238 Arial;}\\plain\\f0\\fs20 big}"},
        {"a truncated escape", Rtf("\\plain\\f0\\fs20 big\\'4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Draw(c.source), plain);
    }
    // Very large text stays inside the cell.
    grid->SetGridLineColor(gdi::RGB(0, 0, 255));
    const QImage large = Draw(Rtf("\\plain\\f0\\fs288 WWWWWWWWWW\\line WWWWWW"), false, gdi::RECT{10, 10, 90, 40});
    EXPECT_EQ(Ink(large), QRect(10, 10, 80, 30));
    EXPECT_EQ(large.pixel(89, 20) & 0xFFFFFF, 0x0000FFu); // the cell's own grid line stays
}

} // namespace
