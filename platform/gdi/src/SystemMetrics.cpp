#include "platform/gdi/SystemMetrics.h"

#include "platform/gdi/DeviceCaps.h"

#include "GdiObjectTable.h"

#include <array>

namespace platform::gdi {

namespace {

// The classic desktop scheme.
constexpr std::array<COLORREF, 25> kSysColors = {
    RGB(192, 192, 192), // scroll bar
    RGB(0, 128, 128),   // desktop
    RGB(0, 0, 128),     // active caption
    RGB(128, 128, 128), // inactive caption
    RGB(192, 192, 192), // menu
    RGB(255, 255, 255), // window
    RGB(0, 0, 0),       // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(255, 255, 255), // caption text
    RGB(192, 192, 192), // active border
    RGB(192, 192, 192), // inactive border
    RGB(128, 128, 128), // application workspace
    RGB(0, 0, 128),     // highlight
    RGB(255, 255, 255), // highlight text
    RGB(192, 192, 192), // button face
    RGB(128, 128, 128), // button shadow
    RGB(128, 128, 128), // grey text
    RGB(0, 0, 0),       // button text
    RGB(192, 192, 192), // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(0, 0, 0),       // 3-D dark shadow
    RGB(223, 223, 223), // 3-D light
    RGB(0, 0, 0),       // tooltip text
    RGB(255, 255, 225), // tooltip back
};

} // namespace

COLORREF GetSysColor(int index)
{
    return index >= 0 && index < static_cast<int>(kSysColors.size()) ? kSysColors[static_cast<std::size_t>(index)] : 0;
}

HBRUSH GetSysColorBrush(int index)
{
    static const std::array<HBRUSH, kSysColors.size()> brushes = [] {
        std::array<HBRUSH, kSysColors.size()> b{};
        for (std::size_t i = 0; i < b.size(); ++i) {
            auto brush = std::make_shared<detail::BrushObject>();
            brush->log = {BS_SOLID, kSysColors[i], 0};
            brush->stock = true;
            b[i] = static_cast<HBRUSH>(detail::Register(brush));
        }
        return b;
    }();
    return index >= 0 && index < static_cast<int>(brushes.size()) ? brushes[static_cast<std::size_t>(index)] : nullptr;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: return ScreenDeviceCaps().horzRes;
    case SM_CYSCREEN: return ScreenDeviceCaps().vertRes;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    default: return 0;
    }
}

} // namespace platform::gdi
