/*
 * Prints the patient's events block: a heading, then the name of each event, looked up by its code
 * in the system data. Draw and Height each fetch the event list themselves, so nothing is kept
 * between the calls.
 */
#include "reports/screens/src/blocks/CBlockEvents.h"

using namespace VELORVIADATALib;
using namespace VELMETAPATIENTLib;
namespace gdi = platform::gdi;

int CBlockEvents::Draw(gdi::CDC* dc, platform::print::CPrintInfo*, const gdi::CRect& rect)
{
    if (!m_pReport) return rect.top;
    Pen pen(dc, rect);
    pen.Use(Font::Heading);
    pen.Line(0, String(123));
    pen.Use(Font::Text);
    _E_EVENT* raw = nullptr;
    std::int16_t count = 0;
    platform::com::CheckHr(Patient<IPatientEvents>()->GetEvents(&raw, &count));
    const TaskArray<_E_EVENT> events(raw);
    auto names = SystemData<IEvents>();
    for (std::int16_t i = 0; i < count; ++i) {
        BSTR name = nullptr;
        platform::com::CheckHr(names->GetEventName(events[i], &name));
        pen.Line(1, Take(name));
    }
    return pen.Y();
}

int CBlockEvents::Height(gdi::CDC* dc)
{
    _E_EVENT* raw = nullptr;
    std::int16_t count = 0;
    platform::com::CheckHr(Patient<IPatientEvents>()->GetEvents(&raw, &count));
    const TaskArray<_E_EVENT> events(raw);
    // Three events give the heading plus 3 text lines; with none, only the heading's height
    // remains.
    return FontHeight(dc, Font::Heading) + count * FontHeight(dc, Font::Text);
}
