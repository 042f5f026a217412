/*
 * Holds what a chart is told (values, styles, axes, lines, stripes and annotations) and paints it
 * on a device context. Values, colours, constant lines and stripes go into data blocks that are
 * opened, written and closed. Paint fits the axes, lays out a plot or a pie and keeps the
 * resulting geometry in m_layout. ValueToPixel, PixelToValue and HitTest read that geometry, so
 * they answer for the latest painting and need one to have taken place.
 */
#include "platform/chart/Chart.h"

#include "platform/chart/AxisLabelPainter.h"
#include "platform/chart/AxisTickPainter.h"
#include "platform/chart/ChartError.h"
#include "platform/chart/ChartLayout.h"
#include "platform/chart/PieLabelPainter.h"
#include "platform/chart/PiePainter.h"
#include "platform/chart/PlotBackdrop.h"
#include "platform/chart/SeriesGeometry.h"
#include "platform/chart/SeriesPainter.h"
#include "platform/gdi/GdiConstants.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace platform::chart {

using platform::gdi::CDC;
using platform::gdi::CRect;

namespace {

constexpr COLORREF kBlack = platform::gdi::RGB(0, 0, 0);
constexpr COLORREF kWhite = platform::gdi::RGB(255, 255, 255);

// The lines of a title, split at each "\n" with a "\r" before it dropped.
std::vector<std::string> TitleLines(const std::string& title)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = title.find('\n', start);
        std::string line = title.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        // A title ending in a break gets an empty last line: "A\n" gives "A" and "". An empty
        // title would give one empty line, which is why Paint tests for it first.
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

// Restores a device context however the painting ends.
struct SavedDC {
    explicit SavedDC(CDC& dc) : dc(dc), level(dc.SaveDC()) {}
    ~SavedDC() { dc.RestoreDC(level); }
    CDC& dc;
    int level;
};

// A slot may be written only while its block is open and below the count given on opening, which
// is the vector's size.
template <typename T>
void CheckSlot(const std::vector<std::optional<T>>& cells, bool open, int index, const char* what)
{
    if (!open) throw ChartError(std::string(what) + " written outside its data block");
    if (index < 0 || static_cast<std::size_t>(index) >= cells.size())
        throw ChartError(std::string(what) + " " + std::to_string(index) + " outside the block's count");
}

// Slots never written are dropped, so positions in the result need not match the block's indices:
// slots 0 and 2 of three come back as 0 and 1.
template <typename T>
std::vector<T> SetSlots(const std::vector<std::optional<T>>& cells)
{
    std::vector<T> out;
    for (const auto& slot : cells)
        if (slot) out.push_back(*slot);
    return out;
}

// Zero is allowed. Refusing negative counts matters because the callers cast to size_t, where -1
// would become a huge size.
void CheckBlockCount(int count, int limit, const char* what)
{
    if (count < 0 || count > limit) throw ChartError(std::string("bad count for ") + what + ": " + std::to_string(count));
}

} // namespace

Chart::Chart() = default;

// A countdown of 3 lets two calls through and fails the third, after which it rests at 0 and no
// longer fails. The members below call this before changing anything, so a call failed here leaves
// the chart as it was.
void Chart::Call()
{
    if (m_failCountdown > 0 && --m_failCountdown == 0) throw ChartError("the chart call failed");
}

void Chart::SetTitle(std::string title)
{
    Call();
    m_title = std::move(title);
}

void Chart::SetBorder(bool on)
{
    Call();
    m_border = on;
}

void Chart::SetTextFont(ChartFont font)
{
    Call();
    m_font = std::move(font);
}

void Chart::SetDecimalSeparator(std::string separator)
{
    Call();
    m_decimalSeparator = std::move(separator);
}

void Chart::SetGallery(Gallery gallery)
{
    Call();
    m_gallery = gallery;
}

// Fetching an axis for writing counts as a call and may throw; the const overload does not.
ChartAxis& Chart::Axis(AxisIndex index)
{
    Call();
    return index == AxisIndex::X ? m_x : m_y;
}

const ChartAxis& Chart::Axis(AxisIndex index) const { return index == AxisIndex::X ? m_x : m_y; }

// Value blocks are passed on to m_data, while colour, line and stripe blocks are tracked here by a
// flag each. Blocks of different kinds may therefore be open together, but the same kind tracked
// here may not be opened twice.
void Chart::OpenData(DataKind kind, int count, int secondCount)
{
    Call();
    switch (kind) {
    case DataKind::Values:
    case DataKind::XValues:
    case DataKind::InitialValues: m_data.OpenData(kind, count, secondCount); return;
    case DataKind::Colors:
        if (m_colorsOpen) throw ChartError("colour block opened twice");
        CheckBlockCount(count, SeriesData::kMaxPoints, "colours");
        m_colorsOpen = true;
        // Only the limit for indices is replaced; colours and styles from earlier blocks stay
        // until overwritten or cleared.
        m_colorsCount = count;
        return;
    case DataKind::ConstantLines:
        if (m_linesOpen) throw ChartError("constant-line block opened twice");
        CheckBlockCount(count, ChartAxis::kMaxTicks, "constant lines");
        // Reopening keeps the lines already in the slots that remain: going from 5 to 3 drops the
        // last two, and a count of 0 drops them all.
        m_lines.resize(static_cast<std::size_t>(count));
        m_linesOpen = true;
        return;
    case DataKind::Stripes:
        if (m_stripesOpen) throw ChartError("stripe block opened twice");
        CheckBlockCount(count, ChartAxis::kMaxTicks, "stripes");
        // Keeps the stripes in the remaining slots, as for the lines above.
        m_stripes.resize(static_cast<std::size_t>(count));
        m_stripesOpen = true;
        return;
    }
    throw ChartError("unknown chart data kind " + std::to_string(static_cast<int>(kind)));
}

void Chart::CloseData(DataKind kind)
{
    Call();
    bool* open = nullptr;
    switch (kind) {
    case DataKind::Colors: open = &m_colorsOpen; break;
    case DataKind::ConstantLines: open = &m_linesOpen; break;
    case DataKind::Stripes: open = &m_stripesOpen; break;
    default: m_data.CloseData(kind); return;
    }
    // Closing clears just the flag; what was written stays and is painted.
    if (!*open) throw ChartError("closing a chart data block that is not open");
    *open = false;
}

bool Chart::IsOpen(DataKind kind) const
{
    switch (kind) {
    case DataKind::Colors: return m_colorsOpen;
    case DataKind::ConstantLines: return m_linesOpen;
    case DataKind::Stripes: return m_stripesOpen;
    default: return m_data.IsOpen(kind);
    }
}

void Chart::SetValue(int series, int point, double y)
{
    Call();
    m_data.SetValue(series, point, y);
}

void Chart::SetXValue(int series, int point, double x)
{
    Call();
    m_data.SetXValue(series, point, x);
}

void Chart::SetInitialValue(int series, int point, double initial)
{
    Call();
    m_data.SetInitialValue(series, point, initial);
}

// Series attributes and point colours share the one colour block, so its count bounds both series
// and point numbers.
void Chart::CheckAttributeIndex(int index, const char* what) const
{
    if (!m_colorsOpen) throw ChartError(std::string(what) + " written outside a colour block");
    if (index < 0 || index >= m_colorsCount)
        throw ChartError(std::string(what) + " " + std::to_string(index) + " outside the colour block's count");
}

// Grows both vectors together, so an index valid in m_styles is also valid in m_ownGallery. The
// series must already be checked as non-negative. The reference holds only until a later call
// grows m_styles or Clear empties it.
SeriesStyle& Chart::StyleSlot(int series)
{
    if (static_cast<std::size_t>(series) >= m_styles.size()) {
        m_styles.resize(static_cast<std::size_t>(series) + 1);
        m_ownGallery.resize(static_cast<std::size_t>(series) + 1, false);
    }
    return m_styles[static_cast<std::size_t>(series)];
}

void Chart::SetSeriesColor(int series, COLORREF color)
{
    Call();
    CheckAttributeIndex(series, "series colour");
    StyleSlot(series).color = color;
}

void Chart::SetMarkerShape(int series, MarkerShape shape)
{
    Call();
    CheckAttributeIndex(series, "marker shape");
    StyleSlot(series).marker = shape;
}

void Chart::SetMarkerSize(int series, int screenPixels)
{
    Call();
    CheckAttributeIndex(series, "marker size");
    if (screenPixels < 0 || screenPixels > 1000) throw ChartError("bad marker size " + std::to_string(screenPixels));
    StyleSlot(series).markerSize = screenPixels;
}

void Chart::SetLineWidth(int series, int screenPixels)
{
    Call();
    CheckAttributeIndex(series, "line width");
    if (screenPixels < 0 || screenPixels > 1000) throw ChartError("bad line width " + std::to_string(screenPixels));
    StyleSlot(series).lineWidth = screenPixels;
}

void Chart::SetSeriesBorder(int series, bool on)
{
    Call();
    // Unlike the colour setters this needs no open block, so the series is checked against the
    // fixed limit instead of the block's count.
    if (series < 0 || series >= SeriesData::kMaxSeries) throw ChartError("no chart series " + std::to_string(series));
    StyleSlot(series).border = on;
}

void Chart::SetBorderColor(int series, COLORREF color)
{
    Call();
    CheckAttributeIndex(series, "border colour");
    StyleSlot(series).borderColor = color;
}

void Chart::SetPointColor(int point, COLORREF color)
{
    Call();
    CheckAttributeIndex(point, "point colour");
    // Points skipped over while growing stay empty, which PointColor reports as having no colour
    // of their own.
    if (static_cast<std::size_t>(point) >= m_pointColors.size()) m_pointColors.resize(static_cast<std::size_t>(point) + 1);
    m_pointColors[static_cast<std::size_t>(point)] = color;
}

void Chart::SetSeriesGallery(int series, Gallery gallery)
{
    Call();
    if (series < 0 || series >= SeriesData::kMaxSeries) throw ChartError("no chart series " + std::to_string(series));
    StyleSlot(series).gallery = gallery;
    // Marks the gallery as the series' own, so a later SetGallery no longer affects it. StyleSlot
    // must run first, since it sizes this vector.
    m_ownGallery[static_cast<std::size_t>(series)] = true;
}

// A slot may exist just because a colour was set, or because a higher series grew the vector, so
// its gallery counts only when marked as own. After SetGallery(Bars) and a colour for series 2,
// series 0 to 2 all come back as bars.
SeriesStyle Chart::StyleOf(int series) const
{
    SeriesStyle style;
    bool own = false;
    if (series >= 0 && static_cast<std::size_t>(series) < m_styles.size()) {
        style = m_styles[static_cast<std::size_t>(series)];
        own = m_ownGallery[static_cast<std::size_t>(series)];
    }
    if (!own) style.gallery = m_gallery;
    return style;
}

// Empty both for a point beyond the vector and for one inside it that was never coloured; callers
// need not tell them apart.
std::optional<COLORREF> Chart::PointColor(int point) const
{
    if (point < 0 || static_cast<std::size_t>(point) >= m_pointColors.size()) return std::nullopt;
    return m_pointColors[static_cast<std::size_t>(point)];
}

void Chart::SetConstantLine(int index, const ConstantLine& line)
{
    Call();
    CheckSlot(m_lines, m_linesOpen, index, "constant line");
    m_lines[static_cast<std::size_t>(index)] = line;
}

void Chart::SetStripe(int index, const Stripe& stripe)
{
    Call();
    CheckSlot(m_stripes, m_stripesOpen, index, "stripe");
    m_stripes[static_cast<std::size_t>(index)] = stripe;
}

std::vector<ConstantLine> Chart::ConstantLines() const { return SetSlots(m_lines); }
std::vector<Stripe> Chart::Stripes() const { return SetSlots(m_stripes); }

// The returned index stays valid until Clear, because annotations are only ever appended.
int Chart::AddAnnotation(Annotation annotation)
{
    Call();
    m_annotations.push_back(std::move(annotation));
    return static_cast<int>(m_annotations.size()) - 1;
}

// The reference may dangle after the next AddAnnotation, which can move the vector; keep the index
// instead.
Annotation& Chart::AnnotationAt(int index)
{
    Call();
    if (index < 0 || index >= AnnotationCount()) throw ChartError("no annotation " + std::to_string(index));
    return m_annotations[static_cast<std::size_t>(index)];
}

// Title, border, font, decimal separator and gallery survive, and so does m_layout until the next
// Paint. The blocks tracked here are closed, so writing to them needs a new OpenData.
void Chart::Clear()
{
    Call();
    m_data.Clear();
    m_styles.clear();
    m_ownGallery.clear();
    m_pointColors.clear();
    m_lines.clear();
    m_stripes.clear();
    m_annotations.clear();
    m_x.ClearLabels();
    m_y.ClearLabels();
    m_colorsOpen = m_linesOpen = m_stripesOpen = false;
    m_colorsCount = 0;
}

// One pie series turns the whole chart into a pie: the first one found is painted and the other
// series are not. Gives -1 if there is none.
int Chart::PieSeries() const
{
    for (int s = 0; s < m_data.SeriesCount(); ++s)
        if (StyleOf(s).gallery == Gallery::Pie) return s;
    return -1;
}

// An auto-scaled axis spans its data widened to whole steps; without data it
// keeps the range it was given.
ChartAxis Chart::FittedAxis(const ChartAxis& axis) const
{
    if (!axis.AutoScale()) return axis;
    // Starting with low above high marks that no value was taken; the first finite value sets
    // both.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    const auto take = [&](std::optional<double> v) {
        if (!v || !std::isfinite(*v)) return;
        low = std::min(low, *v);
        high = std::max(high, *v);
    };
    for (int s = 0; s < m_data.SeriesCount(); ++s) {
        if (StyleOf(s).gallery == Gallery::Pie) continue;
        for (int p = 0; p < m_data.PointCount(); ++p) {
            // A hidden point widens neither axis, even if it has an X or initial value.
            if (!m_data.Value(s, p)) continue;
            if (axis.Index() == AxisIndex::X) {
                take(PointX(m_data, s, p));
            } else {
                take(m_data.Value(s, p));
                // The initial value is where a bar starts, so it must fit on the axis as well.
                take(m_data.InitialValue(s, p));
            }
        }
    }
    // Still inverted: no usable value was found.
    if (low > high) return axis;
    const double step = axis.Step();
    if (std::isfinite(step) && step > 0.0) {
        // With step 10, values from 3 to 27 give 0 to 30. If every value is 20, both ends land on
        // 20 and the next step, 30, becomes the maximum, so the range is never empty.
        low = std::floor(low / step) * step;
        high = std::ceil(high / step) * step;
        if (high <= low) high = low + step;
    } else if (high <= low) {
        high = low + 1.0;
    }
    // Only a copy is changed, so the next painting fits the data afresh from the axis as it was
    // set.
    ChartAxis fitted = axis;
    fitted.SetMin(low);
    fitted.SetMax(high);
    return fitted;
}

void Chart::Paint(CDC& dc, const platform::gdi::RECT& rect)
{
    CRect area(rect);
    // Done before the early return, so painting into an empty rectangle leaves no geometry of a
    // former painting behind.
    m_layout = Layout{};
    if (area.IsRectEmpty()) return;
    m_layout.dpi = dc.GetDeviceCaps(platform::gdi::LOGPIXELSX);
    const int hairline = ScaleScreenPixels(1, m_layout.dpi);

    SavedDC saved(dc);
    dc.IntersectClipRect(area);
    dc.FillSolidRect(area, kWhite);
    platform::gdi::CFont font;
    font.CreateFontIndirect(LogFontFor(m_font, dc.GetDeviceCaps(platform::gdi::LOGPIXELSY)));
    dc.SelectObject(static_cast<platform::gdi::HFONT>(font));
    dc.SetBkMode(platform::gdi::TRANSPARENT);
    dc.SetTextColor(kBlack);
    // Taken before the border and title shrink the area, because annotations are placed relative
    // to the full rectangle.
    const CRect whole = area;
    if (m_border) {
        platform::gdi::CBrush black(kBlack);
        // The border is built from one-pixel frames, each inside the last; a hairline of 3 draws
        // three. The area shrinks along, so the title and plot start inside the border.
        for (int i = 0; i < hairline; ++i) {
            dc.FrameRect(area, black);
            area.DeflateRect(1, 1);
        }
    }
    // Must follow selecting the chart's font, as the title's line height comes from it.
    const int lineHeight = dc.GetTextExtent("Ag").cy;
    const int gap = LabelGap(m_layout.dpi);
    if (!m_title.empty()) {
        // A title may hold line breaks ("\r\n" or "\n"): one centred line each.
        int top = area.top + gap;
        for (const std::string& line : TitleLines(m_title)) {
            CRect box(area.left, top, area.right, top + lineHeight);
            dc.DrawText(line, box, platform::gdi::DT_SINGLELINE | platform::gdi::DT_NOPREFIX | platform::gdi::DT_CENTER);
            top = box.bottom;
        }
        // The plot or pie gets what is left below the last title line.
        area.top = top;
    }
    if (const int pie = PieSeries(); pie >= 0)
        PaintPieChart(dc, area, pie);
    else
        PaintPlot(dc, area);
    // Comes last so the notes lie on top, and because notes placed at values need the scale that
    // PaintPlot stores.
    PaintAnnotations(dc, whole);
}

void Chart::PaintPlot(CDC& dc, const CRect& area)
{
    // The fitted copies serve for layout, scale, backdrop, ticks and labels alike; using m_x or
    // m_y for one of them would put it out of line with the rest.
    const ChartAxis x = FittedAxis(m_x);
    const ChartAxis y = FittedAxis(m_y);
    const PlotLayout layout = LayOutPlot(dc, area, x, y, m_decimalSeparator);
    m_layout.scale = ChartScale(layout.plot, x, y);
    m_layout.xLabelBand = layout.xLabelBand;
    // Without a usable step a bar gets an interval of 1, the distance between points that stand at
    // their index.
    m_layout.barStep = x.Step() > 0.0 && std::isfinite(x.Step()) ? x.Step() : 1.0;
    // Kept for HitTest, so it tests with the styles that were painted even if they change later.
    // Filled before the empty-plot return, one for each series; Paint has just reset the list, so
    // appending starts at 0.
    for (int s = 0; s < m_data.SeriesCount(); ++s) m_layout.styles.push_back(StyleOf(s));
    if (layout.plot.IsRectEmpty()) return;

    // What is painted later covers what is below: bands and lines first, then the series, then
    // ticks and texts.
    PaintPlotBackdrop(dc, m_layout.scale, x, y, Stripes(), ConstantLines());
    // The series move nothing of the layout: a context that only measures
    // (a layout's) is spared walking every point of them.
    if (!dc.IsInformationContext())
        for (int s = 0; s < m_data.SeriesCount(); ++s)
            PaintSeries(dc, m_layout.scale, m_data, s, m_layout.styles[static_cast<std::size_t>(s)], m_layout.barStep);
    PaintAxisTicks(dc, m_layout.scale, x, y);
    PaintAxisLabels(dc, m_layout.scale, x, y, m_decimalSeparator);
    PaintAxisTitles(dc, m_layout.scale, x, y, area);
}

void Chart::PaintPieChart(CDC& dc, const CRect& area, int series)
{
    const int gap = LabelGap(m_layout.dpi);
    CRect inside = area;
    inside.DeflateRect(gap, gap);
    // Sends HitTest to the pie branch and keeps PaintAnnotations from using the value scale.
    m_layout.pie = true;
    m_layout.pieSeries = series;
    m_layout.pieArea = PieAreaInside(dc, inside, m_data, series, m_x);
    const SeriesStyle style = StyleOf(series);
    std::vector<COLORREF> colors;
    // A point without a colour of its own takes the series colour.
    for (int p = 0; p < m_data.PointCount(); ++p) colors.push_back(PointColor(p).value_or(style.color));
    // PaintPie thus gets at least one colour, even when there are no points.
    if (colors.empty()) colors.push_back(style.color);
    PaintPie(dc, m_layout.pieArea, m_data, series, colors,
             style.border ? std::optional<COLORREF>(style.borderColor) : std::nullopt);
    PaintPieLabels(dc, m_layout.pieArea, inside, m_data, series, m_x);
}

void Chart::PaintAnnotations(CDC& dc, const CRect& area)
{
    const int dpi = m_layout.dpi;
    for (const Annotation& note : m_annotations) {
        platform::gdi::CFont font;
        // The font height follows the vertical resolution, while box sizes and offsets below scale
        // with the horizontal one.
        font.CreateFontIndirect(LogFontFor(note.font, dc.GetDeviceCaps(platform::gdi::LOGPIXELSY)));
        const auto old = dc.SelectObject(static_cast<platform::gdi::HFONT>(font));
        platform::gdi::CSize size(ScaleScreenPixels(note.size.cx, dpi), ScaleScreenPixels(note.size.cy, dpi));
        // A note without a full size is fitted to its text plus 8 by 4 screen pixels. The note's
        // font must already be selected for this measurement.
        if (size.cx <= 0 || size.cy <= 0) {
            const platform::gdi::CSize text = dc.GetTextExtent(note.text);
            size = platform::gdi::CSize(text.cx + ScaleScreenPixels(8, dpi), text.cy + ScaleScreenPixels(4, dpi));
        }
        platform::gdi::CPoint corner;
        // A pie has no value axes, so there a note meant for values is centred or placed by its
        // top left corner instead.
        if (note.atValues && !m_layout.pie) {
            const POINT centre = m_layout.scale.ValueToPixel(note.x, note.y);
            corner = platform::gdi::CPoint(centre.x - size.cx / 2, centre.y - size.cy / 2);
        } else if (note.centred) {
            const platform::gdi::CPoint centre = area.CenterPoint();
            corner = platform::gdi::CPoint(centre.x - size.cx / 2, centre.y - size.cy / 2);
        } else {
            // The offset is in screen pixels from the chart's outer corner: at twice the screen
            // resolution an offset of 10 becomes 20.
            corner = platform::gdi::CPoint(area.left + ScaleScreenPixels(note.topLeft.x, dpi),
                                           area.top + ScaleScreenPixels(note.topLeft.y, dpi));
        }
        CRect box(corner, size);
        dc.DrawText(note.text, box,
                    platform::gdi::DT_SINGLELINE | platform::gdi::DT_NOPREFIX | platform::gdi::DT_CENTER |
                        platform::gdi::DT_VCENTER);
        // Deselects the note's font before it is destroyed at the end of this round.
        dc.SelectObject(old);
    }
}

// Counts as a call and may throw, unlike PixelToValue.
POINT Chart::ValueToPixel(double x, double y)
{
    Call();
    return m_layout.scale.ValueToPixel(x, y);
}

ValuePoint Chart::PixelToValue(POINT pixel) const { return m_layout.scale.PixelToValue(pixel); }

// Positions come from the latest painting but values from m_data as it is now, so after changing
// data a Paint is needed before hits match the picture.
ChartHit Chart::HitTest(POINT where) const
{
    if (m_layout.pie) return HitTestPie(where, m_layout.pieArea, m_data, m_layout.pieSeries);
    // Qualified because the member's own name hides the free function.
    return platform::chart::HitTest(where, m_layout.scale, m_data, m_layout.styles, m_layout.barStep, m_layout.dpi,
                                    m_layout.xLabelBand);
}

} // namespace platform::chart
