/*
 * Prints a heading and one line per insulin record of the patient, taking each name from the
 * system data and the abbreviation from the patient's own record. Height reads the records again
 * and counts one text line for each, so a change to the lines printed here needs the same change
 * there.
 */
#include "reports/screens/src/blocks/CBlockInsulins.h"

using namespace VELORVIADATALib;
using namespace VELMETAPATIENTLib;
namespace gdi = platform::gdi;


int CBlockInsulins::Draw(gdi::CDC* dc, platform::print::CPrintInfo*, const gdi::CRect& rect)
{
    if (!m_pReport) return rect.top;
    Pen pen(dc, rect);
    pen.Use(Font::Heading);
    pen.Line(0, String(124));
    pen.Use(Font::Text);
    const PatientInsulins insulins(Patient<IPatientInsulins>().Get());
    auto names = SystemData<IInsulins>();
    for (std::int16_t i = 0; i < insulins.count; ++i) {
        const _S_PATIENT_INSULIN& insulin = insulins.records[i];
        BSTR name = nullptr, abbreviation = nullptr;
        platform::com::CheckHr(names->GetInsulinName(insulin.eInsulin, &name, &abbreviation));
        SysFreeString(abbreviation);
        const std::string text = Take(name);
        // INSULIN_NONE prints its bare name; other insulins pass name and abbreviation through
        // format 125.
        pen.Line(1, insulin.eInsulin != INSULIN_NONE
                        ? Format(125, {text, platform::com::BstrToUtf8(insulin.pszInsAbbr)})
                        : text);
    }
    return pen.Y();
}

int CBlockInsulins::Height(gdi::CDC* dc)
{
    const PatientInsulins insulins(Patient<IPatientInsulins>().Get());
    return FontHeight(dc, Font::Heading) + insulins.count * FontHeight(dc, Font::Text);
}
