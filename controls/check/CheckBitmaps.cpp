/*
 * Paints the check box and radio button pictures in code instead of loading image files.
 * LoadBuiltInBitmap looks the identifier up in kLooks, Paint draws that row's look, and the image
 * becomes a bitmap handle.
 */
#include "controls/check/CheckBitmaps.h"

#include <QImage>
#include <QPainter>

namespace {

// One picture's identifier and the four traits from which Paint draws it.
struct Look {
    int id;
    bool round;   // radio button
    int style;    // 1 flat, 2 sunken, 3 filled
    bool checked;
    bool pressed;
};

// Check box: 201-204 style 1, 205-208 style 2, 209-212 style 3 (pressed first);
// radio button: 213-216 style 3, 217-220 style 2, 221-224 style 1.
constexpr Look kLooks[] = {
    {201, false, 1, true, false},  {202, false, 1, true, true},  {203, false, 1, false, false},
    {204, false, 1, false, true},  {205, false, 2, true, false}, {206, false, 2, true, true},
    {207, false, 2, false, false}, {208, false, 2, false, true}, {209, false, 3, true, true},
    {210, false, 3, true, false},  {211, false, 3, false, false}, {212, false, 3, false, true},
    {213, true, 3, false, false},  {214, true, 3, false, true},  {215, true, 3, true, false},
    {216, true, 3, true, true},    {217, true, 2, false, true},  {218, true, 2, false, false},
    {219, true, 2, true, true},    {220, true, 2, true, false},  {221, true, 1, false, true},
    {222, true, 1, false, false},  {223, true, 1, true, false},  {224, true, 1, true, true},
};

QImage Paint(const Look& look)
{
    QImage image(13, 13, QImage::Format_RGB32);
    // Magenta stays wherever the shape does not reach, such as the corners around a round button.
    image.fill(QColor(0xFF, 0x00, 0xFF));
    QPainter p(&image);
    // Pressed wins over style: 209 is style 3 but pressed, so its face is grey, while 210 gets the
    // pale yellow.
    const QColor face = look.pressed ? QColor(0xC0, 0xC0, 0xC0) : look.style == 3 ? QColor(0xFF, 0xFF, 0xE0) : Qt::white;
    const QColor edge = look.style == 2 ? QColor(0x80, 0x80, 0x80) : Qt::black;
    p.setPen(edge);
    p.setBrush(face);
    // With a one-pixel pen Qt covers one pixel more than the given size, so 12 fills the 13 x 13
    // image.
    if (look.round)
        p.drawEllipse(0, 0, 12, 12);
    else
        p.drawRect(0, 0, 12, 12);
    if (look.checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        if (look.round) {
            p.drawEllipse(4, 4, 4, 4);
        } else {
            const QPoint mark[] = {{3, 6}, {5, 8}, {9, 3}, {9, 5}, {5, 10}, {3, 8}};
            p.drawPolygon(mark, 6);
        }
    }
    return image;
}

} // namespace

// Nothing is cached: each call for a known identifier paints again.
platform::gdi::HBITMAP LoadBuiltInBitmap(int id)
{
    for (const Look& look : kLooks)
        if (look.id == id) return platform::gdi::CreateBitmapFromImage(Paint(look));
    return nullptr;
}
