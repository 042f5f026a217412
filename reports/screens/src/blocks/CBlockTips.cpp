/*
 * Prints a heading and one line per tip in two steps: the patient gives only tip ids, and the
 * system data turns them into texts. Height asks the patient for the count itself, as pagination
 * needs it before anything is drawn.
 */
#include "reports/screens/src/blocks/CBlockTips.h"

using namespace VELORVIADATALib;
namespace gdi = platform::gdi;

int CBlockTips::Draw(gdi::CDC* dc, platform::print::CPrintInfo*, const gdi::CRect& rect)
{
    if (!m_pReport) return rect.top;
    Pen pen(dc, rect);
    pen.Use(Font::Heading);
    pen.Line(0, String(179));
    pen.Use(Font::Text);
    std::uint32_t* rawIds = nullptr;
    std::int16_t count = 0;
    platform::com::CheckHr(Patient<VELMETAPATIENTLib::ITips>()->GetTips(&rawIds, &count));
    const TaskArray<std::uint32_t> ids(rawIds);
    std::vector<_S_TIP_MSG> tips(static_cast<std::size_t>(count));
    for (std::int16_t i = 0; i < count; ++i) tips[i].nTipMsgID = static_cast<std::int32_t>(ids[i]);
    // Frees the texts on an exception as well. Entries not yet filled hold null, which
    // SysFreeString accepts; declared after tips, this object is destroyed before them.
    struct FreeTexts {
        std::vector<_S_TIP_MSG>& tips;
        ~FreeTexts()
        {
            for (_S_TIP_MSG& tip : tips) SysFreeString(tip.pszText);
        }
    } freeTexts{tips};
    if (count > 0) platform::com::CheckHr(SystemData<VELORVIADATALib::ITips>()->GetTipsText(tips.data(), count));
    for (const _S_TIP_MSG& tip : tips) pen.Line(1, platform::com::BstrToUtf8(tip.pszText));
    return pen.Y();
}

int CBlockTips::Height(gdi::CDC* dc)
{
    std::uint32_t* rawIds = nullptr;
    std::int16_t count = 0;
    platform::com::CheckHr(Patient<VELMETAPATIENTLib::ITips>()->GetTips(&rawIds, &count));
    const TaskArray<std::uint32_t> ids(rawIds);
    return FontHeight(dc, Font::Heading) + count * FontHeight(dc, Font::Text);
}
