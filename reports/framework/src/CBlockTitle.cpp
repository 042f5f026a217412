/*
 * Draws two title lines in one font, the report heading above the report's name, and reserves
 * height for both. CreateGDIObjects must run first, since the font is created and measured there.
 */
#include "VelReport/CBlockTitle.h"

#include "VelReport/CReportPrinted.h"

namespace {
constexpr short kReportHeading = 181;
}

CBlockTitle::CBlockTitle(CReportPrinted* report) : CBlock(report), m_titleFont(COrvScheme::FNT_PRINT_TITLE, 700) {}

void CBlockTitle::CreateGDIObjects(platform::gdi::CDC* dc) { m_titleFont.Create(dc); }

void CBlockTitle::DeleteGDIObjects() { m_titleFont.Delete(); }

int CBlockTitle::Draw(platform::gdi::CDC* dc, platform::print::CPrintInfo*, const platform::gdi::CRect& rect)
{
    if (!m_pReport || !dc) return rect.top;
    const CBlockFont::Selected font(dc, m_titleFont);
    // The bottom of the heading becomes the top of the name line.
    const int below = DrawLine(dc, {rect.left, rect.top}, GetResource(kReportHeading));
    return DrawLine(dc, {rect.left, below}, m_pReport->GetReportName());
}

int CBlockTitle::Height(platform::gdi::CDC*) { return m_pReport ? 2 * m_titleFont.LineHeight() : 0; }
