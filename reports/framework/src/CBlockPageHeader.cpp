/*
 * Draws the patient's name, birth date and, when there is one, ID towards the right of the page.
 * Draw first reads and measures the texts, then places a label column and a value column. Height
 * and Draw rely on the font that CreateGDIObjects creates and measures.
 */
#include "VelReport/CBlockPageHeader.h"

#include "VelReport/CConversions.h"
#include "VelReport/CReportPrinted.h"
#include "VelUtilities/COrvMessageText.h"
#include "platform/com/Bstr.h"

#include <algorithm>

using platform::gdi::CDC;
using platform::gdi::CRect;

namespace {

constexpr short kDateOfBirthLabel = 162;
constexpr short kPatientIdLabel = 163;
constexpr short kNameWithoutMiddle = 164;
constexpr short kNameWithMiddle = 165;

} // namespace

CBlockPageHeader::CBlockPageHeader(CReportPrinted* report) : CBlock(report), m_font(COrvScheme::FNT_PRINT_BODY, 400) {}

void CBlockPageHeader::CreateGDIObjects(CDC* dc) { m_font.Create(dc); }

void CBlockPageHeader::DeleteGDIObjects() { m_font.Delete(); }

int CBlockPageHeader::Draw(CDC* dc, platform::print::CPrintInfo*, const CRect& rect)
{
    if (!m_pReport || !dc) return rect.top;
    const VELMETAPATIENTLib::_S_PATIENT_INFO* patient = m_pReport->GetPatientInfo();
    const CBlockFont::Selected font(dc, m_font);
    const CConversions units(dc);
    using platform::com::BstrToUtf8;
    // Without a patient the values stay empty, but the name and birth lines are still laid out.
    const std::string id = patient ? BstrToUtf8(patient->pszPatientID) : std::string();
    const std::string middle = patient ? BstrToUtf8(patient->pszMiddleInitial) : std::string();
    const std::string name = COrvMessageText::ExpandInserts(
        GetResource(middle.empty() ? kNameWithoutMiddle : kNameWithMiddle),
        {patient ? BstrToUtf8(patient->pszFirstName) : std::string(), middle,
         patient ? BstrToUtf8(patient->pszLastName) : std::string()});
    const std::string birthLabel = GetResource(kDateOfBirthLabel);
    const std::string idLabel = GetResource(kPatientIdLabel);
    const std::string birth = patient ? m_pReport->GetFormatOrvData()->FormatDate(patient->dtDateOfBirth) : std::string();

    int labels = WidestStringWidth(dc, {birthLabel}) + units.Log16thX();
    // Both values share one column, so its offset follows the wider label; the ID label counts
    // only when it will be drawn.
    if (!id.empty()) labels = std::max(labels, WidestStringWidth(dc, {idLabel}) + units.Log16thX());
    int widest = std::max(WidestStringWidth(dc, {name}), labels + WidestStringWidth(dc, {birth}));
    if (!id.empty()) widest = std::max(widest, labels + WidestStringWidth(dc, {id}));
    // The block is right-aligned but starts no further left than half the rectangle's width: from
    // 0 to 600, a width of 200 starts at 400 and a width of 400 at 300.
    const int x = std::max(rect.right - widest, (rect.right - rect.left) / 2);

    int y = DrawLine(dc, {x, rect.top}, name) + units.Log32ndY();
    DrawLine(dc, {x, y}, birthLabel);
    y = DrawLine(dc, {x + labels, y}, birth);
    if (!id.empty()) {
        DrawLine(dc, {x, y}, idLabel);
        y = DrawLine(dc, {x + labels, y}, id);
    }
    return y + units.Log32ndY();
}

int CBlockPageHeader::Height(CDC* dc)
{
    if (!m_pReport) return 0;
    // Room for three lines and two gaps is kept even when no ID is drawn.
    return 3 * m_font.LineHeight() + 2 * CConversions(dc).Log32ndY();
}
