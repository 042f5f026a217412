#include "testing/PixelCanvas.h"

#include "platform/gdi/Monitors.h"
#include "platform/gdi/SystemMetrics.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform::gdi;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

TEST(DcState, SelectReturnsWhatItDisplaced)
{
    Canvas canvas;
    CPen red(PS_SOLID, 0, kRed);
    CBrush brush(kRed);
    const HPEN stockPen = canvas.dc.GetCurrentPen();
    EXPECT_EQ(stockPen, GetStockObject(BLACK_PEN));
    EXPECT_EQ(canvas.dc.SelectObject(static_cast<HPEN>(red)), stockPen);
    EXPECT_EQ(canvas.dc.SelectObject(stockPen), static_cast<HPEN>(red));
    EXPECT_EQ(canvas.dc.SelectObject(static_cast<HBRUSH>(brush)), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(canvas.dc.SetTextColor(kRed), RGB(0, 0, 0));
    EXPECT_EQ(canvas.dc.SetBkColor(kRed), kWhite);
    EXPECT_EQ(canvas.dc.SetBkMode(TRANSPARENT), OPAQUE);
    EXPECT_EQ(canvas.dc.SelectObject(static_cast<HGDIOBJ>(static_cast<HPEN>(red))), static_cast<HGDIOBJ>(stockPen));
}

TEST(DcState, StaleOrForeignHandlesAreRefusedAndTheSelectionStays)
{
    Canvas canvas;
    HPEN pen = CreatePen(PS_SOLID, 0, kRed);
    ASSERT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(canvas.dc.SelectObject(pen), nullptr);
    EXPECT_EQ(canvas.dc.GetCurrentPen(), GetStockObject(BLACK_PEN));
    // A bitmap goes only into a memory context.
    CBitmap bitmap;
    bitmap.CreateBitmap(2, 2, 1, 32, nullptr);
    EXPECT_EQ(canvas.dc.SelectObject(static_cast<HBITMAP>(bitmap)), nullptr);
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));
}

TEST(DcState, DeletingASelectedPenKeepsTheContextDrawing)
{
    Canvas canvas;
    HPEN pen = CreatePen(PS_SOLID, 0, kRed);
    canvas.dc.SelectObject(pen);
    DeleteObject(pen);
    canvas.dc.MoveTo(0, 0);
    canvas.dc.LineTo(3, 0);
    EXPECT_EQ(canvas.At(2, 0), kRed);
}

TEST(DcState, ClipPersistsUntilChanged)
{
    Canvas canvas;
    canvas.dc.IntersectClipRect(5, 5, 10, 10);
    canvas.dc.FillSolidRect(CRect(0, 0, 40, 30), kRed);
    EXPECT_EQ(canvas.InkBox(), CRect(5, 5, 10, 10));
    canvas.dc.FillSolidRect(CRect(0, 0, 40, 30), RGB(0, 0, 255));
    EXPECT_EQ(canvas.InkBox(), CRect(5, 5, 10, 10));
    CRect box;
    EXPECT_EQ(canvas.dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(5, 5, 10, 10));
    canvas.dc.SelectClipRgn(nullptr);
    canvas.dc.FillSolidRect(CRect(0, 0, 1, 1), kRed);
    EXPECT_EQ(canvas.At(0, 0), kRed);
}

TEST(DcState, ExcludedAreaIsNotPainted)
{
    Canvas canvas;
    canvas.dc.ExcludeClipRect(0, 0, 20, 30);
    canvas.dc.FillSolidRect(CRect(0, 0, 40, 30), kRed);
    EXPECT_EQ(canvas.InkBox(), CRect(20, 0, 40, 30));
    EXPECT_FALSE(canvas.dc.PtVisible(3, 3));
    EXPECT_TRUE(canvas.dc.RectVisible(CRect(15, 0, 25, 5)));
}

TEST(DcState, RestoreBringsBackObjectsColoursAndClip)
{
    Canvas canvas;
    CPen red(PS_SOLID, 0, kRed);
    const int level = canvas.dc.SaveDC();
    EXPECT_EQ(level, 1);
    canvas.dc.SelectObject(static_cast<HPEN>(red));
    canvas.dc.SetTextColor(kRed);
    canvas.dc.IntersectClipRect(0, 0, 1, 1);
    EXPECT_EQ(canvas.dc.SaveDC(), 2);
    canvas.dc.SetMapMode(MM_LOMETRIC);
    EXPECT_TRUE(canvas.dc.RestoreDC(level));
    EXPECT_EQ(canvas.dc.GetCurrentPen(), GetStockObject(BLACK_PEN));
    EXPECT_EQ(canvas.dc.GetTextColor(), RGB(0, 0, 0));
    EXPECT_EQ(canvas.dc.GetMapMode(), MM_TEXT);
    EXPECT_TRUE(canvas.dc.PtVisible(30, 20));
    EXPECT_FALSE(canvas.dc.RestoreDC(-1));
}

TEST(DcState, RestoreMinusOneTakesTheLastSavedState)
{
    Canvas canvas;
    canvas.dc.SaveDC();
    canvas.dc.SetBkColor(kRed);
    canvas.dc.SaveDC();
    canvas.dc.SetBkColor(RGB(1, 2, 3));
    EXPECT_TRUE(canvas.dc.RestoreDC(-1));
    EXPECT_EQ(canvas.dc.GetBkColor(), kRed);
    EXPECT_TRUE(canvas.dc.RestoreDC(-1));
    EXPECT_EQ(canvas.dc.GetBkColor(), kWhite);
}

TEST(DcState, CapabilitiesComeFromTheInjectedDevice)
{
    DeviceCaps printer;
    printer.technology = DT_RASPRINTER;
    printer.logPixelsX = printer.logPixelsY = 600;
    printer.horzRes = 4800;
    printer.vertRes = 6600;
    printer.physicalWidth = 5100;
    printer.physicalHeight = 6900;
    printer.physicalOffsetX = 150;
    printer.physicalOffsetY = 120;
    CDC ic;
    ASSERT_TRUE(ic.CreateIC(printer));
    struct Case {
        int index;
        int value;
    };
    const Case cases[] = {{TECHNOLOGY, DT_RASPRINTER},
                          {LOGPIXELSX, 600},
                          {LOGPIXELSY, 600},
                          {HORZRES, 4800},
                          {VERTRES, 6600},
                          {PHYSICALWIDTH, 5100},
                          {PHYSICALHEIGHT, 6900},
                          {PHYSICALOFFSETX, 150},
                          {PHYSICALOFFSETY, 120},
                          {HORZSIZE, 203},
                          {VERTSIZE, 279}};
    for (const Case& c : cases) EXPECT_EQ(ic.GetDeviceCaps(c.index), c.value) << c.index;
    CDC memory;
    memory.CreateCompatibleDC(&ic);
    EXPECT_EQ(memory.GetDeviceCaps(LOGPIXELSY), 600);
}

TEST(DcState, ScreenCapabilitiesCanBeInjected)
{
    DeviceCaps screen;
    screen.logPixelsY = 120;
    screen.horzRes = 1600;
    SetScreenDeviceCaps(screen);
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    EXPECT_EQ(memory.GetDeviceCaps(LOGPIXELSY), 120);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1600);
    // The primary monitor takes the injected size; a list of monitors may be injected as a whole.
    EXPECT_EQ(MonitorRects().front(), (RECT{0, 0, 1600, 768}));
    const std::vector<RECT> two{{0, 0, 1600, 768}, {1600, -200, 2880, 824}};
    SetMonitorRects(two);
    EXPECT_EQ(MonitorRects(), two);
    SetMonitorRects(std::nullopt);
    SetScreenDeviceCaps(std::nullopt);
}

TEST(DcState, SystemColoursAndMetricsHaveClassicValues)
{
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 0, 128));
    EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CYEDGE), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
    LOGBRUSH log;
    ASSERT_TRUE(GetObject(GetSysColorBrush(COLOR_BTNFACE), log));
    EXPECT_EQ(log.lbColor, RGB(192, 192, 192));
    EXPECT_FALSE(DeleteObject(GetSysColorBrush(COLOR_BTNFACE)));
}

} // namespace
