/*
 * Prints a heading and the name of each meter assigned to the patient. Draw and Height each fetch
 * the list through Read into a local Meters, which releases the strings and the array on leaving
 * the method, also when an exception passes.
 */
#include "reports/screens/src/blocks/CBlockMeters.h"

#include "platform/com/Bstr.h"

using namespace VELMETAPATIENTLib;
namespace gdi = platform::gdi;

namespace {

struct Meters {
    TaskArray<_S_METER_INFO> records;
    std::int16_t count = 0;
    // The body runs before the members are destroyed, so the array is still there while its
    // strings are freed. The null test covers a count without an array.
    ~Meters()
    {
        for (std::int16_t i = 0; records && i < count; ++i)
            for (BSTR text : {records[i].pszMeterName, records[i].pszModel, records[i].pszSerialNo}) SysFreeString(text);
    }
};

void Read(IPatientMeters* source, Meters& meters)
{
    _S_METER_INFO* raw = nullptr;
    platform::com::CheckHr(source->GetAssignedMeters(&raw, &meters.count));
    meters.records.reset(raw);
}

} // namespace

int CBlockMeters::Draw(gdi::CDC* dc, platform::print::CPrintInfo*, const gdi::CRect& rect)
{
    if (!m_pReport) return rect.top;
    Pen pen(dc, rect);
    pen.Use(Font::Heading);
    pen.Line(0, String(126));
    pen.Use(Font::Text);
    Meters meters;
    Read(Patient<IPatientMeters>().Get(), meters);
    for (std::int16_t i = 0; i < meters.count; ++i) pen.Line(1, platform::com::BstrToUtf8(meters.records[i].pszMeterName));
    return pen.Y();
}

int CBlockMeters::Height(gdi::CDC* dc)
{
    Meters meters;
    Read(Patient<IPatientMeters>().Get(), meters);
    return FontHeight(dc, Font::Heading) + meters.count * FontHeight(dc, Font::Text);
}
