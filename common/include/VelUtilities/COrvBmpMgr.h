#pragma once
// The command images of the system's menus, loaded from a satellite bundle's
// pictures ("bitmaps/<id>.png") as they are, without resizing.
#include "platform/locale/SatelliteBundle.h"
#include "platform/ui/MenuBitmaps.h"

class COrvBmpMgr : public platform::ui::MenuBitmaps {
public:
    COrvBmpMgr(const platform::locale::SatelliteBundle* resources, platform::gdi::HPALETTE palette)
        : resources_(resources), palette_(palette)
    {
    }

protected:
    platform::gdi::HBITMAP LoadSmallBitmap(unsigned id) override;

private:
    const platform::locale::SatelliteBundle* resources_;
    platform::gdi::HPALETTE palette_;
};
