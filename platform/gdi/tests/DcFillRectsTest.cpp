// Rectangles filled in one pass leave the pixels of the same rectangles
// filled one by one: overlapping in their order, cut by the clip, moved by
// the mapping, empty or turned round, in palette colours, on an image and
// through a painter.
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace platform::gdi;

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 90;

using Fills = std::vector<std::pair<RECT, COLORREF>>;

struct FillCase {
    const char* name;
    Fills fills;
    std::function<void(CDC&)> setUp; // clip, mapping
};

QImage Painted(bool throughPainter, const FillCase& c, bool inOnePass)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    DeviceCaps caps;
    caps.horzRes = kWidth;
    caps.vertRes = kHeight;
    QPainter painter;
    CDC dc;
    if (throughPainter) {
        painter.begin(&image);
        dc.CreateForPainter(painter, caps);
    } else {
        dc.CreateForImage(image, caps);
    }
    if (c.setUp) c.setUp(dc);
    if (inOnePass) {
        dc.FillSolidRects(c.fills);
    } else {
        for (const auto& [rect, color] : c.fills) dc.FillSolidRect(rect, color);
    }
    dc.DeleteDC();
    return image;
}

// Markers of a dense series: a box and its four border strips, box after box.
Fills Markers()
{
    Fills fills;
    for (int i = 0; i < 300; ++i) {
        const int x = (i * 7) % 116, y = (i * 13) % 86;
        fills.push_back({RECT{x, y, x + 4, y + 4}, RGB(20, 120, 200)});
        fills.push_back({RECT{x, y, x + 4, y + 1}, RGB(250, 250, 250)});
        fills.push_back({RECT{x, y + 3, x + 4, y + 4}, RGB(250, 250, 250)});
        fills.push_back({RECT{x, y, x + 1, y + 4}, RGB(250, 250, 250)});
        fills.push_back({RECT{x + 3, y, x + 4, y + 4}, RGB(250, 250, 250)});
    }
    return fills;
}

const FillCase kCases[] = {
    {"Overlapping", {{RECT{5, 5, 60, 40}, RGB(200, 0, 0)}, {RECT{30, 20, 90, 70}, RGB(0, 150, 0)}, {RECT{10, 10, 20, 20}, RGB(0, 0, 255)}}, nullptr},
    {"EmptyAndTurnedRound", {{RECT{50, 50, 50, 80}, RGB(200, 0, 0)}, {RECT{70, 60, 40, 20}, RGB(0, 150, 0)}, {RECT{1, 1, 3, 3}, RGB(9, 9, 9)}}, nullptr},
    {"PastTheEdges", {{RECT{-20, -20, 30, 30}, RGB(200, 0, 0)}, {RECT{100, 70, 500, 500}, RGB(0, 150, 0)}}, nullptr},
    {"Clipped", Markers(), [](CDC& dc) { dc.IntersectClipRect(10, 12, 100, 70); }},
    {"Moved", Markers(), [](CDC& dc) { dc.SetViewportOrg(7, -5); }},
    {"PaletteColours", {{RECT{5, 5, 60, 40}, PALETTERGB(10, 20, 30)}, {RECT{20, 20, 80, 80}, PALETTERGB(200, 100, 50)}}, nullptr},
    {"Nothing", {}, nullptr},
};

class FilledInOnePass : public ::testing::TestWithParam<std::tuple<FillCase, bool>> {};

TEST_P(FilledInOnePass, LeavesThePixelsOfFillsOneByOne)
{
    const auto& [c, throughPainter] = GetParam();
    EXPECT_EQ(Painted(throughPainter, c, true), Painted(throughPainter, c, false));
}

INSTANTIATE_TEST_SUITE_P(Fills, FilledInOnePass, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "ThroughAPainter" : "OnAnImage");
                         });

} // namespace
