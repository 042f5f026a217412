/*
 * Draws the heading and one row per time block, pairing each block's name with the patient's range
 * of times. The names come from the system data and the ranges from the patient; both are asked
 * for by block, so kOrder alone decides the order of the rows.
 */
#include "reports/screens/src/blocks/CBlockTimeBlocks.h"

using namespace VELORVIADATALib;
namespace gdi = platform::gdi;

namespace {
// Night first, then before breakfast to evening.
constexpr _E_TIME_BLOCK kOrder[] = {TMBLK_NIGHT,        TMBLK_BEFORE_BFAST,  TMBLK_AFTER_BFAST,
                                    TMBLK_BEFORE_LUNCH, TMBLK_AFTER_LUNCH,   TMBLK_BEFORE_DINNER,
                                    TMBLK_AFTER_DINNER, TMBLK_EVENING};
} // namespace

int CBlockTimeBlocks::Draw(gdi::CDC* dc, platform::print::CPrintInfo*, const gdi::CRect& rect)
{
    if (!m_pReport) return rect.top;
    Pen pen(dc, rect);
    pen.Use(Font::Heading);
    pen.Line(0, String(136));
    pen.Use(Font::Text);
    auto names = SystemData<VELORVIADATALib::ITimeBlocks>();
    std::vector<std::string> labels;
    for (_E_TIME_BLOCK block : kOrder) {
        BSTR name = nullptr, abbreviation = nullptr;
        platform::com::CheckHr(names->GetTimeBlockName(block, &name, &abbreviation));
        SysFreeString(abbreviation);
        labels.push_back(Take(name));
    }
    // Measured over all the labels before the first row is drawn, so that the ranges share one
    // column.
    const int width = pen.Width(labels);
    VELMETAPATIENTLib::_S_TIME_BLOCK* raw = nullptr;
    std::int16_t count = 0;
    platform::com::CheckHr(Patient<VELMETAPATIENTLib::ITimeBlocks>()->GetTimeBlocks(&raw, &count));
    const TaskArray<VELMETAPATIENTLib::_S_TIME_BLOCK> blocks(raw);
    for (std::size_t i = 0; i < labels.size(); ++i)
        pen.Row(1, labels[i], width, " " + FormatTimeBlockRange(kOrder[i], blocks.get(), count));
    return pen.Y();
}

// The 8 is the number of entries in kOrder; Draw prints a row for each, so the two change
// together.
int CBlockTimeBlocks::Height(gdi::CDC* dc) { return FontHeight(dc, Font::Heading) + 8 * FontHeight(dc, Font::Text); }
