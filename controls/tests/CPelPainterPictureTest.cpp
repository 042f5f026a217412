/*
 * Draws pictures through CPelPainter::DrawPicture onto small canvases of one background colour and
 * reads the pixels back. The picture is built from a bitmap, a metafile or an icon, held in a
 * CPictureHolder and drawn into a rectangle at one of nine positions. InkBox then gives the bounds
 * of whatever differs from the background, while At and PixelsOf check single colours and their
 * counts. The later tests turn to disabled pictures, once on a canvas that can be read back and
 * once on a device context laid over a QPainter, where the same recolouring is expected.
 */
#include "controls/painting/CPelPainter.h"

#include "testing/PixelCanvas.h"

#include <PelControls/PelControlsLib.h>

#include <QPainter>

#include <gtest/gtest.h>

#include <string>

using platform::gdi::BITMAP;
using platform::gdi::CDC;
using platform::gdi::CreateBitmapFromImage;
using platform::gdi::CRect;
using platform::gdi::DeviceCaps;
using platform::gdi::GetObject;
using platform::gdi::HBITMAP;
using platform::gdi::POINT;
using platform::gdi::RGB;

using namespace PelControlsLib;

namespace {

constexpr COLORREF kBack = RGB(0, 128, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kDark = RGB(128, 128, 128);
constexpr COLORREF kNone = CPelPainter::NO_COLOR;

struct PlaceCase {
    const char* name;
    int position;
    POINT at; // where the picture lands inside (3, 2, 43, 32)
};

class PicturePlacementTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PicturePlacementTest, PlacesTheBitmapAndSkipsTheKeyColour)
{
    const PlaceCase c = GetParam();
    CPelPainter painter;
    CPictureHolder picture;
    // The bitmap is 16x16 and red except for four magenta pixels, the corners among them, so one
    // picture shows both where it lands and what the key colour leaves out.
    ASSERT_TRUE(picture.CreateFromBitmap(CornerBitmap(qRgb(255, 0, 0), qRgb(255, 0, 255))));
    Canvas opaque(50, 40, kBack), keyed(50, 40, kBack);
    const CRect area(3, 2, 43, 32);
    painter.DrawPicture(opaque.dc, area, picture, c.position, nullptr, kNone, true, kNone);
    painter.DrawPicture(keyed.dc, area, picture, c.position, nullptr, kMagenta, true, kNone);
    const CRect expected(c.at.x, c.at.y, c.at.x + 16, c.at.y + 16);
    EXPECT_EQ(opaque.InkBox(kBack), expected);
    // Proves that the corner pixel really is drawn without a key colour. The background found at
    // the same place on the keyed canvas is therefore due to the key and not to a misplaced
    // picture.
    EXPECT_EQ(opaque.At(expected.left, expected.top), kMagenta);
    EXPECT_EQ(keyed.At(expected.left, expected.top), kBack);
    EXPECT_EQ(keyed.At(expected.right - 1, expected.bottom - 1), kBack);
    EXPECT_EQ(keyed.At(expected.left + 1, expected.top), kRed);
    EXPECT_EQ(keyed.PixelsOf(kRed).size(), 16u * 16u - 4u);
}

// Horizontal offsets 0, (40-16)/2, 40-16 and vertical 0, (30-16)/2, 30-16 from (3, 2).
INSTANTIATE_TEST_SUITE_P(
    Positions, PicturePlacementTest,
    ::testing::Values(PlaceCase{"TopLeft", posTopLeft, {3, 2}}, PlaceCase{"MiddleLeft", posMiddleLeft, {3, 9}},
                      PlaceCase{"BottomLeft", posBottomLeft, {3, 16}}, PlaceCase{"TopCenter", posTopCenter, {15, 2}},
                      PlaceCase{"MiddleCenter", posMiddleCenter, {15, 9}},
                      PlaceCase{"BottomCenter", posBottomCenter, {15, 16}}, PlaceCase{"TopRight", posTopRight, {27, 2}},
                      PlaceCase{"MiddleRight", posMiddleRight, {27, 9}},
                      PlaceCase{"BottomRight", posBottomRight, {27, 16}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CPelPainterPicture, BottomRightInTheCornerOfTheRectangle)
{
    CPelPainter painter;
    CPictureHolder picture;
    picture.CreateFromBitmap(CornerBitmap(qRgb(255, 0, 0), qRgb(255, 0, 255)));
    Canvas canvas(40, 30, kBack);
    painter.DrawPicture(canvas.dc, CRect(0, 0, 40, 30), picture, posBottomRight, nullptr, kNone, true, kNone);
    // The spare room is 40 - 16 = 24 across and 30 - 16 = 14 down, and all of it goes to the left
    // and the top.
    EXPECT_EQ(canvas.InkBox(kBack), CRect(24, 14, 40, 30));
}

TEST(CPelPainterPicture, HalvesOfANegativeSpareRoomAreTruncatedTowardZero)
{
    // A 16x16 picture with a blue row and column 3 centred in 10x10: the
    // offset is (10 - 16) / 2 = -3, so row and column 3 land on the edge.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    for (int i = 0; i < 16; ++i) {
        image.setPixel(3, i, qRgb(0, 0, 255));
        image.setPixel(i, 3, qRgb(0, 0, 255));
    }
    CPictureHolder picture;
    picture.CreateFromBitmap(CreateBitmapFromImage(image));
    CPelPainter painter;
    Canvas canvas(20, 20, kBack);
    painter.DrawPicture(canvas.dc, CRect(5, 5, 15, 15), picture, posMiddleCenter, nullptr, kNone, true, kNone);
    EXPECT_EQ(canvas.InkBox(kBack), CRect(5, 5, 15, 15));
    // The picture starts at 5 - 3 = 2, so its column 3 falls on x = 5, the first column inside the
    // clip, and column 4, which is red, on x = 6.
    EXPECT_EQ(canvas.At(5, 9), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(9, 5), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(6, 9), kRed);
    // Ten pixels of the blue column and ten of the blue row are visible, and they share the one at
    // (5, 5), which leaves 19.
    EXPECT_EQ(canvas.PixelsOf(RGB(0, 0, 255)).size(), 10u + 9u);
}

TEST(CPelPainterPicture, TakingTheHeldBitmapAgainKeepsItDrawable)
{
    CPictureHolder picture;
    ASSERT_TRUE(picture.CreateFromBitmap(CornerBitmap(qRgb(255, 0, 0), qRgb(255, 0, 255))));
    const HBITMAP held = picture.GetBitmap();
    // The holder is handed the handle it already holds. Letting go of the old bitmap before taking
    // the new one would destroy both, so the handle must still answer GetObject and still draw.
    ASSERT_TRUE(picture.CreateFromBitmap(held));
    EXPECT_EQ(picture.GetType(), PICTYPE_BITMAP);
    BITMAP info;
    EXPECT_TRUE(GetObject(held, info));
    CPelPainter painter;
    Canvas canvas(20, 20, kBack);
    painter.DrawPicture(canvas.dc, CRect(0, 0, 20, 20), picture, posTopLeft, nullptr, kNone, true, kNone);
    EXPECT_EQ(canvas.InkBox(kBack), CRect(0, 0, 16, 16));
}

TEST(CPelPainterPicture, ClipsToTheRectangleAndKeepsTheClip)
{
    CPelPainter painter;
    CPictureHolder picture;
    picture.CreateFromBitmap(CornerBitmap(qRgb(255, 0, 0), qRgb(255, 0, 255)));
    Canvas canvas(40, 30, kBack);
    painter.DrawPicture(canvas.dc, CRect(0, 0, 10, 10), picture, posTopLeft, nullptr, kNone, true, kNone);
    EXPECT_EQ(canvas.InkBox(kBack), CRect(0, 0, 10, 10));
    // The fill asks for the whole canvas but reaches only the 10x10 area: DrawPicture leaves its
    // clip on the device context. Code that goes on drawing elsewhere with the same context has to
    // reckon with that.
    canvas.dc.FillSolidRect(CRect(0, 0, 40, 30), kRed);
    EXPECT_EQ(canvas.InkBox(kBack), CRect(0, 0, 10, 10));
}

TEST(CPelPainterPicture, PositionAboveEightAndEmptyPicturesDrawNothing)
{
    CPelPainter painter;
    CPictureHolder bitmap, empty, enhanced;
    bitmap.CreateFromBitmap(CornerBitmap(qRgb(255, 0, 0), qRgb(255, 0, 255)));
    QPicture drawing;
    {
        QPainter p(&drawing);
        p.fillRect(QRect(0, 0, 10, 10), Qt::red);
    }
    // The second argument is what sets this metafile apart from the one that fills its rectangle
    // in the next test; this kind draws nothing, even at a valid position.
    enhanced.CreateFromMetafile(drawing, true);
    for (CPictureHolder* picture : {&bitmap, &empty, &enhanced}) {
        Canvas canvas(40, 30, kBack);
        // Only the bitmap gets position 9, as it would be drawn at any position up to 8. The other
        // two get a valid position, so that nothing but their content can keep them from drawing.
        painter.DrawPicture(canvas.dc, CRect(0, 0, 40, 30), *picture, picture == &bitmap ? 9 : posTopLeft, nullptr,
                            kNone, true, kNone);
        EXPECT_TRUE(canvas.InkBox(kBack).IsRectEmpty());
    }
}

TEST(CPelPainterPicture, MetafileFillsTheWholeRectangle)
{
    CPelPainter painter;
    QPicture drawing;
    {
        QPainter p(&drawing);
        p.fillRect(QRect(0, 0, 10, 10), Qt::red);
    }
    CPictureHolder picture;
    picture.CreateFromMetafile(drawing);
    Canvas canvas(40, 30, kBack);
    painter.DrawPicture(canvas.dc, CRect(5, 5, 25, 15), picture, posBottomRight, nullptr, kNone, true, kNone);
    // The 10x10 recording is stretched to the 20x10 rectangle, and the position plays no part
    // because no spare room is left.
    EXPECT_EQ(canvas.InkBox(kBack), CRect(5, 5, 25, 15));
}

TEST(CPelPainterPicture, IconTakesTheSystemIconSize)
{
    CPelPainter painter;
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(qRgb(255, 0, 0));
    CPictureHolder picture;
    picture.CreateFromIcon(icon);
    Canvas canvas(40, 40, kBack);
    painter.DrawPicture(canvas.dc, CRect(0, 0, 40, 40), picture, posBottomRight, nullptr, kNone, true, kNone);
    // The 8x8 image is drawn at 32x32, so at the bottom right it starts at 40 - 32 = 8.
    EXPECT_EQ(canvas.InkBox(kBack), CRect(8, 8, 40, 40));
}

// A 16x16 white bitmap with a black line of 12 pixels on row 8 and one
// pixel of another colour.
HBITMAP MarkedBitmap(QPoint spot, QRgb spotColour)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    for (int x = 2; x < 14; ++x) image.setPixel(x, 8, qRgb(0, 0, 0));
    // Set after the line, so a spot on row 8 with x from 2 to 13 would replace a black pixel and
    // upset the count of 12 that the tests rely on.
    image.setPixel(spot, spotColour);
    return CreateBitmapFromImage(image);
}

TEST(CPelPainterPicture, DisabledPictureTurnsBlackToDarkGreyAndTheRestToTheBackColour)
{
    CPictureHolder picture;
    picture.CreateFromBitmap(MarkedBitmap(QPoint(3, 3), qRgb(255, 0, 0)));
    CPelPainter painter;
    Canvas canvas(20, 20, kBack);
    const COLORREF back = RGB(192, 192, 192);
    // With enabled false, the last argument is the colour that takes the place of everything that
    // isn't black. The red pixel at (3, 3) shows that colours are not turned to grey.
    painter.DrawPicture(canvas.dc, CRect(0, 0, 20, 20), picture, posTopLeft, nullptr, kNone, false, back);
    EXPECT_EQ(canvas.PixelsOf(RGB(128, 128, 128)).size(), 12u);
    EXPECT_EQ(canvas.At(5, 8), RGB(128, 128, 128));
    EXPECT_EQ(canvas.At(3, 3), back);
    EXPECT_EQ(canvas.PixelsOf(back).size(), 16u * 16u - 12u);
    // Only the picture's own 16x16 pixels are recoloured; the rest of the rectangle keeps what was
    // there.
    EXPECT_EQ(canvas.At(17, 17), kBack);

    Canvas enabled(20, 20, kBack);
    // The same back colour is passed again, but an enabled picture ignores it and its line stays
    // black.
    painter.DrawPicture(enabled.dc, CRect(0, 0, 20, 20), picture, posTopLeft, nullptr, kNone, true, back);
    EXPECT_EQ(enabled.At(5, 8), RGB(0, 0, 0));
}

// Widgets and printers are painted through a painter and cannot be read
// back: the disabled rendering then comes from the picture alone.
struct UnreadableCase {
    const char* name;
    COLORREF transparent;
};

class DisabledPictureOnAPainterTest : public ::testing::TestWithParam<UnreadableCase> {};

// The picture lands at (2, 2) and covers x and y from 2 to 17. Its 12 black pixels must come out
// dark grey and the other 244 in the back colour, with or without a key colour: the magenta pixel
// counts as back even when magenta is the key.
TEST_P(DisabledPictureOnAPainterTest, KeepsTheMarksInsteadOfAGreyBlock)
{
    CPictureHolder picture;
    picture.CreateFromBitmap(MarkedBitmap(QPoint(0, 0), qRgb(255, 0, 255)));
    QImage surface(20, 20, QImage::Format_RGB32);
    surface.fill(qRgb(0, 128, 0));
    QPainter painter(&surface);
    DeviceCaps caps;
    // The context has no surface of its own to measure, so it is told the size of the image behind
    // the painter.
    caps.horzRes = 20;
    caps.vertRes = 20;
    CDC dc;
    ASSERT_TRUE(dc.CreateForPainter(painter, caps));
    const COLORREF back = RGB(192, 192, 192);
    CPelPainter pel;
    pel.DrawPicture(dc, CRect(2, 2, 20, 20), picture, posTopLeft, nullptr, GetParam().transparent, false, back);
    // The painter has to be finished before the pixels of the surface are read.
    painter.end();
    const auto at = [&](int x, int y) {
        const QRgb c = surface.pixel(x, y);
        // QRgb and COLORREF keep red and blue in opposite places, so the channels are taken apart
        // and put together again before comparing.
        return RGB(qRed(c), qGreen(c), qBlue(c));
    };
    int grey = 0, backs = 0;
    for (int y = 2; y < 18; ++y)
        for (int x = 2; x < 18; ++x) {
            grey += at(x, y) == kDark ? 1 : 0;
            backs += at(x, y) == back ? 1 : 0;
        }
    EXPECT_EQ(grey, 12);
    // Pixel (5, 8) of the picture, on the black line, moved by the offset of (2, 2).
    EXPECT_EQ(at(7, 10), kDark);
    EXPECT_EQ(backs, 16 * 16 - 12);
    EXPECT_EQ(at(1, 1), kBack);
    // Inside the rectangle, which reaches to 20, but just past the picture's last pixel at 17.
    EXPECT_EQ(at(18, 18), kBack);
}

INSTANTIATE_TEST_SUITE_P(Keys, DisabledPictureOnAPainterTest,
                         ::testing::Values(UnreadableCase{"Opaque", kNone}, UnreadableCase{"Keyed", kMagenta}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
