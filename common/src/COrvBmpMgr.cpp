/*
 * Loads a small bitmap by number from a PNG in the resource bundle, giving null if bundle, file or
 * image data is unusable.
 */
#include "VelUtilities/COrvBmpMgr.h"

#include <QImage>

platform::gdi::HBITMAP COrvBmpMgr::LoadSmallBitmap(unsigned id)
{
    if (!resources_) return nullptr;
    const auto bytes = resources_->ReadFile("bitmaps/" + std::to_string(id) + ".png");
    QImage image;
    if (!bytes || !image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size())))
        return nullptr;
    return platform::gdi::CreateBitmapFromImage(image);
}
