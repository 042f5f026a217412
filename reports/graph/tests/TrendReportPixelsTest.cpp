// The trend report as the screen shows it: the hosted report grabbed into an
// 800 x 600 image over the fixture's past seven days. The chart is painted
// over the whole area above the statistics table, a fixture reading's
// marker stands where the chart layer puts the reading's value, and every
// statistics cell shows its text inside its own rectangle.
#include "GraphFixture.h"

#include "reports/statistics/src/CoStatsStandard.h"

#include "VelReport/CChartSet.h"
#include "VelReport/CChartTimeRange.h"
#include "VelUtilities/COrvScheme.h"
#include "platform/chart/ChartWidget.h"
#include "platform/gdi/CDC.h"
#include "testing/FixturePatient.h"

#include <QImage>

#include <cmath>
#include <optional>
#include <string>

using namespace graph_testing;
using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;

namespace {

// A colour as painted: a palette-relative one shows its plain RGB.
QRgb Painted(COLORREF colour)
{
    return qRgb(platform::gdi::GetRValue(colour), platform::gdi::GetGValue(colour), platform::gdi::GetBValue(colour));
}

bool SameColour(QRgb a, QRgb b) { return (a & 0xFFFFFF) == (b & 0xFFFFFF); }

QImage Grabbed(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

class TrendReportOnScreen : public GraphFixture {
protected:
    void SetUp() override
    {
        GraphFixture::SetUp();
        report_ = &Shown(CLSID_CoTrendReport, DATERANGE_PAST_7_DAYS);
        ASSERT_NE(report_->ControlWidget(), nullptr);
        shot = Grabbed(*report_->ControlWidget());
    }

    QWidget& Report() const { return *report_->ControlWidget(); }
    CChartSet* Set() const { return ChartSet(*report_); }
    platform::ui::ControlSite* Table() const
    {
        const std::vector<platform::ui::ControlSite*> tables = Tables(*report_);
        return tables.empty() ? nullptr : tables.back();
    }
    // Part `area` of the grab.
    QImage ShotOf(const QRect& area) const { return shot.copy(area); }

    platform::ui::ControlSite* report_ = nullptr;
    QImage shot;
};

TEST_F(TrendReportOnScreen, TheChartIsPaintedOverTheWholeAreaAboveTheTable)
{
    ASSERT_EQ(shot.size(), QSize(800, 600));
    CChartSet* set = Set();
    platform::ui::ControlSite* table = Table();
    ASSERT_TRUE(set && table);
    ASSERT_EQ(table->geometry(), QRect(0, 530, 800, 65));
    // The chart's own painting of the whole area, 800 x 530 from the top left.
    ASSERT_EQ(set->GetNumCharts(), 1);
    QImage painted(800, 530, QImage::Format_RGB32);
    painted.fill(Qt::white);
    platform::gdi::CDC dc;
    dc.CreateForImage(painted);
    set->GetIChart(0)->Paint(dc, platform::gdi::RECT{0, 0, 800, 530});
    EXPECT_TRUE(ShotOf(QRect(0, 0, 800, 530)) == painted);
    // Below it the table as it paints itself, and the window's own colour
    // in the last five rows.
    EXPECT_TRUE(ShotOf(table->geometry()) == Grabbed(*table));
    const QRgb back = Painted(COrvScheme::GetPalRGBColor(COrvScheme::CLR_CHART_BACK));
    for (int y = 595; y < 600; ++y)
        for (int x = 0; x < 800; ++x) ASSERT_TRUE(SameColour(shot.pixel(x, y), back)) << x << ", " << y;
}

// Wednesday 25 December 2024, 14:00, after lunch: 230 mg/dL, the only
// reading of that value in the seven days.
TEST_F(TrendReportOnScreen, AFixtureReadingsMarkerStandsWhereTheChartPutsItsValue)
{
    constexpr DATE kWednesday = beacon::testing::FixturePatient::kFirstDay + 359;
    constexpr double kValue = 230;
    const auto& week = beacon::testing::FixtureWeek();
    ASSERT_EQ(week[16 + 3].day, 2);
    ASSERT_EQ(week[16 + 3].record.bGValue, kValue);
    const DATE when = kWednesday + week[16 + 3].minute / 1440.0;

    _E_DATE_RANGE range{};
    DATE start = 0, end = 0;
    ASSERT_EQ(As<IOrvReportSettings>(*report_)->GetDateRange(&range, &start, &end), S_OK);
    const CChartTimeRange axis(1033, range, COleDateTime(start), COleDateTime(end));
    const double x = axis.Normalize(COleDateTime(when));

    CChartSet* set = Set();
    ASSERT_NE(set, nullptr);
    CWndChart* chart = set->GetChart(0);
    // The series that holds the reading gives the marker's colour.
    std::optional<QRgb> marker;
    for (CSeries* series : chart->GetSeries())
        for (const CSeries::S_SERIES_DATA_POINT& point : series->GetPoints())
            if (point.y == kValue && std::abs(point.x - x) < 1e-6)
                marker = Painted(set->GetIChart(0)->StyleOf(series->GetChartSeriesIndex()).color);
    ASSERT_TRUE(marker.has_value()) << "no point at " << x;

    auto* plot = chart->findChild<platform::chart::ChartWidget*>();
    ASSERT_NE(plot, nullptr);
    const platform::gdi::CPoint at = set->ValueToPixel({x, kValue}, 0);
    const QPoint shown = plot->mapTo(&Report(), QPoint(at.x, at.y));
    ASSERT_TRUE(QRect(0, 0, 800, 530).contains(shown));
    EXPECT_TRUE(SameColour(shot.pixel(shown), *marker)) << shown.x() << ", " << shown.y();
}

// Text is drawn smoothed: a pixel of the text is one nearer the text colour
// than the back colour. The two gap columns hold no text but their lines.
TEST_F(TrendReportOnScreen, EveryStatisticsCellShowsItsTextInsideItsRectangle)
{
    platform::ui::ControlSite* table = Table();
    const CoStatsStandard* stats = Control<CoStatsStandard, VELSTATISTICSLib::IStatsStandard>(table);
    ASSERT_NE(stats, nullptr);
    const QRgb fore = Painted(COrvScheme::GetPalRGBColor(COrvScheme::CLR_CHART_FORE));
    const QRgb back = Painted(COrvScheme::GetPalRGBColor(COrvScheme::CLR_CHART_BACK));
    const auto distance = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    ASSERT_GT(distance(fore, back), 0);
    const CStandardStatsTable& cells = stats->StandardTable();
    for (int column = 0; column < cells.Columns(); ++column) {
        bool columnHasText = false;
        for (int row = 0; row < cells.Rows(); ++row) columnHasText = columnHasText || !cells.Cell(row, column).text.empty();
        for (int row = 0; row < cells.Rows(); ++row) {
            const S_STATS_CELL& cell = cells.Cell(row, column);
            SCOPED_TRACE("cell " + std::to_string(row) + ", " + std::to_string(column) + " \"" + cell.text + "\"");
            const QRect place = QRect(cell.rect.left, cell.rect.top, cell.rect.right - cell.rect.left,
                                      cell.rect.bottom - cell.rect.top)
                                    .translated(table->geometry().topLeft());
            ASSERT_TRUE(shot.rect().contains(place));
            bool inked = false, text = false;
            for (int y = place.top(); y <= place.bottom(); ++y)
                for (int x = place.left(); x <= place.right(); ++x) {
                    const QRgb pixel = shot.pixel(x, y);
                    inked = inked || !SameColour(pixel, back);
                    text = text || distance(pixel, fore) < distance(pixel, back);
                }
            if (!cell.text.empty()) {
                EXPECT_TRUE(text);
            } else if (columnHasText) {
                EXPECT_FALSE(inked);
            }
        }
    }
}

// The trend over every range it offers: each reading of the readings series
// is outlined in the series' border colour where it is drawn (within two
// pixels of its value's pixel), whether it lies on the white plot or over
// the target band, with markers (short ranges) or as a line (from 30 days).
struct TrendRange {
    const char* name;
    _E_DATE_RANGE range;
    int days; // of a chosen range ending today; 0 for the others
};

class TrendReportRanges : public GraphFixture, public testing::WithParamInterface<TrendRange> {};

TEST_P(TrendReportRanges, EveryReadingIsOutlinedWhereItIsDrawn)
{
    const TrendRange& c = GetParam();
    const DATE end = std::floor(kToday);
    platform::ui::ControlSite& report =
        c.days ? Shown(CLSID_CoTrendReport, c.range, 800, end - (c.days - 1), end) : Shown(CLSID_CoTrendReport, c.range);
    ASSERT_NE(report.ControlWidget(), nullptr);
    const QImage shot = Grabbed(*report.ControlWidget());
    CChartSet* set = ChartSet(report);
    ASSERT_NE(set, nullptr);
    CWndChart* chart = set->GetChart(0);
    auto* plot = chart->findChild<platform::chart::ChartWidget*>();
    ASSERT_NE(plot, nullptr);
    int readings = 0;
    for (CSeries* series : chart->GetSeries()) {
        if (series->GetSeriesType() != LO_BG_MEAS_PLOT && series->GetSeriesType() != LO_BG_MEAS_PLOT_LINE) continue;
        const platform::chart::SeriesStyle style = set->GetIChart(0)->StyleOf(series->GetChartSeriesIndex());
        ASSERT_TRUE(style.border);
        const QRgb border = Painted(style.borderColor);
        for (const CSeries::S_SERIES_DATA_POINT& point : series->GetPoints()) {
            const platform::gdi::CPoint at = set->ValueToPixel({point.x, point.y}, 0);
            const QPoint shown = plot->mapTo(report.ControlWidget(), QPoint(at.x, at.y));
            bool outlined = false;
            for (int dy = -2; dy <= 2 && !outlined; ++dy)
                for (int dx = -2; dx <= 2 && !outlined; ++dx) {
                    const QPoint near = shown + QPoint(dx, dy);
                    outlined = shot.rect().contains(near) && SameColour(shot.pixel(near), border);
                }
            EXPECT_TRUE(outlined) << "reading " << point.y << " at " << shown.x() << ", " << shown.y();
            ++readings;
        }
    }
    EXPECT_GT(readings, 0);
}

INSTANTIATE_TEST_SUITE_P(Ranges, TrendReportRanges,
                         testing::Values(TrendRange{"Past7Days", DATERANGE_PAST_7_DAYS, 0},
                                         TrendRange{"Past14Days", DATERANGE_PAST_14_DAYS, 0},
                                         TrendRange{"Past30Days", DATERANGE_PAST_30_DAYS, 0},
                                         TrendRange{"Chosen60Days", DATERANGE_RANGE, 60},
                                         TrendRange{"Chosen90Days", DATERANGE_RANGE, 90}),
                         [](const testing::TestParamInfo<TrendRange>& info) { return std::string(info.param.name); });

} // namespace
