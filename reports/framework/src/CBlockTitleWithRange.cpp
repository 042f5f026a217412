/*
 * Extends the two-line title with a third line giving the report's start and end dates in a font
 * of its own. Each override calls the base version and adds its part for the range line; both
 * fonts must be created before Draw or Height is used.
 */
#include "VelReport/CBlockTitleWithRange.h"

#include "VelReport/CReportPrinted.h"
#include "VelUtilities/COrvMessageText.h"

namespace {
constexpr short kRangeLine = 170;
}

CBlockTitleWithRange::CBlockTitleWithRange(CReportPrinted* report)
    : CBlockTitle(report), m_rangeFont(COrvScheme::FNT_PRINT_RANGE, 700)
{
}

void CBlockTitleWithRange::CreateGDIObjects(platform::gdi::CDC* dc)
{
    CBlockTitle::CreateGDIObjects(dc);
    m_rangeFont.Create(dc);
}

void CBlockTitleWithRange::DeleteGDIObjects()
{
    // Fonts go in the reverse order of their creation.
    m_rangeFont.Delete();
    CBlockTitle::DeleteGDIObjects();
}

int CBlockTitleWithRange::Draw(platform::gdi::CDC* dc, platform::print::CPrintInfo* info,
                               const platform::gdi::CRect& rect)
{
    if (!m_pReport || !dc) return rect.top;
    const int below = CBlockTitle::Draw(dc, info, rect);
    const std::string range = RangeLine();
    // Selected only after the base has drawn, so the title lines keep their own font.
    const CBlockFont::Selected font(dc, m_rangeFont);
    return DrawLine(dc, {rect.left, below}, range);
}

std::string CBlockTitleWithRange::RangeLine() const
{
    DATE start = 0, end = 0;
    m_pReport->GetDateRange(nullptr, &start, &end);
    CFormatOrvData* format = m_pReport->GetFormatOrvData();
    return COrvMessageText::ExpandInserts(GetResource(kRangeLine), {format->FormatDate(start), format->FormatDate(end)});
}

int CBlockTitleWithRange::Height(platform::gdi::CDC* dc)
{
    return m_pReport ? CBlockTitle::Height(dc) + m_rangeFont.LineHeight() : 0;
}
