/*
 * Keeps the process-wide map from handles to shared objects, plus helpers for regions, colours and
 * bitmaps. Register adds an entry, Lookup hands out shared ownership, and Unregister drops only
 * the table's share, so an object found earlier outlives its handle. One mutex guards the map and
 * the counter, but not the contents of the objects.
 */
#include "GdiObjectTable.h"

#include "KeptPixels.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace platform::gdi {

namespace detail {
namespace {

struct Table {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> objects;
    // Handles look like aligned addresses and start well above null.
    std::uintptr_t next = 0x10000;
};

// Never destroyed: owners may delete their objects during static destruction.
Table& TheTable()
{
    static Table* table = new Table;
    return *table;
}

} // namespace

void* Register(std::shared_ptr<Object> object)
{
    if (!object) return nullptr;
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    const std::uintptr_t id = t.next;
    // The first handles are 0x10000 and 0x10010. Since the counter only grows, a deleted handle
    // fails its lookup rather than reaching a newer object.
    t.next += 16;
    t.objects.emplace(id, std::move(object));
    return reinterpret_cast<void*>(id);
}

std::shared_ptr<Object> Lookup(const void* handle)
{
    if (!handle) return nullptr;
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    const auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

bool Unregister(const void* handle)
{
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    const auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == t.objects.end() || it->second->stock) return false;
    // If this was the last share, the destructor runs here with the table locked, so destructors
    // must not call back into the table.
    t.objects.erase(it);
    return true;
}

int RegionType(const QRegion& region)
{
    if (region.isEmpty()) return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool NearerWhite(QRgb color)
{
    const int r = qRed(color), g = qGreen(color), b = qBlue(color);
    // Compares squared distances: grey 128 gives 48387 < 49152, so white; grey 127 gives black.
    return (255 - r) * (255 - r) + (255 - g) * (255 - g) + (255 - b) * (255 - b) < r * r + g * g + b * b;
}

BitmapObject::~BitmapObject() { KeptPixels::Instance().Give(std::move(image)); }

std::shared_ptr<BitmapObject> MakeBitmap(int width, int height, bool mono)
{
    auto bitmap = std::make_shared<BitmapObject>();
    bitmap->image = KeptPixels::Instance().Take(width, height);
    // Needed because reused pixels still hold the deleted bitmap's content.
    bitmap->image.fill(0xFF000000u);
    bitmap->mono = mono;
    return bitmap;
}

HBITMAP DefaultBitmap()
{
    static const HBITMAP handle = [] {
        auto bitmap = MakeBitmap(1, 1, true);
        bitmap->stock = true;
        return static_cast<HBITMAP>(Register(bitmap));
    }();
    return handle;
}

} // namespace detail

} // namespace platform::gdi
