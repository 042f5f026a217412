// The chart widget: grabbed offscreen it shows exactly what Chart::Paint puts
// into an image of its size; tooltips ask for the hit test of their point;
// mouse moves are reported in widget pixels.
#include "platform/chart/ChartWidget.h"
#include "testing/WidgetApplication.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace platform::chart;
using platform::gdi::RGB;

namespace {

// The fixture builds a fresh widget for each test, holding a line chart of one series with three
// points on axes with set limits, and sizes it to 320 by 200. The tests then take the chart itself
// as the yardstick: its Paint gives the expected image and its ValueToPixel the point to ask
// about, while the widget is reached from outside through grab, TipAt and a sent mouse event.
// Callbacks store what they receive in an optional, so a call that never came shows as an empty
// value.
class ChartWidgetTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Qt requires an application object before any widget is constructed, so this comes first
        // and the widget is made here rather than as a plain member.
        beacon_testing::EnsureWidgetApplication();
        owner = std::make_unique<ChartWidget>();
        Chart& chart = widget().GetChart();
        chart.SetTitle("Readings");
        chart.SetGallery(Gallery::Lines);
        ChartAxis& x = chart.Axis(AxisIndex::X);
        x.SetMax(8.0);
        x.SetStep(1.0);
        x.SetCenteredLabels(true);
        for (int slot = 1; slot <= 8; ++slot) x.SetLabel(slot, "B" + std::to_string(slot));
        ChartAxis& y = chart.Axis(AxisIndex::Y);
        y.SetMax(600.0);
        y.SetStep(100.0);
        y.SetGrid(true);
        // Both blocks stay open together so that the loop below can write each point's value and
        // its x in one pass.
        chart.OpenData(DataKind::Values, 1, 3);
        chart.OpenData(DataKind::XValues, 1, 3);
        const double values[] = {120.0, 340.0, 250.0};
        for (int p = 0; p < 3; ++p) {
            chart.SetValue(0, p, values[p]);
            // The points stand at x 1.5, 3.5 and 5.5; the tip test relies on the second one being
            // at 3.5 with value 340.
            chart.SetXValue(0, p, 1.5 + 2 * p);
        }
        chart.CloseData(DataKind::XValues);
        chart.CloseData(DataKind::Values);
        chart.OpenData(DataKind::Colors, 1, 0);
        chart.SetSeriesColor(0, RGB(0, 0, 128));
        chart.SetMarkerShape(0, MarkerShape::Plain);
        chart.SetSeriesBorder(0, true);
        chart.CloseData(DataKind::Colors);
        widget().resize(320, 200);
    }
    ChartWidget& widget() { return *owner; }

    std::unique_ptr<ChartWidget> owner;
};

TEST_F(ChartWidgetTest, GrabShowsWhatPaintPutsIntoAnImage)
{
    const QImage shown = widget().grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage expected(widget().size(), QImage::Format_RGB32);
    // Paint has to cover the whole image: magenta left showing would count as a difference from
    // the grabbed widget.
    expected.fill(Qt::magenta);
    platform::gdi::CDC dc;
    dc.CreateForImage(expected);
    widget().GetChart().Paint(dc, RECT{0, 0, expected.width(), expected.height()});
    // The loops take their bounds from one image and index both, so unequal sizes must stop the
    // test here.
    ASSERT_EQ(shown.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != expected.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
}

TEST_F(ChartWidgetTest, TipRequestGetsTheHitOfItsPoint)
{
    widget().grab(); // lays the chart out
    std::optional<ChartHit> asked;
    widget().SetTipRequest([&](const ChartHit& hit) {
        asked = hit;
        return hit.code == kHitPoint ? std::string("point tip") : std::string();
    });
    Chart& chart = widget().GetChart();
    const POINT second = chart.ValueToPixel(3.5, 340.0);
    EXPECT_EQ(widget().TipAt(QPoint(second.x, second.y)), "point tip");
    EXPECT_EQ(asked, (ChartHit{kHitPoint, 0, 1}));
    EXPECT_EQ(widget().TipAt(QPoint(2, 2)), "");
    // The earlier hit was still stored in `asked`, so finding a default hit proves that the
    // callback was asked again for the corner.
    EXPECT_EQ(asked, ChartHit{});
}

TEST_F(ChartWidgetTest, MouseMovesAreReportedInWidgetPixels)
{
    std::optional<std::pair<int, int>> moved;
    widget().SetMouseMove([&](int x, int y) { moved = std::make_pair(x, y); });
    QMouseEvent move(QEvent::MouseMove, QPointF(37, 81), QPointF(37, 81), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so the event may live on the stack and `moved` can be
    // checked at once.
    QCoreApplication::sendEvent(&widget(), &move);
    EXPECT_EQ(moved, std::make_pair(37, 81));
}

} // namespace
