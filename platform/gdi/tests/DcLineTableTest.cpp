// Long polylines are painted with shortcuts (thin lines gathered into runs,
// wide lines drawn strip by strip). Each must leave the pixels of the plain
// drawing: thin lines as every segment painted on its own, wide lines as one
// QPainter polyline with round caps and joins.
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace platform::gdi;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr COLORREF kInk = RGB(200, 30, 40);
const QRect kClip(10, 12, 378, 274); // device pixels the drawing may change

enum class Surface { Image, Painter };

struct PathCase {
    const char* name;
    std::vector<POINT> points;
};

// Readings that swing from low to high eight to a pixel, as a long trend has.
std::vector<POINT> Zigzag()
{
    std::vector<POINT> points;
    for (int i = 0; i < 3000; ++i) points.push_back({5 + i / 8, i % 2 ? 20 + (i * 37) % 60 : 290 - (i * 53) % 70});
    return points;
}

// A daily average: three points to a pixel, wandering up and down.
std::vector<POINT> DailyAverage()
{
    std::vector<POINT> points;
    for (int i = 0; i < 3750; ++i)
        points.push_back({5 + i * 390 / 3750, 150 + static_cast<int>(std::lround(90 * std::sin(i / 7.0))) + (i * 13) % 9});
    return points;
}

// Small random steps, crossing itself often.
std::vector<POINT> Walk()
{
    std::vector<POINT> points{{200, 150}};
    unsigned seed = 7;
    for (int i = 0; i < 600; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int dx = static_cast<int>((seed >> 16) % 9) - 4, dy = static_cast<int>((seed >> 8) % 9) - 4;
        points.push_back({points.back().x + dx, points.back().y + dy});
    }
    return points;
}

// A long run of collinear points followed by reversals on the spot.
std::vector<POINT> BackAndForth()
{
    std::vector<POINT> points;
    for (int i = 0; i < 200; ++i) points.push_back({10 + i, 100});
    for (int i = 0; i < 200; ++i) points.push_back({210 + (i % 2) * 3, 100 + i % 5});
    return points;
}

// Years of readings thinned to a pixel column each: a column's first,
// lowest, highest and last point, one above the other, up and down, some
// reaching past the top and bottom, some columns a single point.
std::vector<POINT> Columns()
{
    std::vector<POINT> points;
    unsigned seed = 11;
    const auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
    };
    for (int x = -5; x < 405; ++x) {
        const int count = 1 + next(4);
        for (int k = 0; k < count; ++k) points.push_back({x, next(340) - 20});
    }
    return points;
}

const PathCase kCases[] = {
    {"Horizontal", {{5, 50}, {395, 50}}},
    {"Vertical", {{60, 2}, {60, 298}}},
    {"Steep", {{10, 290}, {30, 5}}},
    {"Diagonal", {{0, 0}, {299, 299}}},
    {"ZeroLength", {{20, 20}, {20, 20}}},
    {"ClippedAtTheEdges", {{-20, 5}, {420, 295}, {380, -30}, {2, 310}}},
    {"FarOutsideAcross", {{-1000000, 150}, {1000000, 160}}},
    {"FarOutsideDown", {{150, -1000000}, {160, 1000000}}},
    {"FarOutsideAround", {{-1000000, -1000000}, {1000000, -999999}, {1000000, 1000000}, {200, 150}}},
    {"Zigzag", Zigzag()},
    {"DailyAverage", DailyAverage()},
    {"Walk", Walk()},
    {"BackAndForth", BackAndForth()},
    {"Columns", Columns()},
};

QImage Blank()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Runs `draw` on a device context over a fresh image, clipped to kClip.
template <class Draw>
QImage Painted(Surface surface, int penWidth, Draw&& draw)
{
    QImage image = Blank();
    DeviceCaps caps;
    caps.horzRes = kWidth;
    caps.vertRes = kHeight;
    QPainter painter;
    CDC dc;
    if (surface == Surface::Image) {
        dc.CreateForImage(image, caps);
    } else {
        painter.begin(&image);
        dc.CreateForPainter(painter, caps);
    }
    CPen pen(PS_SOLID, penWidth, kInk);
    dc.SelectObject(static_cast<HPEN>(pen));
    dc.IntersectClipRect(kClip.left(), kClip.top(), kClip.right() + 1, kClip.bottom() + 1);
    draw(dc);
    dc.DeleteDC();
    return image;
}

// The plain drawing: thin lines segment by segment, wide ones in one call.
QImage Reference(Surface surface, int penWidth, const std::vector<POINT>& points)
{
    if (penWidth == 1) {
        return Painted(surface, 1, [&](CDC& dc) {
            for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                dc.MoveTo(points[i].x, points[i].y);
                dc.LineTo(points[i + 1].x, points[i + 1].y);
            }
        });
    }
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipRect(kClip);
    p.setPen(QPen(QColor(200, 30, 40), penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPolygonF line;
    for (const POINT& pt : points) line << QPointF(pt.x + 0.5, pt.y + 0.5);
    p.drawPolyline(line);
    return image;
}

using Param = std::tuple<PathCase, int, Surface>;

class PolylinePixels : public ::testing::TestWithParam<Param> {};

TEST_P(PolylinePixels, MatchThePlainDrawing)
{
    const auto& [path, penWidth, surface] = GetParam();
    const QImage drawn = Painted(surface, penWidth, [&](CDC& dc) {
        dc.Polyline(path.points.data(), static_cast<int>(path.points.size()));
    });
    const QImage expected = Reference(surface, penWidth, path.points);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) differing += drawn.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0);
    if (std::string(path.name) != "ZeroLength") {
        EXPECT_NE(drawn, Blank()) << "the case would show nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, PolylinePixels,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(1, 2, 3, 5),
                                            ::testing::Values(Surface::Image, Surface::Painter)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "Width" +
                                    std::to_string(std::get<1>(info.param)) +
                                    (std::get<2>(info.param) == Surface::Image ? "OnImage" : "OnPainter");
                         });

} // namespace
