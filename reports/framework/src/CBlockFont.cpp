/*
 * Creates a block's font and records its line height for later layout.
 */
#include "VelReport/CBlockFont.h"

void CBlockFont::Create(platform::gdi::CDC* dc)
{
    if (!dc) return;
    m_handle.Attach(COrvScheme::CreateFont(dc->GetSafeHdc(), m_font, 0, m_weight, false, false, false, 0, 0, 0));
    // GetTextMetrics describes the font currently selected, so the selection comes first.
    const Selected selected(dc, *this);
    platform::gdi::TEXTMETRIC metrics;
    m_lineHeight = dc->GetTextMetrics(metrics) ? metrics.tmHeight : 0;
}
