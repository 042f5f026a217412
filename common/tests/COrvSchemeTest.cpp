/*
 * Pins the colours, fonts and palette that COrvScheme hands out, together with its two helpers:
 * CSchemeFontCache, which reads and parses font descriptions, and CRIFFPalette, which builds a
 * palette from resource bytes. Colours need no preparation. Fonts and the palette come from a
 * satellite bundle, so those tests run on a fixture that sets the locale first. The cache and the
 * palette builder are also tested alone, with an in-memory reader and hand-made byte strings, to
 * reach missing and malformed input.
 */
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/CRIFFPalette.h"
#include "VelUtilities/CSchemeFontCache.h"
#include "VelUtilities/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

using platform::gdi::CDC;
using platform::gdi::CFont;
using platform::gdi::CPalette;
using platform::gdi::DeviceCaps;
using platform::gdi::FW_BOLD;
using platform::gdi::FW_NORMAL;
using platform::gdi::FW_SEMIBOLD;
using platform::gdi::GetObject;
using platform::gdi::GetPaletteEntries;
using platform::gdi::HFONT;
using platform::gdi::HPALETTE;
using platform::gdi::LOGFONT;
using platform::gdi::PALETTEENTRY;
using platform::gdi::PC_NOCOLLAPSE;
using platform::gdi::RGB;

namespace {

struct ColorCase {
    COrvScheme::E_COLOR color;
    COLORREF rgb;
};

TEST(COrvScheme, ColoursByEnumerationValue)
{
    const ColorCase cases[] = {
        {COrvScheme::CLR_DLG_GRID_HEADER, RGB(243, 233, 221)},
        {COrvScheme::CLR_LIGHT_BLUE, RGB(110, 166, 218)},
        {COrvScheme::CLR_LIST_SELECT_BACK, RGB(25, 24, 129)},
        {COrvScheme::CLR_DIALOG_BACK, 0x00E7D1B9},
        {COrvScheme::CLR_SERIES_PIE, RGB(103, 98, 10)},
        {COrvScheme::CLR_STRIPE_TARGET, RGB(255, 255, 132)},
        {COrvScheme::CLR_PIE_14, RGB(255, 70, 120)},
        {COrvScheme::CLR_LOGBOOK_CELL_BACK, RGB(231, 231, 239)},
        {COrvScheme::CLR_TRANSPARENT, 0x00FF00FF},
        {COrvScheme::CLR_LIGHT_GREY, RGB(223, 223, 223)},
        {COrvScheme::CLR_BUTTON_SHADOW, RGB(160, 160, 164)},
        {COrvScheme::CLR_GRID_LINES_LIGHT, RGB(255, 255, 255)},
    };
    for (const ColorCase& c : cases) EXPECT_EQ(COrvScheme::GetRGBColor(c.color), c.rgb) << c.color;
}

TEST(COrvScheme, PaletteRelativeColoursRoundTrip)
{
    // A palette-relative colour is the plain one with 2 in its top byte, so 0x00FF00FF becomes
    // 0x02FF00FF.
    EXPECT_EQ(COrvScheme::GetPalRGBColor(COrvScheme::CLR_TRANSPARENT), 0x00FF00FFu + 0x02000000u);
    for (int i = 0; i < COrvScheme::kColorCount; ++i) {
        const auto color = static_cast<COrvScheme::E_COLOR>(i);
        const COLORREF relative = COrvScheme::GetPalRGBColor(color);
        EXPECT_EQ(relative >> 24, 0x02u);
        // Masking off the top byte must give back the plain colour, which ties the two lookups to
        // the same table.
        EXPECT_EQ(relative & 0xFFFFFF, COrvScheme::GetRGBColor(color));
    }
}

TEST(COrvScheme, ValuesOutsideTheTableGiveBlack)
{
    // An enumeration value cast from a number above or below the table must give 0, not read
    // beside it.
    EXPECT_EQ(COrvScheme::GetRGBColor(static_cast<COrvScheme::E_COLOR>(61)), 0u);
    EXPECT_EQ(COrvScheme::GetRGBColor(static_cast<COrvScheme::E_COLOR>(-1)), 0u);
}

class COrvSchemeSatellite : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without the
    // satellite that supplies its fonts and palette.
    void SetUp() override { ASSERT_TRUE(VelUtilities::SetLocale(1033)); }
};

TEST_F(COrvSchemeSatellite, EveryFontHasADescription)
{
    for (int i = 0; i < COrvScheme::kFontCount; ++i) {
        // Starts at a value no description is expected to give, so the check for 0 below proves
        // that GetFontInf wrote the character set.
        std::uint8_t charSet = 99;
        double points = 0;
        char face[64] = {};
        const int length =
            COrvScheme::GetFontInf(charSet, points, face, sizeof face, static_cast<COrvScheme::E_FONT>(i));
        EXPECT_GT(length, 0) << i;
        EXPECT_EQ(length, static_cast<int>(std::strlen(face)));
        EXPECT_GT(points, 0.0) << i;
        EXPECT_EQ(charSet, 0) << i;
    }
}

TEST_F(COrvSchemeSatellite, FaceIsCutToTheBuffer)
{
    std::uint8_t charSet = 0;
    double points = 0;
    // Room for two characters and the terminator. "Arial" becomes "Ar", and the length returned is
    // that of the cut name, 2, not the full 5.
    char face[3];
    EXPECT_EQ(COrvScheme::GetFontInf(charSet, points, face, sizeof face, COrvScheme::FNT_DIALOG), 2);
    EXPECT_STREQ(face, "Ar");
}

TEST_F(COrvSchemeSatellite, LogFontHeightIsTruncatedFromPointsAtTheDeviceResolution)
{
    DeviceCaps caps;
    caps.logPixelsY = 96;
    CDC dc;
    dc.CreateIC(caps);
    LOGFONT lf;
    // Filled without a terminator, so the comparison with "Arial" passes only if CreateLogFont
    // ends the name itself.
    std::memset(lf.lfFaceName, 'x', sizeof lf.lfFaceName);
    // The dialog font is Arial, character set 0, 8 points: 8 * 96 / 72 = 10.67.
    COrvScheme::CreateLogFont(lf, &dc, COrvScheme::FNT_DIALOG, 0, FW_SEMIBOLD, true, true, false, 3, 2, 1);
    EXPECT_EQ(lf.lfHeight, 10);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfWeight, FW_SEMIBOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfStrikeOut, 1);
    EXPECT_EQ(lf.lfUnderline, 0);
    EXPECT_EQ(lf.lfCharSet, 0);
    EXPECT_EQ(lf.lfOutPrecision, 3);
    EXPECT_EQ(lf.lfClipPrecision, 2);
    EXPECT_EQ(lf.lfQuality, 1);
    EXPECT_EQ(lf.lfPitchAndFamily, 0);
    EXPECT_STREQ(lf.lfFaceName, "Arial");

    // A size other than 0 replaces the 8 points of the scheme: 12 * 96 / 72 = 16. The same
    // structure is reused, so the strike-out flag set by the first call must also be cleared.
    COrvScheme::CreateLogFont(lf, &dc, COrvScheme::FNT_DIALOG, 12, FW_NORMAL, false, false, true, 0, 0, 0);
    EXPECT_EQ(lf.lfHeight, 16);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfStrikeOut, 0);
}

TEST_F(COrvSchemeSatellite, CreateFontUsesTheSchemeSizeUnlessGivenOne)
{
    DeviceCaps caps;
    // At 144 dots per inch the scheme's 8 points give 8 * 144 / 72 = 16, and the 12 points asked
    // for give 24.
    caps.logPixelsY = 144;
    CDC dc;
    dc.CreateIC(caps);
    CFont scheme, twelve;
    scheme.Attach(COrvScheme::CreateFont(&dc, COrvScheme::FNT_DIALOG, 0, FW_BOLD, false, false, false, 7, 7, 7));
    twelve.Attach(COrvScheme::CreateFont(&dc, COrvScheme::FNT_DIALOG, 12, FW_BOLD, false, false, false, 7, 7, 7));
    LOGFONT lf;
    ASSERT_TRUE(GetObject(static_cast<HFONT>(scheme), lf));
    EXPECT_EQ(lf.lfHeight, 16);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    // The trailing 7s passed to CreateFont do not reach the font: quality and output precision
    // read back as 0, unlike in CreateLogFont, which stores what it is given.
    EXPECT_EQ(lf.lfQuality, 0);
    EXPECT_EQ(lf.lfOutPrecision, 0);
    ASSERT_TRUE(GetObject(static_cast<HFONT>(twelve), lf));
    EXPECT_EQ(lf.lfHeight, 24);
}

TEST_F(COrvSchemeSatellite, PaletteComesFromTheSatelliteAndStays)
{
    const HPALETTE palette = COrvScheme::GetPalette();
    ASSERT_NE(palette, nullptr);
    // A second call must return the same handle, so callers can hold on to it and compare it.
    EXPECT_EQ(COrvScheme::GetPalette(), palette);
    // With no buffer and a count of 0, GetPaletteEntries reports how many entries the palette has.
    EXPECT_GE(GetPaletteEntries(palette, 0, 0, nullptr), 16u);
    PALETTEENTRY first;
    GetPaletteEntries(palette, 0, 1, &first);
    // The first entry has the same red, green and blue as CLR_DLG_GRID_HEADER.
    EXPECT_EQ(first, (PALETTEENTRY{243, 233, 221, PC_NOCOLLAPSE}));
}

TEST(COrvSchemeBundles, EveryLanguageDescribesEveryFontAndThePalette)
{
    // The folder of the built bundles comes from the environment, and the test fails at once when
    // the variable is not set.
    const char* bin = std::getenv("BEACON_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    for (const char* lang : {"ENU", "ENG"}) {
        SCOPED_TRACE(lang);
        // Opened directly instead of through SetLocale, which keeps the first satellite it loaded
        // and so could not show both languages in one run.
        auto bundle = platform::locale::SatelliteBundle::Load(std::string(bin) + "/VelUtilities" + lang + ".rcc");
        ASSERT_TRUE(bundle);
        for (int i = 0; i < COrvScheme::kFontCount; ++i) {
            // StringId maps the font number to the string id, so a bundle lacking one description
            // fails here with that font's number.
            const auto text = bundle->FindString(CSchemeFontCache::StringId(i));
            ASSERT_TRUE(text.has_value()) << i;
            const CSchemeFontCache::Entry entry = CSchemeFontCache::Parse(*text);
            EXPECT_FALSE(entry.face.empty()) << i;
            EXPECT_GT(entry.points, 0.0) << i;
        }
        const auto palette = bundle->ReadFile("palette/213.pal");
        ASSERT_TRUE(palette.has_value());
        CPalette built;
        built.Attach(CRIFFPalette::Create(*palette));
        EXPECT_GT(built.GetEntryCount(), 0u);
    }
}

TEST(CSchemeFontCache, ReadsEachDescriptionOnce)
{
    std::map<std::uint32_t, int> reads;
    // The cache gets its text through this callback, which counts the reads for each id. It refers
    // to the map above, so the map has to outlive the cache.
    CSchemeFontCache cache([&](std::uint32_t id) -> std::optional<std::string> {
        ++reads[id];
        if (id == 341) return std::string("Arial\t0\t8");
        return std::nullopt;
    });
    EXPECT_EQ(cache.Get(COrvScheme::FNT_DIALOG).face, "Arial");
    EXPECT_EQ(cache.Get(COrvScheme::FNT_DIALOG).points, 8.0);
    // Two lookups of the dialog font, one read: a description that was found is kept.
    EXPECT_EQ(reads[341], 1);
    // A missing description stays empty and is asked again.
    EXPECT_TRUE(cache.Get(COrvScheme::FNT_MENU).face.empty());
    EXPECT_TRUE(cache.Get(COrvScheme::FNT_MENU).face.empty());
    EXPECT_EQ(reads[346], 2);
    // Fonts are numbered 0 to 15, so 16 is one past the end and gives an empty entry.
    EXPECT_TRUE(cache.Get(16).face.empty());
}

TEST(CSchemeFontCache, StringIdsAreNotInEnumerationOrder)
{
    // The position is the font number and the value its string id: font 1 reads 346 and font 4
    // reads 342. Sorting this list would pair fonts with the descriptions of others.
    const std::uint32_t ids[] = {341, 346, 347, 345, 342, 348, 343, 344, 349, 351, 350, 352, 353, 354, 355, 356};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(CSchemeFontCache::StringId(i), ids[i]);
}

struct ParseCase {
    const char* text;
    const char* face;
    int charSet;
    double points;
};

TEST(CSchemeFontCache, ParsesDescriptions)
{
    // Fields are face, character set and points, split at tabs. A run of tabs counts as one
    // separator, missing fields become 0 and a fourth field is ignored. In the long name, 31
    // characters of face, a tab, "0" and another tab make 34, so the 35th and last character read
    // is the "1" of "12".
    const ParseCase cases[] = {
        {"Arial\t0\t8", "Arial", 0, 8.0},
        {"Times New Roman\t\t\t1\t10.5", "Times New Roman", 1, 10.5},
        {"Arial", "Arial", 0, 0.0},
        {"Arial\t2", "Arial", 2, 0.0},
        {"", "", 0, 0.0},
        {"MS Sans Serif\t128\t9\tignored", "MS Sans Serif", 128, 9.0},
        // Only 35 characters are read: the size is cut to "1".
        {"A face name that is rather long\t0\t12", "A face name that is rather long", 0, 1.0},
        {"Mäßig\t0\t7", "Mäßig", 0, 7.0},
    };
    for (const ParseCase& c : cases) {
        const CSchemeFontCache::Entry e = CSchemeFontCache::Parse(c.text);
        EXPECT_EQ(e.face, c.face) << c.text;
        EXPECT_EQ(e.charSet, c.charSet) << c.text;
        EXPECT_EQ(e.points, c.points) << c.text;
    }
}

// Builds a palette resource in memory. The declared length is a parameter of its own, so that a
// case can make it disagree with the bytes that follow, and the tags can be replaced to spoil the
// header.
std::string RiffPalette(std::uint32_t dataLength, const std::string& data, const char* riff = "RIFF",
                        const char* pal = "PAL ")
{
    // The four zero bytes are the RIFF size. The valid cases still give a palette, so Create does
    // not depend on that field. Each tag must have at least four characters, because exactly four
    // are copied.
    std::string out = std::string(riff, 4) + std::string(4, '\0') + std::string(pal, 4) + "data";
    // The length is written low byte first, so 12 becomes 0C 00 00 00.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((dataLength >> (8 * i)) & 0xFF);
    return out + data;
}

struct PaletteCase {
    const char* name;
    std::string resource;
    unsigned entries; // 0: no palette
};

TEST(CRIFFPalette, BuildsFromTheDataChunk)
{
    // The length is given because the text holds zero bytes; without it the string would end after
    // three.
    const std::string eight("\x01\x02\x03\x00\x04\x05\x06\x00", 8);
    // An entry takes four bytes, three for the colour and one more. A length of 6 leaves two bytes
    // after the first entry, too few for a colour, and the whole palette is refused. A length of 7
    // leaves three, enough to pass, but only the complete entry is counted.
    const PaletteCase cases[] = {
        {"two entries", RiffPalette(8, eight), 2},
        {"second entry passes the end", RiffPalette(6, eight), 0},
        // Seven bytes count one entry; the trailing part holds a whole colour.
        {"partial last entry with its colour", RiffPalette(7, eight), 1},
        {"not RIFF", RiffPalette(8, eight, "RIFX"), 0},
        {"not a palette", RiffPalette(8, eight, "RIFF", "WAVE"), 0},
        {"shorter than its length", RiffPalette(12, eight), 0},
        {"no entries", RiffPalette(0, ""), 0},
        {"truncated header", std::string("RIFF\0\0", 6), 0},
    };
    for (const PaletteCase& c : cases) {
        // A new palette for each case, so a refused resource shows as 0 entries and not as the
        // count of the case before.
        CPalette palette;
        palette.Attach(CRIFFPalette::Create(c.resource));
        EXPECT_EQ(palette.GetEntryCount(), c.entries) << c.name;
    }
    CPalette two;
    two.Attach(CRIFFPalette::Create(RiffPalette(8, eight)));
    PALETTEENTRY entries[2];
    ASSERT_EQ(GetPaletteEntries(two, 0, 2, entries), 2u);
    // The fourth byte of both entries is 0 in the resource, yet the flags read PC_NOCOLLAPSE:
    // Create sets them itself.
    EXPECT_EQ(entries[0], (PALETTEENTRY{1, 2, 3, PC_NOCOLLAPSE}));
    EXPECT_EQ(entries[1], (PALETTEENTRY{4, 5, 6, PC_NOCOLLAPSE}));
}

} // namespace
