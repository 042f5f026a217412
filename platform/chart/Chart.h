#pragma once
// One chart: its look, axes, series values and styles, constant lines,
// stripes and annotations, painted through a device context into any
// rectangle (a window, an image, a printed page).
//
// Data reaches the chart in blocks: an open call names a kind and its counts,
// the writes of that kind follow, a close call ends the block. Series values
// (kinds 1, 5, 6) are counted in series x points; series attributes and pie
// slice colours (kind 3) by the first count; constant lines (2) and stripes
// (4) by theirs. A write outside its block or its counts is a caller's fault:
// it throws ChartError and changes nothing.
//
// The geometry calls (ValueToPixel, PixelToValue, HitTest) answer for the
// layout of the last Paint.
#include "platform/chart/Annotation.h"
#include "platform/chart/ChartAxis.h"
#include "platform/chart/ChartFont.h"
#include "platform/chart/ChartHitTest.h"
#include "platform/chart/ChartScale.h"
#include "platform/chart/ConstantLine.h"
#include "platform/chart/SeriesData.h"
#include "platform/chart/SeriesStyle.h"
#include "platform/chart/Stripe.h"
#include "platform/gdi/CDC.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::chart {

class Chart {
public:
    Chart();

    void SetTitle(std::string title);
    const std::string& Title() const { return m_title; }
    void SetBorder(bool on);
    bool Border() const { return m_border; }
    void SetTextFont(ChartFont font);
    const ChartFont& TextFont() const { return m_font; }
    // The gallery of every series that was given none of its own.
    void SetGallery(Gallery gallery);
    Gallery GetGallery() const { return m_gallery; }

    ChartAxis& Axis(AxisIndex index);
    const ChartAxis& Axis(AxisIndex index) const;

    // Data blocks.
    void OpenData(DataKind kind, int count, int secondCount);
    void CloseData(DataKind kind);
    bool IsOpen(DataKind kind) const;
    void SetValue(int series, int point, double y);
    void SetXValue(int series, int point, double x);
    void SetInitialValue(int series, int point, double initial);
    const SeriesData& Data() const { return m_data; }

    // Series attributes, inside a colour block.
    void SetSeriesColor(int series, COLORREF color);
    void SetMarkerShape(int series, MarkerShape shape);
    void SetMarkerSize(int series, int screenPixels);
    void SetLineWidth(int series, int screenPixels);
    void SetBorderColor(int series, COLORREF color);
    // A pie slice's colour, inside a colour block counted in points.
    void SetPointColor(int point, COLORREF color);
    // Any time: whether the series' markers, bars or slices have a border,
    // and the series' own gallery.
    void SetSeriesBorder(int series, bool on);
    void SetSeriesGallery(int series, Gallery gallery);
    // The style the series paints with (its own gallery, else the chart's).
    SeriesStyle StyleOf(int series) const;
    std::optional<COLORREF> PointColor(int point) const;

    // Inside a constant-line or stripe block.
    void SetConstantLine(int index, const ConstantLine& line);
    void SetStripe(int index, const Stripe& stripe);
    std::vector<ConstantLine> ConstantLines() const;
    std::vector<Stripe> Stripes() const;

    // Returns the annotation's index.
    int AddAnnotation(Annotation annotation);
    int AnnotationCount() const { return static_cast<int>(m_annotations.size()); }
    Annotation& AnnotationAt(int index);

    // Removes everything a render writes again: values, series attributes,
    // slice colours, constant lines, stripes, axis labels and annotations;
    // closes every open block. Title, font, gallery and axis settings stay.
    void Clear();

    // Paints the whole chart into `rect`. Sizes given in screen pixels grow
    // with the device's resolution (LOGPIXELSX / 96).
    void Paint(platform::gdi::CDC& dc, const platform::gdi::RECT& rect);

    // The plot of the last Paint (empty for a pie or before the first Paint).
    const platform::gdi::CRect& PlotRect() const { return m_layout.scale.Plot(); }
    POINT ValueToPixel(double x, double y);
    ValuePoint PixelToValue(POINT pixel) const;
    ChartHit HitTest(POINT where) const;

    // Test seam: the n-th chart call from now (1 the next) throws ChartError,
    // as a failing chart component would; 0 turns it off.
    void FailCall(int n) { m_failCountdown = n; }

private:
    struct Layout {
        bool pie = false;
        int pieSeries = -1;
        platform::gdi::CRect pieArea;
        platform::gdi::CRect xLabelBand;
        int dpi = 96;
        double barStep = 1.0;
        ChartScale scale{platform::gdi::CRect(), AxisRange{}, AxisRange{}};
        std::vector<SeriesStyle> styles;
    };

    void Call();
    void CheckAttributeIndex(int index, const char* what) const;
    SeriesStyle& StyleSlot(int series);
    int PieSeries() const;
    ChartAxis FittedAxis(const ChartAxis& axis) const;
    void PaintPlot(platform::gdi::CDC& dc, const platform::gdi::CRect& area);
    void PaintPieChart(platform::gdi::CDC& dc, const platform::gdi::CRect& area, int series);
    void PaintAnnotations(platform::gdi::CDC& dc, const platform::gdi::CRect& area);

    std::string m_title;
    bool m_border = false;
    ChartFont m_font;
    Gallery m_gallery = Gallery::Lines;
    ChartAxis m_x{AxisIndex::X};
    ChartAxis m_y{AxisIndex::Y};
    SeriesData m_data;
    std::vector<SeriesStyle> m_styles;
    std::vector<bool> m_ownGallery;
    std::vector<std::optional<COLORREF>> m_pointColors;
    std::vector<std::optional<ConstantLine>> m_lines;
    std::vector<std::optional<Stripe>> m_stripes;
    std::vector<Annotation> m_annotations;
    bool m_colorsOpen = false;
    int m_colorsCount = 0;
    bool m_linesOpen = false;
    bool m_stripesOpen = false;
    int m_failCountdown = 0;
    Layout m_layout;
};

} // namespace platform::chart
