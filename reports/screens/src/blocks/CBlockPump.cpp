/*
 * Prints the pump status and one basal profile with its time segments. The block with index 0 adds
 * the heading, the status line and, while the pump is on, the active profile number; a block of
 * any index then prints the profile at its position in the pump's list, provided the pump is on.
 * Height repeats the same decisions on freshly read data, so each condition or line changed in
 * Draw has its counterpart there.
 */
#include "reports/screens/src/blocks/CBlockPump.h"

#include "reports/common/COrvControlModuleExt.h"

#include "VelUtilities/CLocaleDateTime.h"
#include "platform/locale/Locale.h"

#include <charconv>
#include <cmath>

using namespace VELORVIADATALib;
using namespace VELMETAPATIENTLib;
namespace gdi = platform::gdi;

namespace {

struct PumpState {
    bool on = false;
    TaskArray<_S_BASAL_PROFILE> profiles;
    std::int16_t count = 0;
};

// The rate with one decimal and a point, whatever the locale.
std::string Rate(double unitsPerHour)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, unitsPerHour, std::chars_format::fixed, 1).ptr;
    return std::string(text, end);
}

} // namespace

int CBlockPump::Draw(gdi::CDC* dc, platform::print::CPrintInfo*, const gdi::CRect& rect)
{
    if (!m_pReport) return rect.top;
    auto pump = Patient<IPump>();
    Pen pen(dc, rect);
    std::int32_t status = 0;
    if (index_ == 0) {
        pen.Use(Font::Heading);
        pen.Line(0, String(171));
        pen.Use(Font::Text);
        platform::com::CheckHr(pump->GetPumpStatus(&status));
        // Only status 1 counts as on; any other value takes the second string and ends the block
        // after this line.
        pen.Line(1, String(status == 1 ? 169 : 170));
        if (status == 1) {
            std::int16_t active = 0;
            platform::com::CheckHr(pump->GetActiveProfileNumber(&active));
            pen.Line(1, Format(172, {std::to_string(active)}));
        }
    }
    platform::com::CheckHr(pump->GetPumpStatus(&status)); // read again
    if (status != 1) return pen.Y();
    _S_BASAL_PROFILE* raw = nullptr;
    std::int16_t count = 0;
    platform::com::CheckHr(pump->GetAllBasalProfiles(&raw, &count));
    const TaskArray<_S_BASAL_PROFILE> profiles(raw);
    if (index_ >= count) return pen.Y(); // the pump on without this profile: nothing to print
    // index_ is a position in the array, whereas the number printed below comes from the record
    // and may differ from it.
    const _S_BASAL_PROFILE& profile = profiles[index_];
    CLocaleDateTime pictures(platform::locale::UserDefaultLocale(), ThisControlModule().GetLocale());
    pen.Use(Font::SubHeading);
    pen.Line(1, Format(173, {std::to_string(profile.nProfileNumber)}));
    pen.Use(Font::Text);
    BSTR name = nullptr, abbreviation = nullptr;
    platform::com::CheckHr(SystemData<IInsulins>()->GetInsulinName(profile.eInsulin, &name, &abbreviation));
    SysFreeString(abbreviation);
    pen.Line(2, Format(174, {Take(name)}));
    pen.Line(2, Format(175, {pictures.Format(profile.dtDateTime, "%l")}));
    pen.Line(2, Format(176, {pictures.Format(profile.dtDateTime, "%g")}));
    pen.Use(Font::Section);
    pen.Line(2, String(177));
    pen.Use(Font::Text);
    // At most 12 segments are used, and Height applies the same limit.
    const int segments = std::min<int>(profile.nNumSegments, 12);
    for (int s = 0; s < segments; ++s) {
        const _S_BASAL_SEGMNT& segment = profile.basalSegments[s];
        // A segment ends one minute before the next begins, and the last wraps to the first.
        // Starts at 0:00 and 6:00 (0.25) give ends of 5:59 and 23:59. With zero segments the loop
        // does not run, so the remainder never divides by zero.
        const double nextStart = profile.basalSegments[(s + 1) % segments].dtStartTime;
        const double timeOfDay = nextStart - std::floor(nextStart);
        const double end = timeOfDay < 0.5 / 1440 ? 1439.0 / 1440 : timeOfDay - 1.0 / 1440;
        pen.Line(3, Format(178, {pictures.Format(segment.dtStartTime, "%g"), pictures.Format(end, "%g"),
                                 Rate(segment.dFlowRate)}));
    }
    return pen.Y();
}

int CBlockPump::Height(gdi::CDC* dc)
{
    auto pump = Patient<IPump>();
    std::int32_t status = 0;
    platform::com::CheckHr(pump->GetPumpStatus(&status));
    const int h12 = FontHeight(dc, Font::Text);
    int height = 0;
    // Two text lines while the pump is on (status and active profile number), otherwise the status
    // line alone.
    if (index_ == 0) height += FontHeight(dc, Font::Heading) + h12 * (status == 1 ? 2 : 1);
    if (status != 1) return height;
    _S_BASAL_PROFILE* raw = nullptr;
    std::int16_t count = 0;
    platform::com::CheckHr(pump->GetAllBasalProfiles(&raw, &count));
    const TaskArray<_S_BASAL_PROFILE> profiles(raw);
    if (index_ >= count) return height;
    const int segments = std::min<int>(profiles[index_].nNumSegments, 12);
    // The 3 stands for the insulin line and the two lines made from dtDateTime; with four segments
    // that makes 7 text lines.
    return height + FontHeight(dc, Font::SubHeading) + FontHeight(dc, Font::Section) + (3 + segments) * h12;
}
