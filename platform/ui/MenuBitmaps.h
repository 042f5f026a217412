#pragma once
// The menu toolkit's bitmap manager: a strip of equally sized command images
// and the command ids that have one, by their index in the strip; commands
// added later (a user's own screens) may have an image of their own. Loading a
// strip from resources is the owner's to say (LoadSmallBitmap). UI thread only.
#include "platform/gdi/GdiObjects.h"

#include <map>

namespace platform::ui {

class MenuBitmaps {
public:
    MenuBitmaps() = default;
    virtual ~MenuBitmaps() = default;
    MenuBitmaps(const MenuBitmaps&) = delete;
    MenuBitmaps& operator=(const MenuBitmaps&) = delete;

    // Loads the strip with resource id `id` and gives the commands `ids` its
    // images in order; false when it cannot be loaded (nothing changes).
    bool AddStrip(unsigned id, const unsigned* ids, int count, int imageWidth, int imageHeight);
    // Takes over `strip` for the images of `ids`, in order.
    void SetStrip(gdi::HBITMAP strip, const unsigned* ids, int count, int imageWidth, int imageHeight);

    // Takes over `image` (one image of the strip's size) as the command's own
    // image, which comes before any the strip has for it; null forgets it.
    void SetImage(unsigned commandId, gdi::HBITMAP image);

    // The strip and image index of a command's image; false when it has none.
    bool Lookup(unsigned commandId, gdi::HBITMAP& strip, int& index) const;
    int ImageWidth() const { return imageWidth_; }
    int ImageHeight() const { return imageHeight_; }

protected:
    // The strip bitmap of resource `id` (the caller owns it); null when it cannot be had.
    virtual gdi::HBITMAP LoadSmallBitmap(unsigned id) { return nullptr; }

private:
    gdi::CBitmap strip_;
    std::map<unsigned, int> indices_;
    std::map<unsigned, gdi::CBitmap> images_;
    int imageWidth_ = 16;
    int imageHeight_ = 15;
};

} // namespace platform::ui
