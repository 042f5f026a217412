/*
 * Prints the patient's address block, a heading followed by the parts of the record that are
 * filled in, and works out its height. Draw and Height read the patient info separately, so a line
 * added to one has to be counted in the other.
 */
#include "reports/screens/src/blocks/CBlockAddress.h"

#include "VelReport/CReportPrinted.h"

#include "platform/com/Bstr.h"

using namespace VELMETAPATIENTLib;
namespace gdi = platform::gdi;
using platform::com::BstrToUtf8;

namespace {

// The address lines of a patient record, in print order; empty ones print nothing.
std::vector<std::string> Lines(const _S_PATIENT_INFO& info, const std::string& cityLine, const std::string& phone)
{
    return {BstrToUtf8(info.pszAddrLine1), BstrToUtf8(info.pszAddrLine2), cityLine, BstrToUtf8(info.pszCountry), phone};
}

} // namespace

int CBlockAddress::Draw(gdi::CDC* dc, platform::print::CPrintInfo*, const gdi::CRect& rect)
{
    if (!m_pReport) return rect.top;
    Pen pen(dc, rect);
    pen.Use(Font::Heading);
    pen.Line(0, String(111));
    pen.Use(Font::Text);
    const _S_PATIENT_INFO& info = *m_pReport->GetPatientInfo();
    // A missing phone stays an empty line; run through string 112 it could print that string's
    // fixed words with no number.
    const std::string phone = BstrToUtf8(info.pszPhone);
    for (const std::string& line :
         Lines(info,
               FormatCityLine(BstrToUtf8(info.pszCity), BstrToUtf8(info.pszStateOrProv), BstrToUtf8(info.pszPostalCode)),
               phone.empty() ? std::string() : Format(112, {phone})))
        pen.Line(1, line);
    return pen.Y();
}

int CBlockAddress::Height(gdi::CDC* dc)
{
    const int heading = FontHeight(dc, Font::Heading), text = FontHeight(dc, Font::Text);
    if (!m_pReport) return heading + text;
    const _S_PATIENT_INFO& info = *m_pReport->GetPatientInfo();
    // City, state and postal code share one printed line, so one or all three of them count once.
    const bool cityLine = SysStringLen(info.pszCity) || SysStringLen(info.pszStateOrProv) ||
                          SysStringLen(info.pszPostalCode);
    int lines = 0;
    for (bool item : {SysStringLen(info.pszAddrLine1) > 0, SysStringLen(info.pszAddrLine2) > 0, cityLine,
                      SysStringLen(info.pszCountry) > 0, SysStringLen(info.pszPhone) > 0})
        if (item) ++lines;
    return heading + std::max(lines, 1) * text;
}
