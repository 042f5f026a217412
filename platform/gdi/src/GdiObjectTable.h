#pragma once
// Internal: the process-wide table that turns object handles into objects.
// Handles are sequence numbers that are never reused; the table and every
// context that selected an object share ownership of it.
#include "platform/gdi/GdiObjects.h"

#include <QImage>
#include <QRegion>

#include <memory>
#include <vector>

namespace platform::gdi {

namespace detail {

enum class Kind { Pen, Brush, Font, Bitmap, Palette, Region };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    const Kind kind;
    bool stock = false;
};

struct PenObject : Object {
    PenObject() : Object(Kind::Pen) {}
    LOGPEN log;
};

struct BitmapObject : Object {
    BitmapObject() : Object(Kind::Bitmap) {}
    // Its pixels are kept for the next bitmap of its size (KeptPixels).
    ~BitmapObject() override;
    QImage image;      // always Format_RGB32
    bool mono = false; // only black and white pixels
};

struct BrushObject : Object {
    BrushObject() : Object(Kind::Brush) {}
    LOGBRUSH log;
    std::shared_ptr<const BitmapObject> pattern; // a copy taken when the brush is made
};

struct FontObject : Object {
    FontObject() : Object(Kind::Font) {}
    LOGFONT log;
};

struct PaletteObject : Object {
    PaletteObject() : Object(Kind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

struct RegionObject : Object {
    RegionObject() : Object(Kind::Region) {}
    QRegion region;
};

// Registers the object and returns its new handle.
void* Register(std::shared_ptr<Object> object);
std::shared_ptr<Object> Lookup(const void* handle);
bool Unregister(const void* handle);

template <class T>
std::shared_ptr<T> LookupAs(const void* handle, Kind kind)
{
    auto object = Lookup(handle);
    if (!object || object->kind != kind) return nullptr;
    return std::static_pointer_cast<T>(object);
}

inline std::shared_ptr<PenObject> PenOf(HPEN h) { return LookupAs<PenObject>(h, Kind::Pen); }
inline std::shared_ptr<BrushObject> BrushOf(HBRUSH h) { return LookupAs<BrushObject>(h, Kind::Brush); }
inline std::shared_ptr<FontObject> FontOf(HFONT h) { return LookupAs<FontObject>(h, Kind::Font); }
inline std::shared_ptr<BitmapObject> BitmapOf(HBITMAP h) { return LookupAs<BitmapObject>(h, Kind::Bitmap); }
inline std::shared_ptr<PaletteObject> PaletteOf(HPALETTE h) { return LookupAs<PaletteObject>(h, Kind::Palette); }
inline std::shared_ptr<RegionObject> RegionOf(HRGN h) { return LookupAs<RegionObject>(h, Kind::Region); }

// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int RegionType(const QRegion& region);
// Whether white is nearer than black (how colours land on monochrome surfaces).
bool NearerWhite(QRgb color);

// A new bitmap object of the size, black; pixels of a deleted bitmap of the
// size when there are.
std::shared_ptr<BitmapObject> MakeBitmap(int width, int height, bool mono);
// The 1x1 monochrome bitmap a new memory context starts with.
HBITMAP DefaultBitmap();

} // namespace detail

} // namespace platform::gdi
