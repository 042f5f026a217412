/*
 * Sorts the seven days into two lists, work days and days off, and prints each list on a line of
 * its own. Both lines are drawn even when a list is empty, so the height is fixed.
 */
#include "reports/screens/src/blocks/CBlockWorkdays.h"

using namespace VELMETAPATIENTLib;
namespace gdi = platform::gdi;

int CBlockWorkdays::Draw(gdi::CDC* dc, platform::print::CPrintInfo*, const gdi::CRect& rect)
{
    if (!m_pReport) return rect.top;
    Pen pen(dc, rect);
    pen.Use(Font::Heading);
    pen.Line(0, String(113));
    pen.Use(Font::Text);
    _S_WORKDAYS days{};
    platform::com::CheckHr(Patient<IWorkdays>()->GetWorkdays(&days));
    const std::string separator = GetListSeparator();
    const std::int32_t flags[] = {days.bSunday,   days.bMonday, days.bTuesday, days.bWednesday,
                                  days.bThursday, days.bFriday, days.bSaturday};
    std::string work, off;
    // The flags and the strings must keep the same order: d = 1 pairs bMonday with string 117.
    for (int d = 0; d < 7; ++d) AppendListItem(flags[d] ? work : off, String(116 + d), separator);
    pen.Line(1, String(114) + work);
    pen.Line(1, String(115) + off);
    return pen.Y();
}

int CBlockWorkdays::Height(gdi::CDC* dc) { return FontHeight(dc, Font::Heading) + 2 * FontHeight(dc, Font::Text); }
