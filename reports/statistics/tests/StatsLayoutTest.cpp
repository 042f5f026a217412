// How the standard table shares out its space: the surplus width to the two
// gap columns, an excess from columns 1, 5 and 8 only, height remainders to
// the first rows; cut texts and their tips.
#include "StatsFixture.h"

#include "reports/statistics/src/StatsLayout.h"
#include "testing/ImageInk.h"

#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <numeric>
#include <ostream>

using namespace stats_testing;
namespace mp = VELMETAPATIENTLib;

namespace {

// One call of StatsLayout::FitColumns: the natural widths of ten columns, the width to fill and
// the widths that must come out. The description also becomes part of the test's name, so no two
// cases may share one.
struct FitCase {
    const char* description;
    std::vector<int> widths;
    int available;
    std::vector<int> expected;
};

// GoogleTest finds this through the argument's namespace and prints the description for a failing
// case instead of the struct's raw bytes.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.description; }

// The columns that take a surplus. Their order counts: the odd unit goes to the first one listed,
// so a surplus of 5 gives column 4 three units and column 7 two.
const std::vector<int> kGaps = {4, 7};
// The columns that may lose width, again in order: an excess of 4 takes 2 from column 1 and 1 each
// from columns 5 and 8.
const std::vector<int> kShrinking = {1, 5, 8};

// The full set of widths adds up to 356, so 360 leaves 4 units over and 352 is 4 short. With
// column 5 at 0 the sum is 286, and the 4 units missing at 282 come as 2 each from columns 1 and
// 8. With only 10 units available the three columns stop at 0, and the result still adds up to
// 166: it may be wider than the space.
const FitCase kFits[] = {
    {"an even surplus halves between the gaps", {50, 60, 30, 30, 8, 70, 20, 8, 60, 20}, 360,
     {50, 60, 30, 30, 10, 70, 20, 10, 60, 20}},
    {"an odd surplus gives the first gap the extra unit", {50, 60, 30, 30, 8, 70, 20, 8, 60, 20}, 361,
     {50, 60, 30, 30, 11, 70, 20, 10, 60, 20}},
    {"an excess comes from 1, 5 and 8 in turn", {50, 60, 30, 30, 8, 70, 20, 8, 60, 20}, 352,
     {50, 58, 30, 30, 8, 69, 20, 8, 59, 20}},
    {"a column at 0 is passed over", {50, 60, 30, 30, 8, 0, 20, 8, 60, 20}, 282,
     {50, 58, 30, 30, 8, 0, 20, 8, 58, 20}},
    {"an excess beyond the three leaves every other column", {50, 6, 30, 30, 8, 5, 20, 8, 4, 20}, 10,
     {50, 0, 30, 30, 8, 0, 20, 8, 0, 20}},
    {"an exact fit changes nothing", {50, 60, 30, 30, 8, 70, 20, 8, 60, 20}, 356,
     {50, 60, 30, 30, 8, 70, 20, 8, 60, 20}},
};

class FitColumns : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitColumns, SharesTheDifferenceOutAsTheRulesSay)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(StatsLayout::FitColumns(c.widths, c.available, kGaps, kShrinking), c.expected);
}

// GoogleTest accepts only unique names without spaces or punctuation, so the descriptions go
// through TestNameFrom.
INSTANTIATE_TEST_SUITE_P(Widths, FitColumns, ::testing::ValuesIn(kFits),
                         [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

struct SplitCase {
    int height, rows;
    std::vector<int> expected;
};

TEST(SplitHeight, RemaindersGoToTheFirstRows)
{
    // Each row gets the quotient and the remainder goes out one unit per row from the top: 73 over
    // 5 rows is 14 with 3 left, hence three rows of 15. A height smaller than the number of rows
    // leaves the last rows at 0.
    const SplitCase cases[] = {{70, 5, {14, 14, 14, 14, 14}}, {73, 5, {15, 15, 15, 14, 14}},
                               {3, 5, {1, 1, 1, 0, 0}},       {41, 2, {21, 20}},
                               {0, 2, {0, 0}}};
    for (const SplitCase& c : cases)
        EXPECT_EQ(StatsLayout::SplitHeight(c.height, c.rows), c.expected) << c.height << " in " << c.rows;
}

// The standard table of a few readings, hosted and drawn at a width.
class StandardLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language comes before the data because SetLocale empties the values of a table that
        // is already filled.
        ASSERT_EQ(host.control->SetLocale(1033), S_OK);
        std::vector<mp::_S_REPORT_DATA> records(3);
        for (std::size_t i = 0; i < records.size(); ++i) {
            records[i].dValue = 100.0 + 40.0 * static_cast<double>(i);
            records[i].eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
        }
        // SetData takes the address of a pointer to the records, so the result of data() needs a
        // variable of its own.
        mp::_S_REPORT_DATA* array = records.data();
        mp::_S_TARGET_INFO target{VELORVIADATALib::PARAM_BG, 180, 70, 50};
        ASSERT_EQ(host.control->SetData(&array, 3, &target, 7), S_OK);
    }
    // Draws the window at `width` x `height` and answers each column's width.
    std::vector<int> ColumnWidths(int width, int height = 90)
    {
        host.site->resize(width, height);
        // The image is not needed: grabbing paints the window at once, which brings the cell
        // rectangles read below up to date with the new size.
        host.Grab();
        std::vector<int> widths;
        for (int c = 0; c < CStandardStatsTable::kColumns; ++c) {
            const auto& rect = Table().Cell(0, c).rect;
            widths.push_back(rect.right - rect.left);
        }
        return widths;
    }
    // This is the control's live table, not a copy. Its rectangles and cut marks change with a new
    // layout, so a test that compares two states must save the first.
    const CStatsTable& Table() const { return host.control->Table(); }
    QPoint Centre(int row, int column) const
    {
        const auto& r = Table().Cell(row, column).rect;
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The tip Qt shows for the point, or none.
    std::optional<std::string> ShownTip(QPoint at)
    {
        QToolTip::hideText(); // the tip fades out: wait until it is gone
        // A tip left over from an earlier call would pass for the answer to this one. The text
        // returned on a timeout matches neither a cell's text nor "no tip", so the caller's
        // comparison fails.
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) return "a tip stayed";
        QHelpEvent help(QEvent::ToolTip, at, host.Window()->mapToGlobal(at));
        // sendEvent delivers the event before it returns, so the tip's visibility can be read
        // straight away.
        QApplication::sendEvent(host.Window(), &help);
        if (!QToolTip::isVisible()) return std::nullopt;
        return QToolTip::text().toStdString();
    }

    // Every test gets a new control, 640 x 90 until ColumnWidths resizes its site.
    Hosted<CoStatsStandard> host;
};

TEST_F(StandardLayout, SurplusGoesToTheGapsAndAnExcessComesFromColumnsOneFiveAndEightOnly)
{
    const std::vector<int> wide = ColumnWidths(2000);
    std::vector<int> natural = wide;
    // At 2000 units only the gap columns are wider than they need to be, so putting them back to 8
    // gives the natural widths without measuring any text here.
    natural[4] = natural[7] = 8;
    const int naturalWidth = std::accumulate(natural.begin(), natural.end(), 0);
    // The margins take 5 and 20 units of the window, leaving 1975 for the columns. The same 25 is
    // added below to turn a sum of column widths into a window width.
    const int available = 2000 - 5 - 20;
    EXPECT_EQ(wide[4] - 8, (available - naturalWidth + 1) / 2);
    EXPECT_EQ(wide[7] - 8, (available - naturalWidth) / 2);

    // 30 units short: 10 from each of columns 1, 5 and 8.
    const std::vector<int> narrow = ColumnWidths(naturalWidth + 25 - 30);
    for (int c = 0; c < CStandardStatsTable::kColumns; ++c) {
        const int taken = c == 1 || c == 5 || c == 8 ? 10 : 0;
        EXPECT_EQ(narrow[static_cast<std::size_t>(c)], natural[static_cast<std::size_t>(c)] - taken) << "column " << c;
    }
}

TEST_F(StandardLayout, HeightRemaindersGoToTheFirstRows)
{
    ColumnWidths(800, 73);
    std::vector<int> heights;
    for (int r = 0; r < CStandardStatsTable::kRows; ++r)
        heights.push_back(Table().Cell(r, 0).rect.bottom - Table().Cell(r, 0).rect.top);
    // The heights add up to 73, and with the two edges checked below they show that the rows fill
    // the window without a strip left at the bottom.
    EXPECT_EQ(heights, (std::vector<int>{15, 15, 15, 14, 14}));
    EXPECT_EQ(Table().Cell(0, 0).rect.top, 0);
    EXPECT_EQ(Table().Cell(4, 0).rect.bottom, 73);
}

TEST_F(StandardLayout, OnlyACutCellShowsItsWholeTextAsTipUntilTheTableIsWidened)
{
    std::vector<int> natural = ColumnWidths(2000);
    natural[4] = natural[7] = 8;
    const int naturalWidth = std::accumulate(natural.begin(), natural.end(), 0);
    ColumnWidths(naturalWidth + 25 - 30);

    for (int c = 0; c < CStandardStatsTable::kColumns; ++c) {
        const bool shrunk = c == 1 || c == 5 || c == 8;
        // Counts the cut cells of this column. Without it the tip checks would also pass if
        // nothing had been cut at all.
        int cut = 0;
        for (int r = 0; r < CStandardStatsTable::kRows; ++r) {
            const S_STATS_CELL& cell = Table().Cell(r, c);
            SCOPED_TRACE(cell.text);
            if (!shrunk) {
                EXPECT_FALSE(cell.bTruncated);
            }
            if (cell.text.empty()) continue;
            // A cut cell answers with its whole text, a fitting one with no tip.
            const std::optional<std::string> whole =
                cell.bTruncated ? std::optional<std::string>(cell.text) : std::nullopt;
            EXPECT_EQ(host.control->TipAt(Centre(r, c).x(), Centre(r, c).y()), whole);
            cut += cell.bTruncated ? 1 : 0;
        }
        if (shrunk) {
            EXPECT_GT(cut, 0) << "column " << c;
        }
    }
    // Through Qt's tool-tip event: the cut cell of column 8 and the fitting one of column 9.
    int cutRow = 0;
    while (cutRow < 2 && !Table().Cell(cutRow, 8).bTruncated) ++cutRow;
    // Only rows 0 to 2 of column 8 hold text, so the search above stops at row 2 at the latest.
    EXPECT_EQ(ShownTip(Centre(cutRow, 8)), Table().Cell(cutRow, 8).text);
    EXPECT_EQ(ShownTip(Centre(0, 9)), std::nullopt);

    // The cut marks belong to the latest layout, so drawing wide again must clear them and the
    // tips with them.
    ColumnWidths(2000);
    for (int r = 0; r < CStandardStatsTable::kRows; ++r)
        for (int c = 0; c < CStandardStatsTable::kColumns; ++c) EXPECT_FALSE(Table().Cell(r, c).bTruncated) << r << "," << c;
    EXPECT_EQ(ShownTip(Centre(1, 1)), std::nullopt);
}

TEST_F(StandardLayout, APrintedCopyLeavesTheWindowsCutsAndTipsAsTheyWere)
{
    std::vector<int> natural = ColumnWidths(2000);
    natural[4] = natural[7] = 8;
    ColumnWidths(std::accumulate(natural.begin(), natural.end(), 0) + 25 - 30);
    // Drawing on another device lays out the same table for other bounds. This copy is what the
    // window's geometry must equal afterwards.
    const CStatsTable::Geometry onScreen = Table().SaveGeometry();
    const QPoint cut = Centre(2, 8);
    // If this cell were not cut, the tip compared at the end would prove nothing.
    ASSERT_TRUE(Table().Cell(2, 8).bTruncated);

    // A wide page: everything fits there, in other rectangles.
    platform::gdi::DeviceCaps printer;
    printer.technology = platform::gdi::DT_RASPRINTER;
    printer.logPixelsX = printer.logPixelsY = 600;
    QImage page(5000, 600, QImage::Format_RGB32);
    platform::gdi::CDC dc;
    ASSERT_TRUE(dc.CreateForImage(page, printer));
    const platform::gdi::RECT bounds{0, 0, 5000, 600};
    ASSERT_EQ(host.control->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, &dc, &bounds, nullptr, nullptr, 0), S_OK);

    const CStatsTable::Geometry after = Table().SaveGeometry();
    EXPECT_EQ(after.laidOutWidth, onScreen.laidOutWidth);
    EXPECT_EQ(after.cells, onScreen.cells);
    EXPECT_EQ(host.control->TipAt(cut.x(), cut.y()), Table().Cell(2, 8).text);
}

TEST_F(StandardLayout, BoundsNarrowerThanTheMarginsDrawNothingOutsideThem)
{
    // The table fills only its bounds, whatever it cannot fit.
    for (int width : {30, 10, 1}) {
        QImage page(200, 60, QImage::Format_RGB32);
        page.fill(Qt::white);
        platform::gdi::CDC dc;
        ASSERT_TRUE(dc.CreateForImage(page));
        // The margins need 25 units, so a width of 30 leaves 5 for the columns, while 10 and 1
        // leave less than nothing. The bounds stand away from the page's edges so that stray ink
        // on any side is seen.
        const platform::gdi::RECT bounds{50, 10, 50 + width, 50};
        ASSERT_EQ(host.control->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, &dc, &bounds, nullptr, nullptr, 0),
                  S_OK);
        // The box around all ink on the page. It may be empty, since bounds this narrow need not
        // show anything.
        const QRect outside = beacon_testing::InkBox(page, QRect(0, 0, 200, 60), qRgb(255, 255, 255));
        EXPECT_TRUE(outside.isEmpty() || QRect(50, 10, width, 40).contains(outside))
            << width << ": " << outside.left() << "," << outside.top() << " " << outside.width() << "x" << outside.height();
    }
}

} // namespace
