/*
 * Draws a one-line page footer with the page position in the middle, the print date at the left
 * and the product name at the right. The texts are string resources, with inserts filled in at
 * draw time. CreateGDIObjects must come before Height and Draw, since it creates and measures the
 * font.
 */
#include "VelReport/CBlockPageFooter.h"

#include "VelReport/CConversions.h"
#include "VelReport/CReportPrinted.h"
#include "VelUtilities/COrvMessageText.h"
#include "VelUtilities/CPrintfFormat.h"
#include "platform/sys/Clock.h"

using platform::gdi::CDC;
using platform::gdi::CRect;

namespace {

// kPrintedLine and kPageLine are templates, kPageNumber is the number format for both page
// numbers, and the others are plain texts.
constexpr short kPrintedLabel = 166;
constexpr short kPrintedLine = 167;
constexpr short kPageLine = 168;
constexpr short kPageNumber = 169;
constexpr short kProductName = 182;
constexpr short kPageWord = 183;
constexpr short kOfWord = 184;

} // namespace

CBlockPageFooter::CBlockPageFooter(CReportPrinted* report) : CBlock(report), m_font(COrvScheme::FNT_PRINT_TEXT, 400) {}

void CBlockPageFooter::CreateGDIObjects(CDC* dc) { m_font.Create(dc); }

void CBlockPageFooter::DeleteGDIObjects() { m_font.Delete(); }

int CBlockPageFooter::Draw(CDC* dc, platform::print::CPrintInfo* info, const CRect& rect)
{
    if (!m_pReport || !dc) return rect.top;
    const CBlockFont::Selected font(dc, m_font);
    const std::string number = GetResource(kPageNumber);
    // Without print info the current page shows as 0.
    const int current = info ? static_cast<int>(info->m_nCurPage) : 0;
    const std::string pageLine = COrvMessageText::ExpandInserts(
        GetResource(kPageLine), {GetResource(kPageWord), CPrintfFormat::Format(number, {current}), GetResource(kOfWord),
                                 CPrintfFormat::Format(number, {m_pReport->GetNumPages(dc)})});
    const std::string printed = COrvMessageText::ExpandInserts(
        GetResource(kPrintedLine),
        {GetResource(kPrintedLabel), m_pReport->GetFormatOrvData()->FormatDate(platform::sys::Now())});
    const std::string product = GetResource(kProductName);

    DrawLineCentered(dc, {rect.left, rect.top}, pageLine, rect.Width());
    DrawLine(dc, {rect.left, rect.top}, printed);
    // Starting at the right edge minus the text width makes the line end at that edge: right 600
    // and width 80 give 520.
    return DrawLine(dc, {rect.right - WidestStringWidth(dc, {product}), rect.top}, product);
}

int CBlockPageFooter::Height(CDC* dc)
{
    if (!m_pReport) return 0;
    return m_font.LineHeight() + CConversions(dc).Log32ndY();
}
