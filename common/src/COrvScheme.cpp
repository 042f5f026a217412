/*
 * Supplies the scheme's colours, fonts and palette to drawing code. Colours come from a fixed
 * table, font settings from a cache that reads its strings from the satellite bundle, and the
 * palette from a file in that bundle. Font cache and palette are function-local statics, made at
 * first use and shared by the callers from then on. A font request runs from CreateFont through
 * CreateLogFont to GetFontInf.
 */
#include "VelUtilities/COrvScheme.h"

#include "VelUtilities/CEnumText.h"
#include "VelUtilities/CRIFFPalette.h"
#include "VelUtilities/CSchemeFontCache.h"
#include "VelUtilities/Locale.h"

#include <cstring>

using platform::gdi::CPalette;
using platform::gdi::CreateFontIndirect;
using platform::gdi::HDC;
using platform::gdi::HFONT;
using platform::gdi::HPALETTE;
using platform::gdi::LF_FACESIZE;
using platform::gdi::LOGFONT;
using platform::gdi::LOGPIXELSY;
using platform::gdi::RGB;
using platform::gdi::ScreenDeviceCaps;

namespace {

// The enum value is the index, so the order must follow E_COLOR, and an entry put in the middle
// shifts those after it. Too few entries would still compile and leave the rest black.
constexpr COLORREF kColors[COrvScheme::kColorCount] = {
    RGB(243, 233, 221), RGB(209, 213, 217), RGB(185, 209, 231), RGB(110, 166, 218), RGB(243, 233, 221), // 0-4
    RGB(0, 0, 0),       RGB(25, 25, 129),   RGB(255, 255, 255), RGB(160, 160, 164), RGB(25, 24, 129),   // 5-9
    RGB(255, 255, 255), RGB(185, 209, 231), RGB(25, 25, 129),   RGB(255, 255, 255), RGB(255, 255, 255), // 10-14
    RGB(255, 0, 0),     RGB(255, 0, 0),     RGB(0, 0, 128),     RGB(128, 0, 0),     RGB(103, 98, 10),   // 15-19
    RGB(255, 0, 0),     RGB(128, 128, 128), RGB(0, 0, 0),       RGB(255, 255, 132), RGB(0, 0, 0),       // 20-24
    RGB(83, 232, 11),   RGB(0, 0, 255),     RGB(0, 255, 0),     RGB(255, 255, 0),   RGB(255, 0, 0),     // 25-29
    RGB(255, 255, 0),   RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(0, 0, 255),     RGB(255, 255, 0),   // 30-34
    RGB(255, 0, 0),     RGB(0, 170, 255),   RGB(120, 0, 180),   RGB(255, 150, 0),   RGB(255, 70, 120),  // 35-39
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(255, 255, 255), RGB(209, 213, 217), RGB(0, 0, 0),       // 40-44
    RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255), RGB(0, 0, 132),     RGB(231, 231, 239), // 45-49
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 0, 255),   RGB(223, 223, 223), RGB(128, 128, 128), // 50-54
    RGB(192, 192, 192), RGB(0, 0, 0),       RGB(192, 192, 192), RGB(160, 160, 164), RGB(128, 128, 128), // 55-59
    RGB(255, 255, 255),                                                                                 // 60
};

// A high byte of 2 marks a COLORREF as palette-relative, as the PALETTERGB macro does, and GDI
// then matches it to the selected palette.
constexpr COLORREF kPaletteRelative = 0x02000000;
// Face names of the scheme are read through a 64-byte buffer.
constexpr int kFaceBuffer = 64;

CSchemeFontCache& Fonts()
{
    // The bundle is fetched anew for each string and not captured, and without one the lookup
    // answers with no string.
    static CSchemeFontCache fonts([](std::uint32_t id) -> std::optional<std::string> {
        const platform::locale::SatelliteBundle* satellite = VelUtilities::GetErrorModule();
        return satellite ? satellite->FindString(id) : std::nullopt;
    });
    return fonts;
}

CPalette& ThePalette()
{
    static CPalette palette;
    return palette;
}

} // namespace

// A value outside the table gives 0, which is black.
COLORREF COrvScheme::GetRGBColor(E_COLOR color) { return color >= 0 && color < kColorCount ? kColors[color] : 0; }

// Adding works like setting the bit, because table colours leave the high byte at zero: white,
// 0x00FFFFFF, becomes 0x02FFFFFF.
COLORREF COrvScheme::GetPalRGBColor(E_COLOR color) { return GetRGBColor(color) + kPaletteRelative; }

int COrvScheme::GetFontInf(std::uint8_t& charSet, double& points, char* face, int faceSize, E_FONT font)
{
    const CSchemeFontCache::Entry& entry = Fonts().Get(font);
    charSet = entry.charSet;
    points = entry.points;
    return CopyTextToBuffer(entry.face, face, faceSize);
}

void COrvScheme::CreateLogFont(LOGFONT& out, HDC dc, E_FONT font, double points, int weight, bool italic,
                               bool strikeOut, bool underline, std::uint8_t outPrecision, std::uint8_t clipPrecision,
                               std::uint8_t quality)
{
    std::uint8_t charSet = 0;
    double schemePoints = 0.0;
    char face[kFaceBuffer] = {};
    GetFontInf(charSet, schemePoints, face, kFaceBuffer, font);

    // Clears the fields that are not set below.
    out = LOGFONT{};
    // A size of zero or less asks for the scheme's own size.
    const double size = points > 0.0 ? points : schemePoints;
    const int pixelsPerInch = dc ? dc->GetDeviceCaps(LOGPIXELSY) : ScreenDeviceCaps().logPixelsY;
    // A point is 1/72 inch: 10 points at 96 pixels per inch make 13.33, cut to 13. GDI reads a
    // positive height as the cell height, not the character height.
    out.lfHeight = static_cast<std::int32_t>(pixelsPerInch * size * (1.0 / 72.0));
    out.lfWeight = weight;
    out.lfItalic = italic ? 1 : 0;
    out.lfStrikeOut = strikeOut ? 1 : 0;
    out.lfUnderline = underline ? 1 : 0;
    out.lfCharSet = charSet;
    out.lfOutPrecision = outPrecision;
    out.lfClipPrecision = clipPrecision;
    out.lfQuality = quality;
    CopyTextToBuffer(face, out.lfFaceName, LF_FACESIZE);
}

// Each call makes a new font that the caller has to keep and free, as COrvMenuPlugIn does with its
// font members.
HFONT COrvScheme::CreateFont(HDC dc, E_FONT font, double points, int weight, bool italic, bool strikeOut,
                             bool underline, std::uint8_t, std::uint8_t, std::uint8_t)
{
    LOGFONT description;
    CreateLogFont(description, dc, font, points, weight, italic, strikeOut, underline, 0, 0, 0);
    return CreateFontIndirect(description);
}

HPALETTE COrvScheme::GetPalette()
{
    CPalette& palette = ThePalette();
    // Once loaded, the palette is kept. If bundle or file is missing the handle stays empty, so
    // the next call tries again. The static object goes on owning the handle, so callers must not
    // delete it.
    if (!palette.GetSafeHandle()) {
        const platform::locale::SatelliteBundle* satellite = VelUtilities::GetErrorModule();
        const auto resource = satellite ? satellite->ReadFile("palette/213.pal") : std::nullopt;
        if (resource) palette.Attach(CRIFFPalette::Create(*resource));
    }
    return palette;
}
