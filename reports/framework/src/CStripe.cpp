/*
 * Holds a coloured band between two values of one axis and writes it into the chart's stripe data.
 * Until Initialize is called the band has just its scheme colour.
 */
#include "VelReport/CStripe.h"

#include "VelReport/ExStripe.h"
#include "VelUtilities/COrvScheme.h"
#include "platform/chart/ChartError.h"

using platform::chart::DataKind;

CStripe::CStripe() : colour_(COrvScheme::GetRGBColor(COrvScheme::CLR_STRIPE)) {}

CStripe::~CStripe() = default;

void CStripe::Initialize(platform::chart::AxisIndex axis, double from, double to, COLORREF colour,
                         _E_LEGEND_OBJECT legend)
{
    axis_ = axis;
    from_ = from;
    to_ = to;
    colour_ = colour;
    legend_ = legend;
}

void CStripe::Render(platform::chart::Chart& chart, int index, int count)
{
    try {
        // Opened with the total number of stripes, not one, because each stripe writes only its
        // own slot at index.
        chart.OpenData(DataKind::Stripes, count, 0);
        chart.SetStripe(index, platform::chart::Stripe{axis_, from_, to_, colour_});
        chart.CloseData(DataKind::Stripes);
    } catch (const platform::chart::ChartError&) {
        throw ExStripe();
    }
}
