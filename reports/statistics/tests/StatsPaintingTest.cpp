// What the tables paint: on the screen each text inside its cell and the
// two gap lines, nothing else; on paper (drawn by the host into a PDF page
// at 600 dpi) each text inside its cell in 9-point type and the frame where
// the layout puts it, black on white whatever the ambients.
#include "StatsFixture.h"

#include "testing/ImageInk.h"
#include "testing/PdfReader.h"
#include "testing/TempDir.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

using namespace stats_testing;
namespace mp = VELMETAPATIENTLib;
namespace gdi = platform::gdi;

namespace {

void GiveData(CoStatsStandard& control)
{
    std::vector<mp::_S_REPORT_DATA> records(4);
    const double values[] = {40, 120, 181, 65};
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].dValue = values[i];
        records[i].eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
    }
    mp::_S_REPORT_DATA* array = records.data();
    mp::_S_TARGET_INFO target{VELORVIADATALib::PARAM_BG, 180, 70, 50};
    ASSERT_EQ(control.SetData(&array, 4, &target, 2), S_OK);
}

TEST(StatsPainting, OnScreenEachTextLiesInItsCellAndOnlyTheGapLinesAreDrawn)
{
    Hosted<CoStatsStandard> host{QSize(900, 90)};
    ASSERT_EQ(host.control->SetLocale(1033), S_OK);
    GiveData(*host.control.Get());
    const QImage image = host.Grab();
    const CStatsTable& table = host.control->Table();
    const QRgb back = image.pixel(2, 2);
    EXPECT_EQ(back & 0xFFFFFF,
              COrvScheme::GetPalRGBColor(static_cast<COrvScheme::E_COLOR>(kBackSchemeColour)) & 0xFFFFFF);

    std::vector<int> gapLines;
    for (int gap : {4, 7}) {
        const gdi::RECT& cell = table.Cell(0, gap).rect;
        gapLines.push_back(cell.left + (cell.right - cell.left) / 2);
    }
    for (int x : gapLines)
        for (int y = 0; y < 90; ++y) EXPECT_NE(image.pixel(x, y), back) << x << "," << y;

    // Every painted pixel belongs to a cell with text or to a gap line.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == back || std::count(gapLines.begin(), gapLines.end(), x)) continue;
            const S_STATS_CELL* cell = table.CellAt(x, y);
            ASSERT_TRUE(cell && !cell->text.empty()) << "ink at " << x << "," << y;
        }
    // And every text is painted inside its own cell.
    for (int r = 0; r < table.Rows(); ++r)
        for (int c = 0; c < table.Columns(); ++c) {
            const S_STATS_CELL& cell = table.Cell(r, c);
            if (cell.text.empty()) continue;
            const QRect area(cell.rect.left, cell.rect.top, cell.rect.right - cell.rect.left, cell.rect.bottom - cell.rect.top);
            EXPECT_FALSE(beacon_testing::InkBox(image, area, back).isEmpty()) << cell.text;
        }
}

// Both controls drawn by the host into one PDF page at 600 dpi.
class PrintedTables : public ::testing::Test {
protected:
    static constexpr int kDpi = 600;
    // Where the host puts them on the page (device units).
    static constexpr gdi::RECT kStandard{300, 600, 4600, 1100};
    static constexpr gdi::RECT kColumn{300, 1300, 4600, 1500};
    static constexpr gdi::RECT kNarrow{300, 1700, 3000, 2200};
    static constexpr int kColumnStart = 900, kColumnWidth = 450, kColumns = 8;

    void SetUp() override
    {
        ASSERT_EQ(standard.control->SetLocale(1033), S_OK);
        GiveData(*standard.control.Get());
        ASSERT_EQ(column.control->SetLocale(1033), S_OK);
        std::vector<_S_COLUMN_STATS_DATA> records;
        for (int c = 0; c < kColumns; ++c) records.push_back({100.0 + c, static_cast<unsigned>(10 + c)});
        _S_COLUMN_STATS_DATA* array = records.data();
        ASSERT_EQ(column.control->SetData(&array, kColumns), S_OK);
        ASSERT_EQ(column.control->SetColumnWidth(kColumnStart, kColumnWidth, 1), S_OK);
        ASSERT_EQ(column.control->SetColumnWidth(63, 40, 0), S_OK);

        pdf = folder.File("tables.pdf");
        QPdfWriter writer(QString::fromStdString(pdf));
        writer.setResolution(kDpi);
        writer.setPageSize(QPageSize(QSizeF(8, 4), QPageSize::Inch)); // 4,800 x 2,400 units
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        gdi::DeviceCaps caps;
        caps.technology = gdi::DT_RASPRINTER;
        caps.logPixelsX = caps.logPixelsY = kDpi;
        caps.horzRes = writer.width();
        caps.vertRes = writer.height();
        gdi::CDC dc;
        ASSERT_TRUE(dc.CreateForPainter(painter, caps));
        for (auto [control, bounds] : {std::pair<CStatsControl*, gdi::RECT>{standard.control.Get(), kStandard},
                                       {column.control.Get(), kColumn},
                                       {standard.control.Get(), kNarrow}})
            ASSERT_EQ(control->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, &dc, &bounds, nullptr, nullptr, 0),
                      S_OK);
        dc.DeleteDC();
        painter.end();
        words = beacon::testing::PdfWords(pdf);
        page = beacon::testing::PdfPageImage(pdf, kDpi);
        if (words.empty() || page.isNull()) GTEST_SKIP() << "poppler's tools are not installed";
    }
    // The words in a device rectangle of the page.
    std::vector<beacon::testing::PdfWord> WordsIn(const gdi::RECT& area) const
    {
        std::vector<beacon::testing::PdfWord> found;
        for (const auto& w : words) {
            const double x = (w.xMin + w.xMax) / 2 * kDpi / 72, y = (w.yMin + w.yMax) / 2 * kDpi / 72;
            if (x >= area.left && x < area.right && y >= area.top && y < area.bottom) found.push_back(w);
        }
        return found;
    }
    // Rows of the page image that are black across `from`..`to`.
    std::vector<int> HorizontalLines(int from, int to, int top, int bottom) const
    {
        std::vector<int> lines;
        for (int y = top; y < bottom; ++y) {
            bool full = true;
            for (int x = from; x < to && full; ++x) full = qGray(page.pixel(x, y)) < 128;
            if (full) lines.push_back(y);
        }
        return lines;
    }
    std::vector<int> VerticalLines(int left, int right, int top, int bottom) const
    {
        std::vector<int> lines;
        for (int x = left; x < right; ++x) {
            bool full = true;
            for (int y = top; y < bottom && full; ++y) full = qGray(page.pixel(x, y)) < 128;
            if (full) lines.push_back(x);
        }
        return lines;
    }

    Hosted<CoStatsStandard> standard{QSize(900, 90)};
    Hosted<CoStatsColumn> column{QSize(900, 40)};
    beacon::testing::TempDir folder;
    std::string pdf;
    std::vector<beacon::testing::PdfWord> words;
    QImage page;
};

TEST_F(PrintedTables, FramesLieWhereTheLayoutPutsThemInBlackOnWhite)
{
    // Five rows of 100 units: a line at each row top and one at the bottom minus 1.
    EXPECT_EQ(HorizontalLines(kStandard.left + 2, 4400, kStandard.top - 10, kStandard.bottom + 10),
              (std::vector<int>{600, 700, 800, 900, 1000, 1099}));
    // Two rows of 100: tops and the bottom minus 1.
    EXPECT_EQ(HorizontalLines(kColumn.left + 2, 4400, kColumn.top - 10, kColumn.bottom + 10), (std::vector<int>{1300, 1400, 1499}));
    // The frame's left line 5 units left of the first column (the bounds' own left edge).
    const std::vector<int> standardVerticals = VerticalLines(kStandard.left - 10, kStandard.right + 10, 610, 1090);
    ASSERT_GE(standardVerticals.size(), 4u);
    EXPECT_EQ(standardVerticals.front(), kStandard.left);
    // The column frame's right line 5 units right of the last printed column.
    const std::vector<int> columnVerticals = VerticalLines(kColumn.left - 10, kColumn.right + 10, 1310, 1490);
    EXPECT_EQ(columnVerticals, (std::vector<int>{kColumn.left, kColumnStart + kColumns * kColumnWidth + 5}));

    // Black on white: the scheme's ambient colours do not reach the paper.
    for (int y = kStandard.top; y < kColumn.bottom; y += 3)
        for (int x = kStandard.left; x < kStandard.right; x += 3) {
            const QColor colour = page.pixelColor(x, y);
            ASSERT_TRUE(colour == Qt::black || colour == Qt::white) << x << "," << y << " " << colour.name().toStdString();
        }
}

TEST_F(PrintedTables, EachTextLiesInItsCellIn9PointType)
{
    // Row bands from the frame: the words of row r between the lines r and r + 1.
    const std::vector<int> rows = {600, 700, 800, 900, 1000, 1100};
    const std::vector<std::vector<std::string>> texts = Texts(standard.control->Table());
    for (int r = 0; r < 5; ++r) {
        const auto found = WordsIn({kStandard.left, rows[static_cast<std::size_t>(r)], kStandard.right,
                                    rows[static_cast<std::size_t>(r) + 1]});
        std::string line;
        for (const auto& w : found) {
            line += w.text + " ";
            const double height = w.yMax - w.yMin;
            EXPECT_GT(height, 8.5) << w.text;
            EXPECT_LT(height, 11.0) << w.text;
        }
        for (const std::string& text : texts[static_cast<std::size_t>(r)])
            if (!text.empty()) {
                EXPECT_NE(line.find(text), std::string::npos) << "row " << r << ": " << text << " in " << line;
            }
    }
    // The column values under their printed columns, the labels before the first.
    for (int c = 0; c < kColumns; ++c) {
        const gdi::RECT cell{kColumnStart + c * kColumnWidth, kColumn.top, kColumnStart + (c + 1) * kColumnWidth,
                             kColumn.bottom};
        std::string found;
        for (const auto& w : WordsIn(cell)) found += w.text + " ";
        EXPECT_EQ(found, std::to_string(10 + c) + " " + std::to_string(100 + c) + ".0 ") << "column " << c + 1;
    }
    std::string labels;
    for (const auto& w : WordsIn({kColumn.left, kColumn.top, kColumnStart, kColumn.bottom})) labels += w.text + " ";
    EXPECT_EQ(labels, "Tests Average mg/dL ");
}

// On paper the last column's texts keep as clear of the frame as on screen:
// 5 screen pixels, scaled to the printer's resolution.
TEST_F(PrintedTables, TheLastColumnKeepsClearOfTheFrame)
{
    const std::vector<int> verticals = VerticalLines(kStandard.left - 10, kStandard.right + 10, 610, 1090);
    ASSERT_GE(verticals.size(), 2u);
    const int frame = verticals.back();
    const int clearance = 5 * kDpi / 96 - 2;
    int rightmost = 0;
    for (const auto& w : WordsIn({kStandard.left, kStandard.top, frame, kStandard.bottom}))
        rightmost = std::max(rightmost, static_cast<int>(w.xMax * kDpi / 72));
    ASSERT_GT(rightmost, kStandard.left);
    EXPECT_GE(frame - rightmost, clearance) << "the last text ends at " << rightmost << ", the frame stands at " << frame;
}

TEST_F(PrintedTables, ACutTextEndsInAnEllipsis)
{
    bool cut = false;
    for (const auto& w : WordsIn(kNarrow)) cut = cut || w.text.ends_with("...");
    EXPECT_TRUE(cut);
}

} // namespace

namespace {

// The words a control draws into a PDF page at 600 dpi within `bounds`.
std::string PrintedWords(CStatsControl& control, const gdi::RECT& bounds)
{
    beacon::testing::TempDir folder;
    const std::string pdf = folder.File("table.pdf");
    {
        QPdfWriter writer(QString::fromStdString(pdf));
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QSizeF(8, 2), QPageSize::Inch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        gdi::DeviceCaps caps;
        caps.technology = gdi::DT_RASPRINTER;
        caps.logPixelsX = caps.logPixelsY = 600;
        caps.horzRes = writer.width();
        caps.vertRes = writer.height();
        gdi::CDC dc;
        EXPECT_TRUE(dc.CreateForPainter(painter, caps));
        EXPECT_EQ(control.Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, &dc, &bounds, nullptr, nullptr, 0), S_OK);
        dc.DeleteDC();
        painter.end();
    }
    std::string line;
    for (const auto& w : beacon::testing::PdfWords(pdf)) line += w.text + " ";
    return line;
}

// The table after its numbers were given and then could not be (cleared by
// the report, or a failing SetData): which cells still hold text.
struct UnavailableCase {
    const char* name;
    bool column;       // the column table, else the standard table
    bool failedSetUp;  // a SetData that fails, else ClearData
};

TEST(StatsPainting, ATableWhoseNumbersCannotBeShownSaysSoOnScreenAndOnPaperAndShowsNoOldNumbers)
{
    const UnavailableCase cases[] = {
        {"standard, cleared", false, false},
        {"standard, failed", false, true},
        {"column, cleared", true, false},
        {"column, failed", true, true},
    };
    const std::string notice = "The statistics of this range cannot be shown. ";
    for (const UnavailableCase& c : cases) {
        SCOPED_TRACE(c.name);
        Hosted<CoStatsStandard> standard{QSize(900, 90)};
        Hosted<CoStatsColumn> column{QSize(900, 40)};
        CStatsControl& control = c.column ? static_cast<CStatsControl&>(*column.control.Get())
                                          : static_cast<CStatsControl&>(*standard.control.Get());
        ASSERT_EQ(control.SetLocale(1033), S_OK);
        std::vector<_S_COLUMN_STATS_DATA> columns{{123.4, 987}, {111.1, 654}};
        _S_COLUMN_STATS_DATA* columnArray = columns.data();
        if (c.column) {
            ASSERT_EQ(column.control->SetData(&columnArray, 2), S_OK);
        } else {
            GiveData(*standard.control.Get());
        }
        ASSERT_FALSE(control.Table().Unavailable());
        if (!c.failedSetUp) {
            EXPECT_EQ(c.column ? column.control->ClearData() : standard.control->ClearData(), S_OK);
        } else if (c.column) {
            EXPECT_EQ(column.control->SetData(nullptr, 2), E_POINTER);
        } else {
            mp::_S_REPORT_DATA* array = nullptr;
            EXPECT_EQ(standard.control->SetData(&array, 3, nullptr, 1), E_POINTER);
        }
        EXPECT_TRUE(control.Table().Unavailable());
        // On the screen: no value cell keeps a text, and the notice is painted.
        const CStatsTable& table = control.Table();
        for (int r = 0; r < table.Rows(); ++r)
            for (int col = c.column ? 1 : 0; col < table.Columns(); ++col)
                for (char digit = '0'; digit <= '9'; ++digit)
                    EXPECT_EQ(table.Cell(r, col).text.find(digit), std::string::npos) << r << "," << col;
        const QImage image = (c.column ? column.Grab() : standard.Grab());
        EXPECT_FALSE(beacon_testing::InkBox(image, image.rect(), image.pixel(1, 1)).isEmpty());
        // On paper: the notice alone.
        const std::string printed = PrintedWords(control, gdi::RECT{300, 300, 4600, c.column ? 500 : 800});
        if (printed.empty()) GTEST_SKIP() << "poppler's tools are not installed";
        EXPECT_EQ(printed, notice);
        // New data shows the numbers again.
        if (c.column) {
            ASSERT_EQ(column.control->SetData(&columnArray, 2), S_OK);
        } else {
            GiveData(*standard.control.Get());
        }
        EXPECT_FALSE(control.Table().Unavailable());
        EXPECT_NE(PrintedWords(control, gdi::RECT{300, 300, 4600, c.column ? 500 : 800}), notice);
    }
}

} // namespace
