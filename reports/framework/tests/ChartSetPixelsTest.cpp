// Rendered chart sets as pixels: a set grabbed offscreen shows exactly what
// its charts paint into an image at their places, and the elements stand
// where ValueToPixel puts them: a reading's marker, a range bar's ends, the
// hypo line and the target band of a trend set, and each pie of a
// target-range set inside its own rectangle.
#include "ChartSetFixture.h"

#include "VelReport/CChartSetTargetRange.h"
#include "VelReport/CChartSetTrend.h"
#include "platform/gdi/CDC.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using namespace reporttest;
using namespace VELGRIDREPORTSLib;
using VELMETAPATIENTLib::_S_TARGET_INFO;
using VELMETAPATIENTLib::_S_WORKDAYS;


namespace {

constexpr _S_TARGET_INFO kTarget{PARAM_BG, 180, 70, 60};

// Colours as painted: palette-relative ones show their plain RGB.
COLORREF Plain(COLORREF colour) { return colour & 0xFFFFFF; }

COLORREF At(const QImage& image, platform::gdi::POINT p)
{
    const QRgb c = image.pixel(p.x, p.y);
    return platform::gdi::RGB(qRed(c), qGreen(c), qBlue(c));
}

// What the set's charts paint into a white image of the set's size, each
// into the rectangle its window has.
QImage PaintedCharts(CChartSet& set)
{
    QImage image(set.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::gdi::CDC dc;
    dc.CreateForImage(image);
    for (int n = 0; n < set.GetNumCharts(); ++n) {
        const QRect place = set.GetChart(n)->geometry();
        set.GetIChart(n)->Paint(dc, platform::gdi::RECT{place.left(), place.top(), place.right() + 1, place.bottom() + 1});
    }
    return image;
}

QImage Grabbed(CChartSet& set) { return set.grab().toImage().convertToFormat(QImage::Format_RGB32); }

class ChartSetPixels : public ChartSetFixture {
protected:
    // The grab and the painted image agree pixel for pixel.
    void ExpectGrabEqualsPaint(CChartSet& set)
    {
        const QImage grabbed = Grabbed(set);
        const QImage painted = PaintedCharts(set);
        ASSERT_EQ(grabbed.size(), painted.size());
        int differing = 0;
        for (int y = 0; y < grabbed.height(); ++y)
            for (int x = 0; x < grabbed.width(); ++x)
                if (grabbed.pixel(x, y) != painted.pixel(x, y)) ++differing;
        EXPECT_EQ(differing, 0);
    }
    // Point `n` of the first series of `legend` in chart 0.
    const CSeries::S_SERIES_DATA_POINT& PointOf(CChartSet& set, _E_LEGEND_OBJECT legend, std::size_t n = 0)
    {
        for (CSeries* series : set.GetChart(0)->GetSeries())
            if (series->GetSeriesType() == legend && series->GetPoints().size() > n) return series->GetPoints()[n];
        ADD_FAILURE() << "no point " << n << " of legend " << legend;
        static const CSeries::S_SERIES_DATA_POINT none;
        return none;
    }
    COLORREF ColourOf(CChartSet& set, _E_LEGEND_OBJECT legend)
    {
        for (CSeries* series : set.GetChart(0)->GetSeries())
            if (series->GetSeriesType() == legend)
                return Plain(set.GetIChart(0)->StyleOf(series->GetChartSeriesIndex()).color);
        ADD_FAILURE() << "no series of legend " << legend;
        return 0;
    }
};

TEST_F(ChartSetPixels, TrendSetShowsItsMarkerHypoLineAndBandWhereValueToPixelPutsThem)
{
    CChartSetTrend set(&data.raw, nullptr, 70, 180, 60, data.range, SDT_INDIVIDUAL);
    Show(set, 640, 400);
    ExpectGrabEqualsPaint(set);
    const QImage shown = Grabbed(set);
    // Monday 12:00 at 250.
    const CSeries::S_SERIES_DATA_POINT& reading = PointOf(set, LO_BG_MEAS_PLOT, 1);
    ASSERT_EQ(reading.y, 250);
    EXPECT_EQ(At(shown, set.ValueToPixel({reading.x, reading.y}, 0)), ColourOf(set, LO_BG_MEAS_PLOT));
    // Sunday afternoon holds no reading: the hypo line at 60, the band from
    // 70 to 180.
    const double sunday = 6.6;
    const platform::chart::Chart& chart = *set.GetIChart(0);
    ASSERT_EQ(chart.ConstantLines().size(), 1u);
    EXPECT_EQ(At(shown, set.ValueToPixel({sunday, 60}, 0)), Plain(chart.ConstantLines()[0].color));
    ASSERT_EQ(chart.Stripes().size(), 1u);
    const COLORREF band = Plain(chart.Stripes()[0].color);
    EXPECT_EQ(At(shown, set.ValueToPixel({sunday, 125}, 0)), band);
    EXPECT_EQ(At(shown, set.ValueToPixel({sunday, 179}, 0)), band);
    EXPECT_EQ(At(shown, set.ValueToPixel({sunday, 71}, 0)), band);
    EXPECT_NE(At(shown, set.ValueToPixel({sunday, 200}, 0)), band);
    EXPECT_NE(At(shown, set.ValueToPixel({sunday, 40}, 0)), band);
}

TEST_F(ChartSetPixels, RangeTrendSetShowsABarBetweenItsEnds)
{
    // Monday from 120 to 250.
    CChartSetTrend set(&data.raw, nullptr, 70, 180, 60, data.range, SDT_RANGE);
    Show(set, 640, 400);
    ExpectGrabEqualsPaint(set);
    const QImage shown = Grabbed(set);
    const CSeries::S_SERIES_DATA_POINT& bar = PointOf(set, LO_RANGE_BAR);
    ASSERT_EQ(bar.y, 250);
    ASSERT_EQ(bar.low, 120);
    const COLORREF colour = ColourOf(set, LO_RANGE_BAR);
    // A quarter of the day in, away from the average's marker at noon.
    const double x = bar.x + 0.25;
    const platform::gdi::POINT top = set.ValueToPixel({x, bar.y}, 0);
    const platform::gdi::POINT bottom = set.ValueToPixel({x, bar.low}, 0);
    EXPECT_EQ(At(shown, {top.x, top.y + 2}), colour);
    EXPECT_EQ(At(shown, {bottom.x, bottom.y - 2}), colour);
    EXPECT_NE(At(shown, {top.x, top.y - 3}), colour);
    EXPECT_NE(At(shown, {bottom.x, bottom.y + 3}), colour);
}

TEST_F(ChartSetPixels, TargetRangeSetShowsEachPieInItsRectangle)
{
    // Before meals only above the target, after meals only within it.
    data.Use({Reading(4, 8, 250, TMBLK_BEFORE_BFAST), Reading(4, 12, 300, TMBLK_BEFORE_LUNCH),
              Reading(4, 10, 120, TMBLK_AFTER_BFAST)});
    CChartSetTargetRange set(&data.raw, CT_BEFOREMEALS_V_AFTERMEALS, _S_WORKDAYS{}, kTarget);
    Show(set, 600, 400);
    ExpectGrabEqualsPaint(set);
    const QImage shown = Grabbed(set);
    const platform::chart::Chart& all = *set.GetIChart(0);
    ASSERT_TRUE(all.PointColor(0).has_value() && all.PointColor(1).has_value());
    const COLORREF above = Plain(*all.PointColor(0));
    const COLORREF within = Plain(*all.PointColor(1));
    ASSERT_NE(above, within);
    auto countIn = [&](const QRect& area, COLORREF colour) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (At(shown, {x, y}) == colour) ++count;
        return count;
    };
    const QRect places[3] = {{0, 0, 600, 304}, {0, 304, 300, 96}, {300, 304, 300, 96}};
    const bool shows[3][2] = {{true, true}, {true, false}, {false, true}};
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(set.GetChart(n)->geometry(), places[n]);
        EXPECT_EQ(countIn(places[n], above) > 0, shows[n][0]);
        EXPECT_EQ(countIn(places[n], within) > 0, shows[n][1]);
    }
}

} // namespace
