/*
 * Shared drawing and text helpers for report blocks. The draw calls return the y just below the
 * line, so a caller can use one result as the top of the next line.
 */
#include "VelReport/CBlock.h"

#include "VelReport/VelReport.h"
#include "platform/sys/Utf.h"

#include <algorithm>

using platform::gdi::CDC;
using platform::gdi::CPoint;
using platform::gdi::CRect;

namespace {

// DT_NOPREFIX draws an ampersand as itself instead of underlining the next character.
constexpr unsigned kOneLine = platform::gdi::DT_SINGLELINE | platform::gdi::DT_NOPREFIX;
constexpr std::size_t kMaxResourceChars = 200;

} // namespace

int CBlock::DrawLine(CDC* dc, const CPoint& at, const std::string& text)
{
    if (!dc) return at.y;
    const platform::gdi::CSize extent = dc->GetTextExtent(text);
    CRect rect(at.x, at.y, at.x + extent.cx, at.y + extent.cy);
    dc->DrawText(text, rect, kOneLine);
    return at.y + extent.cy;
}

int CBlock::DrawLineCentered(CDC* dc, const CPoint& at, const std::string& text, int width)
{
    if (!dc) return at.y;
    const platform::gdi::CSize extent = dc->GetTextExtent(text);
    // The rectangle spans the given width, not the text's own, because DT_CENTER centres within
    // it.
    CRect rect(at.x, at.y, at.x + width, at.y + extent.cy);
    dc->DrawText(text, rect, kOneLine | platform::gdi::DT_CENTER);
    return at.y + extent.cy;
}

int CBlock::WidestStringWidth(CDC* dc, const std::vector<std::string>& texts)
{
    int widest = 0;
    if (!dc) return widest;
    for (const std::string& text : texts) widest = std::max(widest, static_cast<int>(dc->GetTextExtent(text).cx));
    return widest;
}

std::string CBlock::GetResource(short id, const platform::locale::SatelliteBundle* module)
{
    if (!module) module = VelReport::GetResourceModule();
    // A negative id would turn into a huge unsigned number in the cast below, so it yields empty
    // text, as does having no module at all.
    if (!module || id < 0) return {};
    const std::optional<std::string> text = module->FindString(static_cast<std::uint32_t>(id));
    return text ? std::string(platform::sys::Utf8Prefix(*text, kMaxResourceChars)) : std::string();
}
