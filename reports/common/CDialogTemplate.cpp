/*
 * Reads a dialog's size, font and texts from a satellite bundle's table and converts dialog units
 * to pixels and HIMETRIC. Find() checks the reserved rows and moves the remaining rows into the
 * object. Each conversion builds on the one before: BaseUnits() measures the font, ToPixels()
 * scales by it, and the two size methods scale the stored width and height. The font is measured
 * again on every call, as nothing is cached.
 */
#include "reports/common/CDialogTemplate.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiObjects.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include "platform/locale/DialogTable.h"

namespace gdi = platform::gdi;

namespace {

// One HIMETRIC unit is 0.01 mm, and an inch is 25.4 mm.
constexpr double kHimetricPerInch = 2540.0;

// Reads a decimal number from the front of `text` and drops it and the
// blanks after it; nothing when there is none.
template <class T>
std::optional<T> TakeNumber(std::string_view& text)
{
    T value{};
    // from_chars ignores the locale and skips no leading blanks, so a text that starts with a
    // blank yields nothing.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return value;
}

// Goes through double, so the product cannot overflow an int, and rounds halves away from zero: 2
// * 7 / 4 = 3.5 gives 4.
int MulDiv(int value, int numerator, int denominator)
{
    return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
}

} // namespace

std::optional<CDialogTemplate> CDialogTemplate::Find(const platform::locale::SatelliteBundle* bundle, unsigned id)
{
    auto table = platform::locale::ReadDialogTable(bundle, id);
    if (!table) return std::nullopt;

    CDialogTemplate found;
    found.id_ = id;
    const auto size = table->find(kSizeRow);
    if (size == table->end()) return std::nullopt;
    // A view into the table's own string, so it must not be used after the rows are erased below.
    std::string_view text = size->second;
    const auto width = TakeNumber<int>(text);
    const auto height = TakeNumber<int>(text);
    if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    found.widthDlu_ = *width;
    found.heightDlu_ = *height;
    if (const auto font = table->find(kFontRow); font != table->end()) {
        std::string_view fontText = font->second;
        const auto points = TakeNumber<double>(fontText);
        // A font row may be absent, but one that is present needs a positive size and a face name;
        // otherwise the whole template is refused. "8.5 Some Face" gives 8.5 points and "Some
        // Face", blanks inside the name kept.
        if (!points || *points <= 0 || fontText.empty()) return std::nullopt;
        found.points_ = *points;
        found.face_ = std::string(fontText);
    }
    // Takes the reserved rows out, so that Text() finds only captions and control texts.
    table->erase(kSizeRow);
    table->erase(kFontRow);
    found.texts_ = std::move(*table);
    return found;
}

std::string CDialogTemplate::Text(std::uint32_t controlId) const
{
    const auto it = texts_.find(controlId);
    return it == texts_.end() ? std::string() : it->second;
}

gdi::SIZE CDialogTemplate::BaseUnits() const
{
    if (face_.empty()) return {kSystemBaseX, kSystemBaseY};
    gdi::CDC screen;
    if (!screen.CreateIC(gdi::ScreenDeviceCaps())) return {kSystemBaseX, kSystemBaseY};
    gdi::LOGFONT description;
    // A negative height asks for the character height without internal leading. Points are 1/72
    // inch: 8 points at 96 pixels per inch are 10.67, so -11.
    description.lfHeight = -static_cast<std::int32_t>(std::lround(points_ * screen.GetDeviceCaps(gdi::LOGPIXELSY) / 72.0));
    description.lfWeight = gdi::FW_NORMAL;
    std::strncpy(description.lfFaceName, face_.c_str(), sizeof(description.lfFaceName) - 1);
    gdi::CFont font;
    if (!font.CreateFontIndirect(description)) return {kSystemBaseX, kSystemBaseY};
    const gdi::HFONT previous = screen.SelectObject(static_cast<gdi::HFONT>(font));
    // The average width of the Latin letters and the font's height, as the
    // dialog manager measures them.
    const gdi::CSize letters = screen.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    gdi::TEXTMETRIC metrics;
    const bool measured = screen.GetTextMetrics(metrics);
    // The old font goes back before `font` is destroyed, as a selected font must not be deleted;
    // this also has to happen ahead of the early return below.
    screen.SelectObject(previous);
    if (!measured || letters.cx <= 0 || metrics.tmHeight <= 0) return {kSystemBaseX, kSystemBaseY};
    // Dividing the width of 52 letters by 26 gives twice the average; adding 1 and halving rounds
    // it. A width of 338 gives 13, then 7.
    return {(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

gdi::RECT CDialogTemplate::ToPixels(const gdi::RECT& dialogUnits) const
{
    const gdi::SIZE base = BaseUnits();
    // With base units of 6 by 13, 200 by 100 dialog units become 300 by 163 pixels, the height
    // rounded up from 162.5.
    return {MulDiv(dialogUnits.left, base.cx, 4), MulDiv(dialogUnits.top, base.cy, 8),
            MulDiv(dialogUnits.right, base.cx, 4), MulDiv(dialogUnits.bottom, base.cy, 8)};
}

gdi::SIZE CDialogTemplate::SizeInPixels() const
{
    const gdi::RECT pixels = ToPixels({0, 0, widthDlu_, heightDlu_});
    return {pixels.right, pixels.bottom};
}

gdi::SIZE CDialogTemplate::SizeInHimetric() const
{
    const gdi::SIZE pixels = SizeInPixels();
    const gdi::DeviceCaps screen = gdi::ScreenDeviceCaps();
    // 300 pixels at 96 per inch are 7937.5, rounded to 7938.
    return {static_cast<int>(std::lround(pixels.cx * kHimetricPerInch / screen.logPixelsX)),
            static_cast<int>(std::lround(pixels.cy * kHimetricPerInch / screen.logPixelsY))};
}
