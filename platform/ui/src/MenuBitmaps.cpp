#include "platform/ui/MenuBitmaps.h"

namespace platform::ui {

bool MenuBitmaps::AddStrip(unsigned id, const unsigned* ids, int count, int imageWidth, int imageHeight)
{
    gdi::HBITMAP strip = LoadSmallBitmap(id);
    if (!strip) return false;
    SetStrip(strip, ids, count, imageWidth, imageHeight);
    return true;
}

void MenuBitmaps::SetStrip(gdi::HBITMAP strip, const unsigned* ids, int count, int imageWidth, int imageHeight)
{
    strip_.DeleteObject();
    strip_.Attach(strip);
    indices_.clear();
    for (int i = 0; i < count; ++i) indices_[ids[i]] = i;
    imageWidth_ = imageWidth;
    imageHeight_ = imageHeight;
}

void MenuBitmaps::SetImage(unsigned commandId, gdi::HBITMAP image)
{
    images_.erase(commandId);
    if (image) images_[commandId].Attach(image);
}

bool MenuBitmaps::Lookup(unsigned commandId, gdi::HBITMAP& strip, int& index) const
{
    if (const auto own = images_.find(commandId); own != images_.end()) {
        strip = own->second;
        index = 0;
        return true;
    }
    const auto it = indices_.find(commandId);
    if (it == indices_.end() || !strip_.GetSafeHandle()) return false;
    strip = strip_;
    index = it->second;
    return true;
}

} // namespace platform::ui
