#pragma once
// The system's look in one place: 61 fixed colours, 16 fonts whose
// descriptions come from VelUtilities' satellite bundle (so they follow the
// language in use), and the application palette. Static only; user-interface
// thread only.
#include "platform/gdi/CDC.h"

#include <cstdint>

class COrvScheme {
public:
    enum E_COLOR {
        CLR_DLG_GRID_HEADER = 0,
        CLR_DLG_GRID_LINES = 1,
        CLR_SHEET_BACK = 2,
        CLR_LIGHT_BLUE = 3,
        CLR_FRAME_BACK = 4,
        CLR_MENU_TEXT = 5,
        CLR_MENU_SELECT_BACK = 6,
        CLR_MENU_SELECT_TEXT = 7,
        CLR_MENU_DISABLED_TEXT = 8,
        CLR_LIST_SELECT_BACK = 9,
        CLR_LIST_SELECT_TEXT = 10,
        CLR_DIALOG_BACK = 11,
        CLR_TITLE_BACK = 12,
        CLR_TITLE_TEXT = 13,
        CLR_SERIES_ALL = 14,
        CLR_SERIES_HI = 15,
        CLR_SERIES_LO = 16,
        CLR_SERIES_AVG = 17,
        CLR_SERIES_BAR = 18,
        CLR_SERIES_PIE = 19,
        CLR_LINE_HYPO = 20,
        CLR_LINE_MIDNIGHT = 21,
        CLR_STRIPE = 22,
        CLR_STRIPE_TARGET = 23,
        CLR_SERIES_SECOND = 24,
        CLR_PIE_SECOND = 25,
        CLR_PIE_1 = 26,
        CLR_PIE_2 = 27,
        CLR_PIE_3 = 28,
        CLR_PIE_4 = 29,
        CLR_PIE_5 = 30,
        CLR_PIE_6 = 31,
        CLR_PIE_7 = 32,
        CLR_PIE_8 = 33,
        CLR_PIE_9 = 34,
        CLR_PIE_10 = 35,
        CLR_PIE_11 = 36,
        CLR_PIE_12 = 37,
        CLR_PIE_13 = 38,
        CLR_PIE_14 = 39,
        CLR_CHART_BACK = 40,
        CLR_LOGBOOK_LINES = 41,
        CLR_GRID_COLUMN_HEADER = 42,
        CLR_GRID_CELL_BACK = 43,
        CLR_GRID_TEXT = 44,
        CLR_GRID_SELECT_INACTIVE = 45,
        CLR_GRID_SELECT_ACTIVE = 46,
        CLR_GRID_SELECT_TEXT = 47,
        CLR_LOGBOOK_HEADER_BACK = 48,
        CLR_LOGBOOK_CELL_BACK = 49,
        CLR_WHITE_2 = 50,
        CLR_LOGBOOK_HEADER_TEXT = 51,
        CLR_TRANSPARENT = 52,
        CLR_LIGHT_GREY = 53,
        CLR_DARK_GREY = 54,
        CLR_SILVER = 55,
        CLR_CHART_FORE = 56,
        CLR_BUTTON_FACE = 57,
        CLR_BUTTON_SHADOW = 58,
        CLR_BUTTON_DARK_SHADOW = 59,
        CLR_GRID_LINES_LIGHT = 60,
    };

    enum E_FONT {
        FNT_DIALOG = 0,
        FNT_MENU = 1,
        FNT_SHORTCUT_BAR = 2,
        FNT_GRID = 3,
        FNT_DIARY_GRID = 4,
        FNT_REPORT_GRID = 5,
        FNT_CHART = 6,
        FNT_STATISTICS = 7,
        FNT_PRINT_BODY = 8,
        FNT_PRINT_TITLE = 9,
        FNT_PRINT_TEXT = 10,
        FNT_PRINT_RANGE = 11,
        FNT_SCREEN_TEXT = 12,
        FNT_SCREEN_HEADING_1 = 13,
        FNT_SCREEN_HEADING_2 = 14,
        FNT_SCREEN_HEADING_3 = 15,
    };

    static constexpr int kColorCount = 61;
    static constexpr int kFontCount = 16;

    // The colour (0x00BBGGRR); 0 for a value outside the enumeration.
    static COLORREF GetRGBColor(E_COLOR color);
    // The colour as a palette-relative value (0x02000000 added).
    static COLORREF GetPalRGBColor(E_COLOR color);
    // The font's description, loaded from the satellite bundle on first use:
    // character set and point size through the references, the face copied
    // into `face` (at most `faceSize` bytes, terminated, cut on a character
    // boundary); returns the length of the face copied.
    static int GetFontInf(std::uint8_t& charSet, double& points, char* face, int faceSize, E_FONT font);
    // A font description for the device: the given size in points when above
    // 0, else the scheme's; height in device pixels (cell height). Note the
    // flag order: strike-out before underline.
    static void CreateLogFont(platform::gdi::LOGFONT& out, platform::gdi::HDC dc, E_FONT font, double points,
                              int weight, bool italic, bool strikeOut, bool underline, std::uint8_t outPrecision,
                              std::uint8_t clipPrecision, std::uint8_t quality);
    // A new font from CreateLogFont with precisions and quality 0 (the last
    // three arguments are not used); the caller owns it.
    static platform::gdi::HFONT CreateFont(platform::gdi::HDC dc, E_FONT font, double points, int weight, bool italic,
                                           bool strikeOut, bool underline, std::uint8_t outPrecision,
                                           std::uint8_t clipPrecision, std::uint8_t quality);
    // The application palette built from the satellite's palette resource on
    // first use; null when it is missing or malformed (the next call tries
    // again). The library owns it.
    static platform::gdi::HPALETTE GetPalette();
};
