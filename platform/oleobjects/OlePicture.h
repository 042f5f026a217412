#pragma once
// The standard picture object: nothing, a bitmap (with an optional
// palette) or an icon (an image whose magenta is transparent), sized in HIMETRIC units (hundredths of a millimetre, from the
// screen's pixels per inch), drawn into a device context by Render, reached
// as IPicture from C++ and as IPictureDisp by DISPID, kept in a property bag
// as PNG data (IPersistBag).
#include "platform/com/Dispatch.h"
#include "platform/com/PropertyBag.h"
#include "platform/gdi/GdiObjects.h"

namespace platform::ole {
// Kinds of picture.
inline constexpr SHORT PICTYPE_UNINITIALIZED = -1;
inline constexpr SHORT PICTYPE_NONE = 0;
inline constexpr SHORT PICTYPE_BITMAP = 1;
inline constexpr SHORT PICTYPE_ICON = 3;

// An icon's image as it is drawn: its magenta made transparent.
QImage IconImage(const QImage& keyed);
} // namespace platform::ole

// Dispatch ids of the picture's properties. Handle and hPal travel as the
// drawing objects' 32-bit numbers (platform/ui/GdiHandleNumbers.h).
inline constexpr DISPID DISPID_PICT_HANDLE = 0;
inline constexpr DISPID DISPID_PICT_HPAL = 2;
inline constexpr DISPID DISPID_PICT_TYPE = 3;
inline constexpr DISPID DISPID_PICT_WIDTH = 4;
inline constexpr DISPID DISPID_PICT_HEIGHT = 5;

using OLE_XSIZE_HIMETRIC = LONG;
using OLE_YSIZE_HIMETRIC = LONG;

// What a new picture holds: PICTYPE_NONE, PICTYPE_BITMAP with its bitmap and
// palette, or PICTYPE_ICON with the icon's image in hbitmap (a bitmap whose
// magenta, the system's key colour, is transparent; icons have no handle
// kind of their own).
struct PICTDESC {
    UINT cbSizeofstruct;
    UINT picType;
    platform::gdi::HBITMAP hbitmap;
    platform::gdi::HPALETTE hpal;
};

struct IPicture : IUnknown {
    BEACON_INTERFACE_ID("{7BF80980-BF32-101A-8BBB-00AA00300CAB}")
    // The bitmap, or an icon's image (null for no picture); it belongs to the
    // picture when created owning it.
    virtual HRESULT get_Handle(platform::gdi::HBITMAP* bitmap) = 0;
    virtual HRESULT get_hPal(platform::gdi::HPALETTE* palette) = 0;
    virtual HRESULT get_Type(SHORT* type) = 0;
    virtual HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) = 0;
    virtual HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) = 0;
    // Draws the source part (HIMETRIC, from the top left corner at
    // (xSrc, ySrc) with a negative cySrc going down, as Width/Height give a
    // whole picture as (0, Height, Width, -Height)) stretched to the
    // destination rectangle in the context's logical units.
    virtual HRESULT Render(platform::gdi::HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XSIZE_HIMETRIC xSrc,
                           OLE_YSIZE_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc,
                           const platform::gdi::RECT* bounds) = 0;
    // The palette stays the caller's.
    virtual HRESULT set_hPal(platform::gdi::HPALETTE palette) = 0;

protected:
    ~IPicture() = default;
};

// The picture's dispatch interface (Handle, hPal, Type, Width, Height by
// DISPID_PICT_*; an hPal number that names no palette is refused with
// CTL_E_INVALIDPROPERTYVALUE and changes nothing).
struct IPictureDisp : IDispatch {
    BEACON_INTERFACE_ID("{7BF80981-BF32-101A-8BBB-00AA00300CAB}")

protected:
    ~IPictureDisp() = default;
};

// Creates a picture as `desc` says (null: an uninitialised picture) and
// asks it for `iid`; with `own` the picture deletes the bitmap when it goes.
HRESULT OleCreatePictureIndirect(const PICTDESC* desc, REFIID iid, BOOL own, void** picture);
