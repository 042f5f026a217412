#include "controls/painting/CPelPainter.h"

#include "platform/gdi/SystemMetrics.h"

#include <PelControls/PelControlsLib.h>

#include <algorithm>
#include <atomic>
#include <mutex>

using platform::gdi::BITMAP;
using platform::gdi::BLACK_PEN;
using platform::gdi::CBitmap;
using platform::gdi::CBrush;
using platform::gdi::CDC;
using platform::gdi::CPen;
using platform::gdi::CRect;
using platform::gdi::DT_BOTTOM;
using platform::gdi::DT_CENTER;
using platform::gdi::DT_LEFT;
using platform::gdi::DT_RIGHT;
using platform::gdi::DT_SINGLELINE;
using platform::gdi::DT_TOP;
using platform::gdi::DT_VCENTER;
using platform::gdi::DT_WORDBREAK;
using platform::gdi::GetObject;
using platform::gdi::GetStockObject;
using platform::gdi::GetSystemMetrics;
using platform::gdi::HBITMAP;
using platform::gdi::HBRUSH;
using platform::gdi::HFONT;
using platform::gdi::HPALETTE;
using platform::gdi::HPEN;
using platform::gdi::POINT;
using platform::gdi::PS_SOLID;
using platform::gdi::RGB;
using platform::gdi::SM_CXEDGE;
using platform::gdi::SM_CXICON;
using platform::gdi::SM_CYEDGE;
using platform::gdi::SM_CYICON;
using platform::gdi::SRCCOPY;
using platform::gdi::TRANSPARENT;
using platform::gdi::WHITE_PEN;

namespace {

constexpr COLORREF kPaletteRelative = 0x02000000;
constexpr COLORREF kLightGrey = 0xC0C0C0;
constexpr COLORREF kDarkGrey = 0x808080;
constexpr int kLeft = 1, kTop = 2, kRight = 4, kBottom = 8;

const int g_edgeWidth = GetSystemMetrics(SM_CXEDGE);
const int g_edgeHeight = GetSystemMetrics(SM_CYEDGE);

// The two edge pens, alive while any painter lives.
struct EdgePens {
    std::mutex lock;
    int painters = 0;
    CPen lightGrey, darkGrey;
};

EdgePens& ThePens()
{
    static EdgePens pens;
    return pens;
}

HPEN StockPen(int index) { return static_cast<HPEN>(GetStockObject(index)); }

void Line(CDC& dc, int x0, int y0, int x1, int y1)
{
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

} // namespace

CPelPainter::CPelPainter()
{
    EdgePens& pens = ThePens();
    std::lock_guard guard(pens.lock);
    if (pens.painters++ == 0) {
        pens.lightGrey.CreatePen(PS_SOLID, 0, kLightGrey);
        pens.darkGrey.CreatePen(PS_SOLID, 0, kDarkGrey);
    }
}

CPelPainter::~CPelPainter()
{
    EdgePens& pens = ThePens();
    std::lock_guard guard(pens.lock);
    if (--pens.painters == 0) {
        pens.lightGrey.DeleteObject();
        pens.darkGrey.DeleteObject();
    }
}

int CPelPainter::EdgeWidth() { return g_edgeWidth; }
int CPelPainter::EdgeHeight() { return g_edgeHeight; }

void CPelPainter::DrawEdge3D(CDC& dc, CRect& rect, int edge, int sides)
{
    HPEN outerLow, outerHigh, innerLow, innerHigh; // bottom-right and top-left, outer and inner
    const EdgePens& pens = ThePens();
    switch (edge) {
    case EDGE_RAISED:
    case EDGE_ETCHED:
    case EDGE_BUMP:
        outerLow = StockPen(BLACK_PEN);
        outerHigh = StockPen(WHITE_PEN);
        innerLow = pens.darkGrey;
        innerHigh = pens.lightGrey;
        break;
    case EDGE_SUNKEN:
        outerLow = StockPen(WHITE_PEN);
        outerHigh = pens.darkGrey;
        innerLow = pens.lightGrey;
        innerHigh = StockPen(BLACK_PEN);
        break;
    default: return;
    }
    const int left = rect.left, top = rect.top, r = rect.right - 1, b = rect.bottom - 1;
    HPEN previous = dc.SelectObject(outerLow);
    if (sides & kBottom) Line(dc, left, b, r + 1, b);
    if (sides & kRight) Line(dc, r, b, r, top - 1);
    dc.SelectObject(outerHigh);
    if (sides & kTop) Line(dc, r - 1, top, left, top);
    if (sides & kLeft) Line(dc, left, top, left, b);
    dc.SelectObject(innerLow);
    if (sides & kBottom) Line(dc, left + 1, b - 1, r, b - 1);
    if (sides & kRight) Line(dc, r - 1, b - 1, r - 1, top);
    dc.SelectObject(innerHigh);
    if (sides & kTop) Line(dc, r - 2, top + 1, left + 1, top + 1);
    if (sides & kLeft) Line(dc, left + 1, top + 1, left + 1, b - 1);
    dc.SelectObject(previous);
    rect.DeflateRect(sides & kLeft ? 2 : 0, sides & kTop ? 2 : 0, sides & kRight ? 2 : 0, sides & kBottom ? 2 : 0);
}

void CPelPainter::DrawBorder(CDC& dc, CRect rect, int borderType, COLORREF color, int sides)
{
    DrawBorder(dc, rect, borderType, color, sides, false);
}

void CPelPainter::DrawBorder(CDC& dc, CRect& rect, int borderType, COLORREF color, int sides, bool adjust)
{
    using namespace PelControlsLib;
    switch (borderType) {
    case borderRegular: {
        CPen pen(PS_SOLID, 0, color | kPaletteRelative);
        HPEN previous = dc.SelectObject(static_cast<HPEN>(pen));
        const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
        if (sides & kLeft) Line(dc, l, t, l, b);
        if (sides & kTop) Line(dc, l, t, r - 1, t);
        if (sides & kRight) Line(dc, r - 1, t, r - 1, b - 1);
        if (sides & kBottom) Line(dc, l, b - 1, r - 1, b - 1);
        dc.SelectObject(previous);
        if (adjust) rect.DeflateRect(1, 1);
        return;
    }
    case borderRaised:
    case borderSunken:
    case frameBorderBump:
    case frameBorderEtched: {
        static constexpr int kEdges[] = {EDGE_RAISED, EDGE_SUNKEN, EDGE_BUMP, EDGE_ETCHED};
        CRect inside = rect;
        DrawEdge3D(dc, inside, kEdges[borderType - borderRaised], sides);
        if (adjust) rect = inside;
        return;
    }
    default: return;
    }
}

void CPelPainter::DrawButtonFace(CDC& dc, CRect rect, int state, COLORREF fill)
{
    DrawButtonFace(dc, rect, state, fill, false);
}

void CPelPainter::DrawButtonFace(CDC& dc, CRect& rect, int state, COLORREF fill, bool adjust)
{
    if (state != 0 && state != 1) return;
    CRect inside = rect;
    DrawBorder(dc, inside, state == 0 ? PelControlsLib::borderRaised : PelControlsLib::borderSunken, 0, 15, true);
    CBrush brush(fill | kPaletteRelative);
    dc.FillRect(inside, brush);
    if (adjust) rect = inside;
}

void CPelPainter::DrawArrowButton(CDC& dc, const CRect& rect, int state, COLORREF face, COLORREF arrow, bool large,
                                  int direction, bool enabled)
{
    CRect inside = rect;
    DrawButtonFace(dc, inside, state, face, true);
    const int w = inside.Width(), h = inside.Height();
    const int n = std::min(w, h);
    const int s = std::max(1, large ? n * 3 / 8 : n / 4);
    const int down = state == 1 ? 1 : 0;
    const int cx = inside.left + w / 2 + down, cy = inside.top + h / 2 + down;
    POINT points[3];
    switch (direction) {
    case 0: { // left
        const int tip = cx - s / 2 - 1;
        points[0] = {tip, cy};
        points[1] = {tip + s, cy - s};
        points[2] = {tip + s, cy + s};
        break;
    }
    case 1: { // right
        const int tip = cx + s / 2 + 1;
        points[0] = {tip, cy};
        points[1] = {tip - s, cy - s};
        points[2] = {tip - s, cy + s};
        break;
    }
    case 2: { // up
        const int tip = cy - s / 2 - 1;
        points[0] = {cx, tip};
        points[1] = {cx - s, tip + s};
        points[2] = {cx + s, tip + s};
        break;
    }
    case 3: { // down
        const int tip = cy + s / 2 + 1;
        points[0] = {cx, tip};
        points[1] = {cx - s, tip - s};
        points[2] = {cx + s, tip - s};
        break;
    }
    default: return;
    }
    const COLORREF color = (enabled ? arrow : kDarkGrey) | kPaletteRelative;
    CPen pen(PS_SOLID, 0, color);
    CBrush brush(color);
    HPEN oldPen = dc.SelectObject(static_cast<HPEN>(pen));
    HBRUSH oldBrush = dc.SelectObject(static_cast<HBRUSH>(brush));
    dc.Polygon(points, 3);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

void CPelPainter::DrawText(CDC& dc, const CRect& rect, std::string_view text, int position, bool singleLine,
                           COLORREF color, CFontHolder* font)
{
    // Format flags by position: top/middle/bottom within left/center/right.
    static constexpr unsigned kPlacement[] = {
        DT_LEFT | DT_TOP,   DT_LEFT | DT_VCENTER,   DT_LEFT | DT_BOTTOM,
        DT_CENTER | DT_TOP, DT_CENTER | DT_VCENTER, DT_CENTER | DT_BOTTOM,
        DT_RIGHT | DT_TOP,  DT_RIGHT | DT_VCENTER,  DT_RIGHT | DT_BOTTOM,
    };
    if (position < 0 || position > 8) return;
    const unsigned format = (singleLine ? DT_SINGLELINE : DT_WORDBREAK) | kPlacement[position];
    HFONT previousFont = nullptr;
    if (font && font->GetFontHandle()) previousFont = dc.SelectObject(font->GetFontHandle());
    const COLORREF previousColor = dc.SetTextColor(color | kPaletteRelative);
    dc.SetBkMode(TRANSPARENT);
    CRect area = rect;
    dc.DrawText(text, area, format);
    dc.SetTextColor(previousColor);
    if (previousFont) dc.SelectObject(previousFont);
}

void CPelPainter::DrawPicture(CDC& dc, const CRect& rect, CPictureHolder& picture, int position, HPALETTE palette,
                              COLORREF transparent, bool enabled, COLORREF disabledBack)
{
    dc.IntersectClipRect(rect);
    int w = 0, h = 0;
    switch (picture.GetType()) {
    case PICTYPE_BITMAP: {
        BITMAP info;
        if (!GetObject(picture.GetBitmap(), info)) return;
        w = info.bmWidth;
        h = info.bmHeight;
        break;
    }
    case PICTYPE_ICON:
        w = GetSystemMetrics(SM_CXICON);
        h = GetSystemMetrics(SM_CYICON);
        break;
    case PICTYPE_METAFILE: picture.Render(dc, rect); return;
    default: return;
    }
    if (position < 0 || position > 8) return;
    // position / 3 picks left, centre or right; position % 3 top, middle or bottom.
    const int horizontal = position / 3, vertical = position % 3;
    const int x = rect.left + (horizontal == 0 ? 0 : horizontal == 1 ? (rect.Width() - w) / 2 : rect.Width() - w);
    const int y = rect.top + (vertical == 0 ? 0 : vertical == 1 ? (rect.Height() - h) / 2 : rect.Height() - h);

    const auto render = [&](CDC& target, int left, int top) {
        if (picture.GetType() == PICTYPE_BITMAP && transparent != NO_COLOR)
            m_drawing.TransparentBlt(target, left, top, picture.GetBitmap(), palette, transparent);
        else
            picture.Render(target, CRect(left, top, left + w, top + h));
    };
    render(dc, x, y);

    if (!enabled && disabledBack != NO_COLOR) {
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&dc, w, h);
        HBITMAP heldBitmap = memory.SelectObject(static_cast<HBITMAP>(bitmap));
        HPALETTE heldPalette = memory.SelectPalette(palette, true);
        memory.RealizePalette();
        if (!memory.BitBlt(0, 0, w, h, &dc, x, y, SRCCOPY)) {
            // Widgets and printers cannot be read back. The disabled look keeps
            // only black pixels, so the picture alone on a white ground gives
            // the same rendering of the picture (instead of a dark grey block).
            memory.FillSolidRect(CRect(0, 0, w, h), RGB(255, 255, 255));
            render(memory, 0, 0);
        }
        m_drawing.DisableInPlace(memory, 0, 0, w, h, palette, disabledBack);
        dc.BitBlt(x, y, w, h, &memory, 0, 0, SRCCOPY);
        if (heldPalette) memory.SelectPalette(heldPalette, true);
        memory.SelectObject(heldBitmap);
    }
}
