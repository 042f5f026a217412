/*
 * Hosts a chart control in a Qt widget and draws a report chart into it from axes, stripes, lines
 * and series. Initialize supplies the parts and Create builds the control; after that each Render
 * clears the chart, rebuilds the series through ProcessData and draws everything again, collecting
 * legend types as bit flags. Mouse moves and tip requests come back through callbacks, which share
 * the last mouse position and the tip text. The tooltip methods combine localised patterns with
 * the user's separators and clock style, read once by SpecifyDateTimeFormat during Initialize.
 */
#include "VelReport/CWndChart.h"

#include "VelOrviaData/VelOrviaData.h"
#include "VelReport/ExAxis.h"
#include "VelReport/ExLine.h"
#include "VelReport/ExSeries.h"
#include "VelReport/ExStripe.h"
#include "VelReport/ReportObjects.h"
#include "VelReport/VelReport.h"
#include "VelUtilities/CLocaleDateTime.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/CPrintfFormat.h"
#include "platform/chart/ChartError.h"
#include "platform/com/ComError.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/locale/Locale.h"

#include <QVBoxLayout>

#include <cmath>

using platform::chart::kHitChartArea;
using platform::chart::kHitPoint;
using namespace VELGRIDREPORTSLib;

namespace {

// The locale items the chart window reads, by their platform numbers.
constexpr unsigned long kLocaleList = 0x0C;
constexpr unsigned long kLocaleTime = 0x1E;
constexpr unsigned long kLocaleClock = 0x23;
constexpr unsigned long kLocaleAm = 0x28;
constexpr unsigned long kLocalePm = 0x29;

// Texts longer than this are cut, as the fixed buffers of the tooltips do.
constexpr std::size_t kTextLimit = 1024;

std::string Cut(std::string text)
{
    if (text.size() > kTextLimit) text.resize(kTextLimit);
    return text;
}

// Scheme font 6's face and character set; its own size unless one is given.
platform::chart::ChartFont ChartTextFont(double points = 0.0, int weight = 400)
{
    std::uint8_t charSet = 0;
    double schemePoints = 0.0;
    char face[64] = {};
    COrvScheme::GetFontInf(charSet, schemePoints, face, sizeof face, COrvScheme::FNT_CHART);
    platform::chart::ChartFont font;
    font.face = face;
    font.charSet = charSet;
    // A size of zero or less means that the scheme's own size is used.
    font.points = points > 0.0 ? points : schemePoints;
    font.weight = weight;
    return font;
}

// Renders stripe or line i of n in list order and ORs in its legend type.
template <class Element>
void RenderEach(const std::vector<Element*>* list, platform::chart::Chart& chart, long* legendFlags,
                _E_LEGEND_OBJECT (Element::*legendType)() const)
{
    // A null list means nothing to draw and leaves the flags as they are.
    if (!list) return;
    const int count = static_cast<int>(list->size());
    for (int i = 0; i < count; ++i) {
        Element* element = (*list)[static_cast<std::size_t>(i)];
        // The full count goes along with each index because an element opens the chart's data for
        // the whole set, as CStripe::Render does.
        element->Render(chart, i, count);
        *legendFlags |= (element->*legendType)();
    }
}

} // namespace

CWndChart::CWndChart() = default;

CWndChart::~CWndChart() { ClearSeries(); }

// Stores the pointers without copying what they point to, so axes, stripes, lines and data must
// stay alive as long as the window renders. The destructor deletes only the series.
void CWndChart::Initialize(CAxis* x, CAxis* y, std::vector<CStripe*>* stripes, std::vector<CLine*>* lines, CData* data,
                           double min, double max, S_UNIT_PARAMS params, int border)
{
    xAxis_ = x;
    yAxis_ = y;
    stripes_ = stripes;
    lines_ = lines;
    data_ = data;
    valueMin_ = min;
    valueMax_ = max;
    unitParams_ = std::move(params);
    border_ = border != 0;
    SpecifyDateTimeFormat();
}

// Gives null before Create has built the control, for callers that want to test for it; Chart()
// throws in that case instead.
platform::chart::Chart* CWndChart::GetIChart() { return control_ ? &control_->GetChart() : nullptr; }

platform::chart::Chart& CWndChart::Chart()
{
    if (!control_) platform::com::ThrowComError(E_POINTER, "the chart window has no chart");
    return control_->GetChart();
}

bool CWndChart::Create(QWidget* parent)
{
    // A repeated call succeeds without building a second control, but it also ignores the new
    // parent.
    if (control_) return true;
    if (!parent) return false;
    setParent(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    control_ = new platform::chart::ChartWidget(this);
    layout->addWidget(control_);
    // The control wants the text as a return value, while OnGetTipChart leaves it in tipText_, so
    // the handler has to run before the member is read.
    control_->SetTipRequest([this](const platform::chart::ChartHit& hit) {
        short handled = 0;
        OnGetTipChart(static_cast<short>(hit.code), static_cast<short>(hit.series), hit.point, &handled);
        return tipText_;
    });
    control_->SetMouseMove([this](int x, int y) {
        short handled = 0;
        OnMouseMovingChart(static_cast<short>(x), static_cast<short>(y), &handled);
    });
    show();
    InitControl();
    return GetIChart() != nullptr;
}

void CWndChart::InitControl()
{
    // Render runs this again after clearing, so a setting made here has to bear being applied
    // repeatedly.
    platform::chart::Chart& chart = Chart();
    chart.SetTitle(std::string());
    chart.SetBorder(border_);
    chart.SetTextFont(ChartTextFont());
    // Axis numbers are shown with the user's decimal separator.
    chart.SetDecimalSeparator(platform::locale::GetLocaleInfo(platform::locale::UserDefaultLocale(),
                                                             platform::locale::LocaleItem::DecimalSeparator));
}

long CWndChart::Render(long* legendFlags)
{
    // Lets the steps below OR into *flags without a null test when the caller does not want the
    // legend types.
    long ignored = 0;
    long* flags = legendFlags ? legendFlags : &ignored;
    try {
        // The order matters: the chart is cleared before its settings are applied again, and the
        // series are rebuilt before RenderSeries walks them. The flags are only added to, never
        // reset, so the caller sets their starting value; after a failure they may hold the types
        // of the parts drawn so far.
        ClearChart();
        InitControl();
        InitSeries();
        InitMidnightLines();
        RenderStripes(flags);
        RenderLines(flags);
        RenderSeries(flags);
        RenderAxes();
    } catch (const platform::chart::ChartError&) {
        // The listed exceptions become E_FAIL, and the layout and repaint below are skipped. An
        // exception of another type leaves the method.
        return E_FAIL;
    } catch (const platform::com::ComError&) {
        return E_FAIL;
    } catch (const ExStripe&) {
        return E_FAIL;
    } catch (const ExAxis&) {
        return E_FAIL;
    } catch (const ExLine&) {
        return E_FAIL;
    } catch (const ExSeries&) {
        return E_FAIL;
    }
    if (control_) {
        control_->LayOut();
        control_->update();
    }
    return 0;
}

void CWndChart::AddSeries(CSeries* series)
{
    // The index is the position in series_: the third series gets 2. PointTip uses the index the
    // chart reports to find the series again, so the two must stay in step. The window takes over
    // the series and deletes it in ClearSeries.
    series->GetChartSeriesIndex() = static_cast<std::int16_t>(series_.size());
    series_.push_back(series);
}

void CWndChart::ClearChart() { Chart().Clear(); }

void CWndChart::ClearSeries()
{
    for (CSeries* series : series_) delete series;
    series_.clear();
}

void CWndChart::InitSeries()
{
    // The old series go first, so that indexes given out by AddSeries start at 0 again on each
    // render instead of growing.
    ClearSeries();
    ProcessData();
}

void CWndChart::RenderStripes(long* legendFlags)
{
    if (stripes_) RenderEach(stripes_, Chart(), legendFlags, &CStripe::GetStripeType);
}

void CWndChart::RenderLines(long* legendFlags)
{
    if (lines_) RenderEach(lines_, Chart(), legendFlags, &CLine::GetLineType);
}

void CWndChart::RenderSeries(long* legendFlags)
{
    // Taken before drawing, so that each series is given the same total, which CSeriesBar passes
    // on to OpenData.
    const int count = static_cast<int>(series_.size());
    for (CSeries* series : series_) {
        series->Render(Chart(), count);
        *legendFlags |= series->GetSeriesType();
    }
}

void CWndChart::RenderAxes()
{
    // Either axis may be absent, as in a chart without scales; CreateNoDataLabel allows for that
    // as well.
    if (xAxis_) xAxis_->Render(Chart());
    if (yAxis_) yAxis_->Render(Chart());
}

platform::gdi::CPoint CWndChart::ValueToPixel(const platform::chart::ValuePoint& value)
{
    return Chart().ValueToPixel(value.x, value.y);
}

// These three give no text, so with them a measurement tip consists of the time, insulin and
// carbohydrate parts alone.
std::string CWndChart::CreateBgTooltip(double*, short) { return {}; }
std::string CWndChart::CreateTimeBlockTooltip(short) { return {}; }
std::string CWndChart::CreatePieTimeBlockTooltip(short, long) { return {}; }

void CWndChart::CreateNoDataLabel()
{
    // Places the text in one of two ways: with a Y axis it is tied to axis values, and without one
    // it is centred by pixels. nonMarkerAnnotations_ remembers which, because only the pixel
    // position must be worked out again when the window size changes.
    platform::chart::Chart& chart = Chart();
    platform::chart::Annotation label;
    label.text = Cut(VelReport::LoadString(108));
    // Scheme font 6's face at 24 points, bold.
    label.font = ChartTextFont(24.0, 700);

    // Measured on the screen, in screen pixels.
    platform::gdi::CDC screen;
    screen.CreateIC(platform::gdi::ScreenDeviceCaps());
    platform::gdi::CFont font;
    font.CreateFontIndirect(platform::chart::LogFontFor(label.font, 96));
    screen.SelectObject(static_cast<platform::gdi::HFONT>(font));
    const platform::gdi::CSize text = screen.GetTextExtent(label.text);
    // Adds a small border around the measured text: 200 by 40 pixels gives a label of 208 by 44.
    // The size is kept for UpdateAnnotations, which does not measure again.
    noDataSize_ = platform::gdi::CSize(text.cx + 8, text.cy + 4);
    label.size = noDataSize_;

    if (yAxis_) {
        // The middle of both axes: (min + max) / 2 of each, as numbers.
        const auto middle = [](const CAxis* axis) {
            // Only the X axis can be missing here, since this branch requires a Y axis.
            if (!axis) return 0.5;
            // The limits pass through DrawableRange first, so the middle is that of the range it
            // returns; a range of 0 to 300 gives 150.
            const platform::chart::AxisRange range = platform::chart::DrawableRange({axis->GetMin(), axis->GetMax()});
            return (range.min + range.max) / 2.0;
        };
        label.atValues = true;
        label.x = middle(xAxis_);
        label.y = middle(yAxis_);
        nonMarkerAnnotations_ = false;
    } else {
        nonMarkerAnnotations_ = true;
        // Centred wherever the chart is painted: in this window or on a page.
        label.centred = true;
        // Half the window less half the label: in a window 400 by 300, a label of 208 by 44 starts
        // at 96, 128.
        label.topLeft = platform::gdi::POINT{width() / 2 - noDataSize_.cx / 2, height() / 2 - noDataSize_.cy / 2};
    }
    chart.AddAnnotation(label);
}

void CWndChart::UpdateAnnotations()
{
    // A label tied to axis values needs no new pixel position.
    if (!nonMarkerAnnotations_) return;
    platform::chart::Chart& chart = Chart();
    if (chart.AnnotationCount() < 1) return;
    // Takes annotation 0 to be the no-data label, so nothing else may be added to the chart before
    // it while nonMarkerAnnotations_ is set.
    platform::chart::Annotation& label = chart.AnnotationAt(0);
    label.size = noDataSize_;
    label.topLeft = platform::gdi::POINT{width() / 2 - noDataSize_.cx / 2, height() / 2 - noDataSize_.cy / 2};
    control_->update();
}

void CWndChart::SetControlTitle(std::string title)
{
    // Without a control the title is dropped, not kept for later. Render also empties the title
    // through InitControl, so this has to be called again after each Render.
    if (!control_) return;
    Chart().SetTitle(std::move(title));
    control_->LayOut();
    control_->update();
}

void CWndChart::OnMouseMovingChart(short x, short y, short* handled)
{
    // Kept for OnGetTipChart, whose arguments do not include the mouse position.
    mouseX_ = x;
    mouseY_ = y;
    if (handled) *handled = 0;
}

std::string CWndChart::PointTip(short seriesIndex, long point)
{
    // The signs are tested before the casts, because a negative number cast to size_t would turn
    // into a huge one.
    if (seriesIndex < 0 || point < 0 || static_cast<std::size_t>(seriesIndex) >= series_.size()) return {};
    CSeries* series = series_[static_cast<std::size_t>(seriesIndex)];
    const _E_LEGEND_OBJECT type = series->GetSeriesType();
    // Answered before the point check below, because the pie tooltip works from the two indexes
    // and does not need the point's data. CSeriesPie reports LO_NONE and so ends up here.
    if (type == LO_NONE) return CreatePieTimeBlockTooltip(seriesIndex, point);
    if (static_cast<std::size_t>(point) >= series->GetPoints().size()) return {};
    // A copy, because the tooltip helpers take non-const pointers and changes to the time, value
    // or carbohydrates should not reach the series.
    CSeries::S_SERIES_DATA_POINT p = series->GetPoints()[static_cast<std::size_t>(point)];
    switch (type) {
    case LO_BG_MEAS_PLOT:
    case LO_BG_MEAS_PLOT_NO_LINE:
        // The date comes first because the insulin and carbohydrate parts each start with a list
        // separator and are meant to follow other text.
        return CreateDateTimeTooltip(&p.time) + CreateBgTooltip(&p.y, 0) + CreateInsulinTooltip(p.insulinDoses) +
               CreateCarboTooltip(&p.carbohydrate);
    case LO_AVERAGE_PLOT: return CreateBgTooltip(&p.y, 1);
    case LO_HI_BG_PLOT: return CreateDateTimeTooltip(&p.time) + VelReport::LoadString(122);
    case LO_LO_BG_PLOT: return CreateDateTimeTooltip(&p.time) + VelReport::LoadString(123);
    default: return {};
    }
}

void CWndChart::OnGetTipChart(short hit, short series, long point, short* handled)
{
    std::string tip;
    if (hit == kHitPoint) {
        tip = PointTip(series, point);
    } else if (hit == kHitChartArea && control_) {
        // Under the X axis, away from the block borders: the block's tip.
        const platform::chart::ValuePoint v = Chart().PixelToValue({mouseX_, mouseY_});
        // Each block is one unit wide on X, and a tenth at either side gives no tip: 2.5 belongs
        // to block 2, while 2.95 is only 0.05 from the border at 3 and gives none. The test on y
        // keeps this to the area at or below the zero line.
        if (v.y <= 0.0 && v.x - std::floor(v.x) > 0.1 && std::ceil(v.x) - v.x > 0.1)
            tip = CreateTimeBlockTooltip(static_cast<short>(std::trunc(v.x)));
    }
    // Assigned even when empty, so that the text of an earlier point does not linger.
    tipText_ = tip;
    if (handled) *handled = 1;
}

std::string CWndChart::CreateDateTimeTooltip(double* time)
{
    // Combines the user's regional settings with the report library's own locale, which may differ
    // from each other.
    CLocaleDateTime format(platform::locale::LOCALE_USER_DEFAULT, VelReport::GetLocale());
    const std::string date = Cut(format.Format(*time, "%l"));
    const std::string clock = Cut(format.Format(*time, "%g"));
    return CPrintfFormat::Format(VelReport::LoadString(119), {date, clock});
}

std::string CWndChart::CreateInsulinTooltip(VELMETAPATIENTLib::_S_INS_DOSE* doses)
{
    std::string tip;
    // Reads exactly four entries, so doses must point to at least that many; an unused one has a
    // dose of 0 and is skipped.
    for (int i = 0; i < 4; ++i) {
        const VELMETAPATIENTLib::_S_INS_DOSE& dose = doses[i];
        if (dose.dDose == 0.0) continue;
        VELORVIADATALib::_E_INSULIN insulin = dose.eInsulin;
        const auto insulins =
            VelReport::Require<VELORVIADATALib::IInsulins>(VelReport::CreateLocalisedObject(VELORVIADATALib::CLSID_CoOrviaData));
        // Replaces the code in the local copy before it is used as an index, so the dose in the
        // series keeps its old code.
        platform::com::CheckHr(insulins->ConvertOldInsulin(&insulin));
        // Whole doses use a pattern of their own: 4.0 takes string 159 and 4.5 takes string 120.
        const std::string pattern = VelReport::LoadString(dose.dDose == std::floor(dose.dDose) ? 159 : 120);
        // A code outside the abbreviation table gives an empty abbreviation instead of reading
        // past the table.
        const std::string abbreviation =
            insulin >= 0 && insulin < VELORVIADATALib::INSULIN_TOTAL_INS ? unitParams_.strInsulinAbbrev[insulin] : "";
        // The separator is an argument of each dose, so several doses can simply be appended one
        // after another.
        tip += CPrintfFormat::Format(pattern, {listSeparator_, dose.dDose, abbreviation});
    }
    return tip;
}

std::string CWndChart::CreateCarboTooltip(double* carbs)
{
    // No carbohydrates means no text at all, not a zero amount.
    if (*carbs == 0.0) return {};
    // Formats in two passes: the first puts the configured precision into the number pattern, and
    // the second uses that result as the pattern for the amount and its unit. A translated string
    // 126 therefore has to yield a valid pattern after the first pass.
    const std::string pattern = CPrintfFormat::Format(
        VelReport::LoadString(126),
        {VelReport::LoadString(121), static_cast<int>(unitParams_.nCarbPrecision), VelReport::LoadString(125)});
    return CPrintfFormat::Format(pattern, {listSeparator_, *carbs, unitParams_.strCarbUnits});
}

std::string CWndChart::FormatTime(COleDateTime& time)
{
    // The # flag drops the leading zero, so nine o'clock shows as 9 and not 09.
    std::string hour = clock24_ ? "%#H" : "%#I";
    std::string suffix;
    // Hours 0 to 11 take the morning text and 12 to 23 the afternoon one; on a 24-hour clock the
    // suffix stays empty.
    if (!clock24_) suffix = time.GetHour() < 12 ? am_ : pm_;
    std::string picture = CPrintfFormat::Format(VelReport::LoadString(147), {hour, timeSeparator_, "%M", suffix});
    // Removes blanks left at the end by an empty suffix. If nothing but blanks is found, npos + 1
    // wraps to 0 and the whole text is erased.
    picture.erase(picture.find_last_not_of(' ') + 1);
    return time.Format(picture.c_str());
}

std::string CWndChart::GetLocaleSetting(unsigned long type)
{
    using platform::locale::LocaleItem;
    LocaleItem item;
    switch (type) {
    case kLocaleList: item = LocaleItem::ListSeparator; break;
    case kLocaleTime: item = LocaleItem::TimeSeparator; break;
    case kLocaleClock: item = LocaleItem::Clock24; break;
    case kLocaleAm: item = LocaleItem::AMDesignator; break;
    case kLocalePm: item = LocaleItem::PMDesignator; break;
    // An unlisted number gives an empty text, the same as a setting that has no value.
    default: return {};
    }
    return platform::locale::GetLocaleInfo(platform::locale::UserDefaultLocale(), item);
}

void CWndChart::SpecifyDateTimeFormat()
{
    // Anything but "0" counts as a 24-hour clock, including an empty answer.
    clock24_ = GetLocaleSetting(kLocaleClock) != "0";
    am_ = GetLocaleSetting(kLocaleAm);
    pm_ = GetLocaleSetting(kLocalePm);
    timeSeparator_ = GetLocaleSetting(kLocaleTime);
    listSeparator_ = GetLocaleSetting(kLocaleList);
}
