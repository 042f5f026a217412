/*
 * Implements an OLE picture object holding a bitmap, an icon kept as a bitmap with magenta for its
 * transparent parts, or nothing. OleCreatePictureIndirect checks a description and fills a new
 * object through Init; LoadFromBag refills an existing one the same way. The stored type decides
 * whether sizes, drawing and saving look at the bitmap at all. Sizes are given in HIMETRIC at the
 * screen's resolution, and Render turns HIMETRIC source rectangles back into pixels. The bitmap
 * may be lent, in which case the picture lets go of it instead of deleting it.
 */
#include "platform/oleobjects/OlePicture.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComError.h"
#include "platform/com/DispatchTable.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/ui/GdiHandleNumbers.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cmath>

using namespace platform::com;
using namespace platform::ole;
namespace gdi = platform::gdi;

namespace {

// Pixels to HIMETRIC at `pixelsPerInch`, rounded to the nearest unit.
LONG Himetric(int pixels, int pixelsPerInch)
{
    // At 96 pixels per inch, 32 pixels are 846.67 and give 847, 16 pixels give 423 and 1 pixel
    // gives 26.
    return static_cast<LONG>(std::lround(pixels * 2540.0 / pixelsPerInch));
}

class CoOlePicture : public ComObjectRoot, public IPicture, public DispatchImpl<CoOlePicture, IPictureDisp>,
                     public IPersistBag {
public:
    static constexpr bool NotAggregatable = true;
    static const InterfaceEntry* InterfaceMap()
    {
        return InterfaceMapOf<CoOlePicture, IPicture, IPictureDisp, Via<IDispatch, IPictureDisp>, IPersistBag>();
    }
    // Automation clients see handles as 32-bit numbers, while IPicture passes the handles
    // themselves. The size and type can only be read.
    static const DispatchTable& DispatchMap()
    {
        static const DispatchTable table = DispatchTableBuilder<CoOlePicture>("Picture")
                                               .ReadOnly(DISPID_PICT_HANDLE, "Handle", &CoOlePicture::HandleNumber)
                                               .Property(DISPID_PICT_HPAL, "hPal", &CoOlePicture::PaletteNumber,
                                                         &CoOlePicture::SetPaletteNumber)
                                               .ReadOnly(DISPID_PICT_TYPE, "Type", &CoOlePicture::Type)
                                               .ReadOnly(DISPID_PICT_WIDTH, "Width", &CoOlePicture::Width)
                                               .ReadOnly(DISPID_PICT_HEIGHT, "Height", &CoOlePicture::Height)
                                               .Build();
        return table;
    }

    // Runs before owned_ is destroyed, which would otherwise delete a bitmap that still belongs to
    // its lender.
    ~CoOlePicture()
    {
        if (!owns_) owned_.Detach();
    }

    void Init(SHORT type, gdi::HBITMAP bitmap, gdi::HPALETTE palette, bool owns)
    {
        // Tests the old owns_, so this has to come before the new flag is stored.
        if (!owns_) owned_.Detach(); // a bitmap not owned stays its creator's
        type_ = type;
        owned_.Attach(bitmap);
        owns_ = owns;
        palette_ = palette;
    }

    LONG HandleNumber() const { return LONG(platform::ui::HandleNumber(static_cast<gdi::HBITMAP>(owned_))); }
    LONG PaletteNumber() const { return LONG(platform::ui::HandleNumber(palette_)); }
    // Zero takes the palette away. Any other number must name a palette; if not, it throws before
    // palette_ changes.
    void SetPaletteNumber(LONG number)
    {
        gdi::HPALETTE palette = platform::ui::PaletteFromNumber(std::uint32_t(number));
        if (number != 0 && !palette) throw ComError(CTL_E_INVALIDPROPERTYVALUE, "The value names no palette.");
        palette_ = palette;
    }
    SHORT Type() const { return type_; }
    // The resolution is read on each call, so the HIMETRIC size follows the current screen
    // settings. A picture without an image has zero pixels and so a size of 0.
    LONG Width() const { return Himetric(Size().bmWidth, gdi::ScreenDeviceCaps().logPixelsX); }
    LONG Height() const { return Himetric(Size().bmHeight, gdi::ScreenDeviceCaps().logPixelsY); }

    HRESULT get_Handle(gdi::HBITMAP* bitmap) override { return Out(bitmap, static_cast<gdi::HBITMAP>(owned_)); }
    HRESULT get_hPal(gdi::HPALETTE* palette) override { return Out(palette, palette_); }
    HRESULT get_Type(SHORT* type) override { return Out(type, Type()); }
    HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) override { return Out(width, Width()); }
    HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) override { return Out(height, Height()); }
    HRESULT set_hPal(gdi::HPALETTE palette) override
    {
        palette_ = palette;
        return S_OK;
    }
    HRESULT Render(gdi::HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XSIZE_HIMETRIC xSrc, OLE_YSIZE_HIMETRIC ySrc,
                   OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, const gdi::RECT* bounds) override;

    HRESULT SaveToBag(PropertyBag& bag) override;
    HRESULT LoadFromBag(const PropertyBag& bag) override;

private:
    // Gives an all-zero BITMAP when there is no image or its handle cannot be read, so callers can
    // test the size instead of handling an error.
    gdi::BITMAP Size() const
    {
        gdi::BITMAP info;
        if (!HasImage() || !gdi::GetObject(static_cast<gdi::HBITMAP>(owned_), info)) return {};
        return info;
    }
    bool HasImage() const { return type_ == PICTYPE_BITMAP || type_ == PICTYPE_ICON; }
    template <class T>
    static HRESULT Out(T* out, T value)
    {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }

    SHORT type_ = PICTYPE_UNINITIALIZED;
    // Holds lent bitmaps as well as owned ones; owns_ tells which.
    gdi::CBitmap owned_; // the bitmap; detached instead of deleted when not owned
    bool owns_ = false;
    // A borrowed handle: nothing here deletes it, so whoever made the palette must keep it alive
    // while the picture uses it.
    gdi::HPALETTE palette_ = nullptr;
};

// Stretches a part of the picture, given in HIMETRIC, onto a device rectangle. An icon is drawn
// whole and ignores the source rectangle. An empty picture draws nothing and still succeeds.
HRESULT CoOlePicture::Render(gdi::HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XSIZE_HIMETRIC xSrc,
                             OLE_YSIZE_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc,
                             const gdi::RECT*)
{
    if (!dc) return E_INVALIDARG;
    if (type_ == PICTYPE_ICON)
        return dc->DrawImage(gdi::RECT{x, y, x + cx, y + cy}, IconImage(gdi::ImageFromBitmap(owned_))) ? S_OK : E_FAIL;
    if (type_ != PICTYPE_BITMAP) return S_OK; // nothing to draw
    const gdi::BITMAP info = Size();
    const LONG width = Width(), height = Height();
    // Also guards the divisions below.
    if (width <= 0 || height <= 0) return S_OK;
    // HIMETRIC runs up from the bottom edge; bitmap rows run down from the top.
    const int sx = static_cast<int>(std::lround(static_cast<double>(xSrc) * info.bmWidth / width));
    // For a 32 x 16 bitmap, 847 x 423 in HIMETRIC, a source of x 423, y 423, width 423 and height
    // -423 gives pixel x 16, y 0, width 16 and height 16: the right half. The height is negative
    // because the source runs down from its top edge, so its sign is turned here.
    const int sy = static_cast<int>(std::lround(static_cast<double>(height - ySrc) * info.bmHeight / height));
    const int sw = static_cast<int>(std::lround(static_cast<double>(cxSrc) * info.bmWidth / width));
    const int sh = static_cast<int>(std::lround(static_cast<double>(-cySrc) * info.bmHeight / height));
    gdi::CDC source;
    if (!source.CreateCompatibleDC(dc)) return E_FAIL;
    gdi::HBITMAP held = source.SelectObject(static_cast<gdi::HBITMAP>(owned_));
    bool drawn = dc->StretchBlt(x, y, cx, cy, &source, sx, sy, sw, sh, gdi::SRCCOPY);
    // The bitmap has to leave the temporary DC before that DC goes away, as the picture keeps
    // using it.
    source.SelectObject(held);
    return drawn ? S_OK : E_FAIL;
}

// Writes the type, and for an image also its pixels as PNG in base64 text. PNG loses nothing, so
// an icon's exact magenta survives and still marks the transparent parts after loading. The
// palette is not saved.
HRESULT CoOlePicture::SaveToBag(PropertyBag& bag)
{
    bag.Write("Type", Variant(type_));
    if (!HasImage()) return S_OK;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!gdi::ImageFromBitmap(owned_).save(&buffer, "PNG")) return E_FAIL;
    return bag.Write("Data", Variant(png.toBase64().toStdString()));
}

HRESULT CoOlePicture::LoadFromBag(const PropertyBag& bag)
{
    const Variant* type = bag.Find("Type");
    Variant kind;
    // The order matters: kind is read only after the conversion has succeeded.
    if (!type || FAILED(VariantChangeType(&kind, type, 0, VT_I2)) || kind.iVal == PICTYPE_NONE ||
        kind.iVal == PICTYPE_UNINITIALIZED) {
        // A missing type makes the picture uninitialized. One that is present but unreadable, or
        // that names no image, makes it an empty picture. Both drop the palette.
        Init(type ? PICTYPE_NONE : PICTYPE_UNINITIALIZED, nullptr, nullptr, true);
        return S_OK;
    }
    if (kind.iVal != PICTYPE_BITMAP && kind.iVal != PICTYPE_ICON) return CTL_E_INVALIDPROPERTYVALUE;
    const Variant* data = bag.Find("Data");
    std::string text;
    // From here on a failure returns before Init, so a bag with missing or damaged data leaves the
    // present picture as it was.
    if (!data || FAILED(data->ToUtf8(text))) return STG_E_READFAULT;
    QImage image;
    if (!image.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(text)), "PNG"))
        return STG_E_DOCFILECORRUPT;
    gdi::HBITMAP bitmap = gdi::CreateBitmapFromImage(image);
    if (!bitmap) return E_OUTOFMEMORY;
    // The bitmap was made here, so the picture owns it. The present palette stays, as the bag
    // holds none.
    Init(kind.iVal, bitmap, palette_, true);
    return S_OK;
}

} // namespace

// Returns a copy in which exact magenta, whatever its alpha, becomes fully transparent; near
// shades such as 254, 0, 255 stay. The argument is not changed.
QImage platform::ole::IconImage(const QImage& keyed)
{
    // Needs a format with alpha: in one without it, a zero pixel would be opaque black.
    QImage icon = keyed.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if ((icon.pixel(x, y) & 0x00FFFFFFu) == 0x00FF00FFu) icon.setPixel(x, y, 0u);
    return icon;
}

// Creates a picture from a description. A null description gives an uninitialized picture, and
// PICTYPE_NONE an empty one; types other than these, bitmap and icon are refused. Icons are passed
// in hbitmap too.
HRESULT OleCreatePictureIndirect(const PICTDESC* desc, REFIID iid, BOOL own, void** picture)
{
    if (!picture) return E_POINTER;
    *picture = nullptr;
    const bool image = desc && (desc->picType == static_cast<UINT>(PICTYPE_BITMAP) ||
                                desc->picType == static_cast<UINT>(PICTYPE_ICON));
    if (desc && !image && desc->picType != static_cast<UINT>(PICTYPE_NONE)) return E_INVALIDARG;
    if (image) {
        gdi::BITMAP info;
        // Checked before the object exists, so a refused call leaves the bitmap with the caller
        // even when own is set.
        if (!gdi::GetObject(desc->hbitmap, info)) return E_INVALIDARG;
    }
    ComObject<CoOlePicture>* object = nullptr;
    HRESULT hr = ComObject<CoOlePicture>::Create(&object);
    if (FAILED(hr)) return hr;
    if (desc)
        object->Init(static_cast<SHORT>(desc->picType), image ? desc->hbitmap : nullptr, desc->hpal, own != FALSE);
    hr = object->QueryInterface(iid, picture);
    // Drops the creating reference; the interface just handed out keeps the picture alive.
    object->Release();
    return hr;
}
