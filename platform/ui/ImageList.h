#pragma once
// The shortcut bar's image list: pictures of one size, each made see-through
// where it holds a key colour when it is added. A bitmap wider than the size
// gives one picture per slice of that width. UI thread only.
#include "platform/gdi/GdiObjects.h"

#include <QImage>

#include <vector>

class QPainter;

namespace platform::ui {

class ImageList {
public:
    ImageList(int width, int height) : width_(width), height_(height) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return static_cast<int>(images_.size()); }

    // Adds copies of the bitmap's slices; every pixel of `transparent` (a
    // palette-relative colour counts as its RGB value) is left out. Answers the
    // index of the first slice, -1 for a bitmap that cannot be read (nothing is added).
    int Add(gdi::HBITMAP bitmap, COLORREF transparent);
    // Draws picture `index` with its top left at `at`; nothing for an index out of range.
    void Draw(QPainter& painter, int index, const QPoint& at) const;
    // Picture `index` (a null image for one out of range).
    QImage Image(int index) const;

private:
    int width_;
    int height_;
    std::vector<QImage> images_;
};

} // namespace platform::ui
