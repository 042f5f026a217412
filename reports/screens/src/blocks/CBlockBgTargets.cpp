/*
 * Prints the blood-glucose targets block: a heading and one row each for the high, low and hypo
 * level. Draw takes the display unit from the units service and the levels from the patient's
 * goals, then joins both in string 110.
 */
#include "reports/screens/src/blocks/CBlockBgTargets.h"

#include "VelReport/CReportPrinted.h"

using namespace VELORVIADATALib;
namespace gdi = platform::gdi;

int CBlockBgTargets::Draw(gdi::CDC* dc, platform::print::CPrintInfo*, const gdi::CRect& rect)
{
    if (!m_pReport) return rect.top;
    Pen pen(dc, rect);
    pen.Use(Font::Heading);
    pen.Line(0, String(106));
    pen.Use(Font::Text);
    auto units = Measurement<IUnits>();
    _E_UNIT_OF_MEAS unit = UNIT_NONE;
    platform::com::CheckHr(units->GetDisplayUnit(PARAM_BG, &unit));
    BSTR abbreviation = nullptr;
    platform::com::CheckHr(units->GetUnitAbbr(unit, &abbreviation));
    const std::string unitText = Take(abbreviation);
    VELMETAPATIENTLib::_S_TARGET_INFO target{};
    // Set before the call, because the same structure carries the requested parameter in and the
    // levels out.
    target.eMeasParam = PARAM_BG;
    platform::com::CheckHr(Patient<VELMETAPATIENTLib::IPersonalGoals>()->GetTarget(&target));
    const std::vector<std::string> labels{String(107), String(108), String(109)};
    // One width measured over all three labels goes to each row, so the values share a column.
    const int width = pen.Width(labels);
    CFormatOrvData* format = m_pReport->GetFormatOrvData();
    // Same order as the labels above, as the loop pairs them by index.
    const double levels[] = {target.dHighLevel, target.dLowLevel, target.dHypoLevel};
    for (int i = 0; i < 3; ++i)
        pen.Row(1, labels[i], width, Format(110, {format->FormatBG(levels[i], MTRANGE_IN_RANGE), unitText}));
    return pen.Y();
}

int CBlockBgTargets::Height(gdi::CDC* dc) { return FontHeight(dc, Font::Heading) + 3 * FontHeight(dc, Font::Text); }
