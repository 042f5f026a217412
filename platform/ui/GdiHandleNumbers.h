#pragma once
// Drawing-object handles as 32-bit numbers, for the properties and ambient
// values that carry them as a long (a container's palette, a picture's hPal).
// A handle's number is its sequence number in the drawing layer; turning a
// number back is checked there: a number that names no live object of the
// kind (deleted, never made, or another kind) gives null.
//
// Inline on purpose: the check asks the drawing layer linked into the
// calling module, the same one that module draws with.
#include "platform/gdi/GdiObjects.h"

#include <cstdint>
#include <limits>

namespace platform::ui {

// 0 for null, and for a handle whose number does not fit in 32 bits.
inline std::uint32_t HandleNumber(const void* handle)
{
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    return value <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(value) : 0;
}

namespace detail {

template <class Handle>
Handle AsHandle(std::uint32_t number)
{
    return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(number));
}

// The handle when the drawing layer describes it as an object of its kind.
template <class Handle, class Description>
Handle Described(std::uint32_t number)
{
    const auto handle = AsHandle<Handle>(number);
    Description description;
    return number != 0 && gdi::GetObject(handle, description) ? handle : nullptr;
}

} // namespace detail

inline gdi::HPEN PenFromNumber(std::uint32_t n) { return detail::Described<gdi::HPEN, gdi::LOGPEN>(n); }
inline gdi::HBRUSH BrushFromNumber(std::uint32_t n) { return detail::Described<gdi::HBRUSH, gdi::LOGBRUSH>(n); }
inline gdi::HFONT FontFromNumber(std::uint32_t n) { return detail::Described<gdi::HFONT, gdi::LOGFONT>(n); }
inline gdi::HBITMAP BitmapFromNumber(std::uint32_t n) { return detail::Described<gdi::HBITMAP, gdi::BITMAP>(n); }

inline gdi::HPALETTE PaletteFromNumber(std::uint32_t n)
{
    // Every palette has at least one entry.
    const auto handle = detail::AsHandle<gdi::HPALETTE>(n);
    return n != 0 && gdi::GetPaletteEntries(handle, 0, 0, nullptr) > 0 ? handle : nullptr;
}

inline gdi::HRGN RegionFromNumber(std::uint32_t n)
{
    const auto handle = detail::AsHandle<gdi::HRGN>(n);
    gdi::RECT box;
    return n != 0 && gdi::GetRgnBox(handle, &box) != gdi::RGN_ERROR ? handle : nullptr;
}

} // namespace platform::ui
