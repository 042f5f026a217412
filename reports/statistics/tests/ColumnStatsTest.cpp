// The column strip: its labels and values, the host's placement of the
// value columns on the screen and on paper, and what a hostile record set
// gets.
#include "StatsFixture.h"

#include "testing/ImageInk.h"

#include <limits>

using namespace stats_testing;

namespace {

class ColumnStats : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host.control->SetLocale(1033), S_OK); }
    // The records move into the fixture, so the array outlives the call. The control takes the
    // address of a pointer to it, hence the local variable.
    HRESULT SetData(std::vector<_S_COLUMN_STATS_DATA> records)
    {
        records_ = std::move(records);
        _S_COLUMN_STATS_DATA* array = records_.data();
        return host.control->SetData(&array, static_cast<UINT>(records_.size()));
    }
    const CColumnStatsTable& Table() const { return host.control->ColumnTable(); }
    const platform::gdi::RECT& Rect(int row, int column) const { return Table().Cell(row, column).rect; }
    // Cell rectangles are what the last drawing left, so a test that reads them must draw first,
    // after the new size is set.
    void Draw(int width, int height)
    {
        host.site->resize(width, height);
        host.Grab();
    }

    Hosted<CoStatsColumn> host{QSize(600, 40)};
    std::vector<_S_COLUMN_STATS_DATA> records_;
};

TEST_F(ColumnStats, ValuesShowTestsAndTheAverageWithOneDecimalMore)
{
    // A record gives the average first and the count second, while the table shows the count in
    // row 0. 87.05 has to come out as 87.1, so a half in the last place rounds up.
    ASSERT_EQ(SetData({{123.46, 12}, {0, 0}, {87.05, 3}}), S_OK);
    const std::vector<std::vector<std::string>> expected = {{"Tests", "12", "0", "3"},
                                                            {"Average mg/dL", "123.5", "0.0", "87.1"}};
    EXPECT_EQ(Texts(Table()), expected);
}

TEST_F(ColumnStats, NoColumnsShowTheLabelsOnly)
{
    // A null array is accepted because the count is 0; with a count of 3 the same null is refused
    // further down.
    ASSERT_EQ(host.control->SetData(nullptr, 0), S_OK);
    EXPECT_EQ(Texts(Table()), (std::vector<std::vector<std::string>>{{"Tests"}, {"Average mg/dL"}}));
    Draw(600, 40);
    EXPECT_EQ(Rect(0, 0).left, 5);
}

TEST_F(ColumnStats, TheSameCountAgainKeepsTheCellsAndReplacesTheirTexts)
{
    ASSERT_EQ(SetData({{100, 1}, {110, 2}}), S_OK);
    // The cell's address is compared, not just its text: a count that stays at 2 must refill the
    // existing cells rather than build new ones.
    const S_STATS_CELL* before = &Table().Cell(1, 2);
    ASSERT_EQ(SetData({{150, 5}, {160, 6}}), S_OK);
    EXPECT_EQ(&Table().Cell(1, 2), before);
    EXPECT_EQ(Table().Cell(1, 2).text, "160.0");
    EXPECT_EQ(Table().Cell(0, 1).text, "5");
}

TEST_F(ColumnStats, ValueColumnsFollowThePlacementAndALongLabelMovesOnlyItsRowsFirstColumn)
{
    ASSERT_EQ(SetData({{100, 1}, {110, 2}, {120, 3}}), S_OK);
    // "Tests" ends well before x = 60, "Average mg/dL" after it.
    ASSERT_EQ(host.control->SetColumnWidth(60, 40, 0), S_OK);
    Draw(600, 41);
    EXPECT_EQ(Rect(0, 1).left, 60);
    EXPECT_EQ(Rect(0, 0).right, 60);
    // The long label of row 1 pushes only the left edge of that row's first value cell. The cell's
    // right edge stays at 100, so the later columns still line up in both rows.
    EXPECT_GT(Rect(1, 1).left, 60);
    EXPECT_EQ(Rect(1, 0).right, Rect(1, 1).left);
    // With start 60 and width 40, value column n runs from 60 + 40 * (n - 1) to 60 + 40 * n, so
    // column 3 lies between 140 and 180.
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(Rect(row, 1).right, 100);
        EXPECT_EQ(Rect(row, 2).left, 100);
        EXPECT_EQ(Rect(row, 3).left, 140);
        EXPECT_EQ(Rect(row, 3).right, 180);
        EXPECT_EQ(Rect(row, 0).left, 5);
    }
    // An odd height gives row 0 the extra unit.
    EXPECT_EQ(Rect(0, 1).bottom - Rect(0, 1).top, 21);
    EXPECT_EQ(Rect(1, 1).bottom - Rect(1, 1).top, 20);
}

TEST_F(ColumnStats, ScreenAndPrintPlacementsAreIndependentAndEachDrawingUsesItsOwn)
{
    ASSERT_EQ(SetData({{100, 1}, {110, 2}}), S_OK);
    ASSERT_EQ(host.control->SetColumnWidth(60, 40, 0), S_OK);
    // The last argument picks the placement: 0 for the screen, 1 for paper. The paper one is set
    // second, so the checks below would catch it overwriting the screen's.
    ASSERT_EQ(host.control->SetColumnWidth(1000, 700, 1), S_OK);
    EXPECT_EQ(Table().GetPlacement(false).start, 60);
    EXPECT_EQ(Table().GetPlacement(false).width, 40);
    EXPECT_EQ(Table().GetPlacement(true).start, 1000);
    EXPECT_EQ(Table().GetPlacement(true).width, 700);

    // On paper the values lie in the printed columns.
    platform::gdi::DeviceCaps printer;
    // The raster printer technology makes this a printed drawing, although it lands in an image
    // whose pixels can be examined.
    printer.technology = platform::gdi::DT_RASPRINTER;
    printer.logPixelsX = printer.logPixelsY = 600;
    QImage page(3000, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    platform::gdi::CDC dc;
    ASSERT_TRUE(dc.CreateForImage(page, printer));
    const platform::gdi::RECT bounds{0, 0, 3000, 300};
    ASSERT_EQ(host.control->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, &dc, &bounds, nullptr, nullptr, 0),
              S_OK);
    const QRgb white = qRgb(255, 255, 255);
    // inside the frame: leave its lines (at the row tops and the bottom) out
    const QRect first = beacon_testing::InkBox(page, QRect(1002, 2, 696, 296), white);
    const QRect second = beacon_testing::InkBox(page, QRect(1702, 2, 696, 296), white);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_FALSE(second.isEmpty());
    // Between the labels and the first printed column nothing is drawn (but
    // the frame's line at the second row's top, y = 150).
    const QRect between = beacon_testing::InkBox(page, QRect(700, 2, 295, 140), white);
    EXPECT_TRUE(between.isEmpty()) << between.left() << "," << between.top() << " " << between.width() << "x"
                                   << between.height();

    // The window still goes by the screen's placement.
    Draw(600, 40);
    // On the screen the second value column starts at 60 + 40 = 100; a left edge of 1700 would
    // mean that the printed placement had leaked into the window.
    EXPECT_EQ(Rect(0, 2).left, 100);
}

TEST_F(ColumnStats, HostileRecordSetsAreRefusedOrShownEmpty)
{
    const LogWatch log;
    EXPECT_EQ(host.control->SetData(nullptr, 3), E_POINTER);
    _S_COLUMN_STATS_DATA one{100, 1};
    _S_COLUMN_STATS_DATA* array = &one;
    // The array holds a single record, so the refusal has to rest on the count alone, before any
    // record past the first is read.
    EXPECT_EQ(host.control->SetData(&array, 65535), E_INVALIDARG);
    EXPECT_EQ(host.control->SetData(&array, 0xFFFFFFFFu), E_INVALIDARG);
    const std::string context = "Column Stats unable to set up the data.";
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{Entry(E_POINTER, context), Entry(E_INVALIDARG, context),
                                                       Entry(E_INVALIDARG, context)}));

    // An average that is not finite leaves its cell empty, yet the count beside it still shows.
    // The largest count must appear as 4294967295, which proves it is written unsigned and not as
    // -1.
    ASSERT_EQ(SetData({{std::numeric_limits<double>::quiet_NaN(), 4}, {std::numeric_limits<double>::infinity(), 0xFFFFFFFFu}}),
              S_OK);
    EXPECT_EQ(Texts(Table()), (std::vector<std::vector<std::string>>{{"Tests", "4", "4294967295"},
                                                                     {"Average mg/dL", "", ""}}));
}

} // namespace
