/*
 * Implements an OLE frame control that paints an outer and an optional inner border, with a
 * picture inside, over a filled background. Clients reach the properties through the dispatch
 * table; the setters bring values into range and hand them to Change or, for the picture, to
 * TakePicture. Loading fills the members directly instead of using the setters. The picture is
 * held twice, as the object that clients and the property bag see and as the holder that Draw
 * uses, and TakePicture updates both together.
 */
#include "controls/frame/CPelFrameCtrl.h"

#include "controls/module/PelControlsModule.h"
#include "platform/oleobjects/OlePicture.h"
#include "platform/ui/PropertyFrame.h"

using namespace platform;
using namespace PelControlsLib;

namespace {
// Styles 0 to 5 pass through, and anything else becomes the caller's fallback: an inner border of
// 7 is stored as 2, an outer border of -1 as 0.
SHORT BorderOr(SHORT border, SHORT fallback) { return border < 0 || border > 5 ? fallback : border; }
} // namespace

CPelFrameCtrl::CPelFrameCtrl() : CPelOleControl(DIID__DPelFrameEvents), distanceApart_(SHORT(EdgeWidth()))
{
    SetInitialBackColor(0xA4A0A0);
    // Draw asks the holder for its type even when no picture was ever assigned.
    pictureHolder_.CreateEmpty();
}

HRESULT CPelFrameCtrl::UpdateRegistry(bool registering) { return PelUpdateRegistry(kPelFrameScript, registering); }

const com::DispatchTable& CPelFrameCtrl::DispatchMap() const
{
    // Built on the first call and then shared by every instance, so it may hold only member
    // pointers and names, no state of one control.
    static const com::DispatchTable table = [] {
        using F = CPelFrameCtrl;
        com::DispatchTableBuilder<F> b("PelFrame");
        b.Property(PelFrameDisp::BorderColor, "BorderColor", &F::GetBorderColor, &F::SetBorderColor)
            .Property(PelFrameDisp::TransparentColor, "TransparentColor", &F::GetTransparentColor,
                      &F::SetTransparentColor)
            .Property(PelFrameDisp::InnerBorder, "InnerBorder", &F::GetInnerBorder, &F::SetInnerBorder)
            .Property(PelFrameDisp::OuterBorder, "OuterBorder", &F::GetOuterBorder, &F::SetOuterBorder)
            .Property(PelFrameDisp::ShowTop, "ShowTop", &F::GetShowTop, &F::SetShowTop)
            .Property(PelFrameDisp::ShowBottom, "ShowBottom", &F::GetShowBottom, &F::SetShowBottom)
            .Property(PelFrameDisp::ShowLeft, "ShowLeft", &F::GetShowLeft, &F::SetShowLeft)
            .Property(PelFrameDisp::ShowRight, "ShowRight", &F::GetShowRight, &F::SetShowRight)
            .Property(PelFrameDisp::DistanceApart, "DistanceApart", &F::GetDistanceApart, &F::SetDistanceApart)
            .Property(PelFrameDisp::PicturePos, "PicturePos", &F::GetPicturePos, &F::SetPicturePos)
            .Property(PelFrameDisp::PicXOffset, "PicXOffset", &F::GetPicXOffset, &F::SetPicXOffset)
            .Property(PelFrameDisp::PicYOffset, "PicYOffset", &F::GetPicYOffset, &F::SetPicYOffset)
            .Property(PelFrameDisp::Picture, "Picture", &F::GetPicture, &F::SetPicture)
            .Method(PelStockDisp::AboutBox, "AboutBox", &F::AboutBox)
            .Alias(PelFrameDisp::_OuterBorder, "_OuterBorder", PelFrameDisp::OuterBorder);
        StockMembers(b, ui::STOCK_BACKCOLOR | ui::STOCK_ENABLED | ui::STOCK_HWND);
        return b.Build();
    }();
    return table;
}

// The container may refuse a change to a bound property; the member then keeps its value and no
// notice goes out. The request must come before the write and the notice after it, so that a
// listener reading the property back sees the new value. The overloads for bool and colour follow
// the same order.
void CPelFrameCtrl::Change(DISPID id, SHORT& member, SHORT value)
{
    if (!BoundPropertyRequestEdit(id)) return;
    member = value;
    BoundPropertyChanged(id);
}
void CPelFrameCtrl::Change(DISPID id, bool& member, bool value)
{
    if (!BoundPropertyRequestEdit(id)) return;
    member = value;
    BoundPropertyChanged(id);
}
void CPelFrameCtrl::Change(DISPID id, OLE_COLOR& member, OLE_COLOR value)
{
    if (!BoundPropertyRequestEdit(id)) return;
    member = value;
    BoundPropertyChanged(id);
}

void CPelFrameCtrl::SetBorderColor(OLE_COLOR color) { Change(PelFrameDisp::BorderColor, borderColor_, color); }
void CPelFrameCtrl::SetTransparentColor(OLE_COLOR color)
{
    Change(PelFrameDisp::TransparentColor, transparentColor_, color);
}
void CPelFrameCtrl::SetInnerBorder(SHORT border) { Change(PelFrameDisp::InnerBorder, innerBorder_, BorderOr(border, 2)); }
void CPelFrameCtrl::SetOuterBorder(SHORT border) { Change(PelFrameDisp::OuterBorder, outerBorder_, BorderOr(border, 0)); }
void CPelFrameCtrl::SetShowTop(bool show) { Change(PelFrameDisp::ShowTop, showTop_, show); }
void CPelFrameCtrl::SetShowBottom(bool show) { Change(PelFrameDisp::ShowBottom, showBottom_, show); }
void CPelFrameCtrl::SetShowLeft(bool show) { Change(PelFrameDisp::ShowLeft, showLeft_, show); }
void CPelFrameCtrl::SetShowRight(bool show) { Change(PelFrameDisp::ShowRight, showRight_, show); }
void CPelFrameCtrl::SetDistanceApart(SHORT distance)
{
    // Zero and negative distances become 1, so the inner border is always inset from the outer one
    // when set this way.
    Change(PelFrameDisp::DistanceApart, distanceApart_, distance < 1 ? SHORT(1) : distance);
}
void CPelFrameCtrl::SetPicturePos(SHORT position) { Change(PelFrameDisp::PicturePos, picturePos_, position); }
void CPelFrameCtrl::SetPicXOffset(SHORT offset)
{
    // Negative offsets become 0; they would push the picture's rectangle outwards.
    Change(PelFrameDisp::PicXOffset, picXOffset_, offset < 1 ? SHORT(0) : offset);
}
void CPelFrameCtrl::SetPicYOffset(SHORT offset)
{
    Change(PelFrameDisp::PicYOffset, picYOffset_, offset < 1 ? SHORT(0) : offset);
}

void CPelFrameCtrl::SetPicture(com::ComPtr<IDispatch> picture)
{
    if (!BoundPropertyRequestEdit(PelFrameDisp::Picture)) return;
    // Throws for an object that is not a picture, before any member has changed, so the old
    // picture stays and no change notice is sent.
    TakePicture(std::move(picture));
    BoundPropertyChanged(PelFrameDisp::Picture);
}

void CPelFrameCtrl::TakePicture(com::ComPtr<IDispatch> picture)
{
    com::ComPtr<IPicture> pic;
    gdi::HBITMAP bitmap = nullptr;
    gdi::HPALETTE palette = nullptr;
    SHORT type = ole::PICTYPE_NONE;
    // A null picture skips both branches, leaves the bitmap null and so clears the stored object
    // and the holder.
    if (picture && SUCCEEDED(picture->QueryInterface(IPicture::Iid, pic.ReleaseAndGetVoidAddress()))) {
        pic->get_Handle(&bitmap);
        pic->get_hPal(&palette);
        pic->get_Type(&type);
    } else if (picture) {
        throw com::ComError(DISP_E_TYPEMISMATCH, "The value is not a picture.");
    }
    picture_ = std::move(picture);
    // An icon arrives through the same handle variable as a bitmap, so only the type tells which
    // way the holder has to be filled.
    if (bitmap && type == ole::PICTYPE_ICON)
        pictureHolder_.CreateFromIcon(ole::IconImage(gdi::ImageFromBitmap(bitmap)));
    else if (bitmap)
        pictureHolder_.CreateFromBitmap(bitmap, palette, false);
    else
        pictureHolder_.CreateEmpty();
}

void CPelFrameCtrl::AboutBox() { ShowPelAboutBox(Widget()); }

std::vector<CLSID> CPelFrameCtrl::PropertyPageClsids() const
{
    return {CLSID_PelFramePropPage, ui::CLSID_StockColorPage, ui::CLSID_StockPicturePage};
}

// One routine serves loading and saving, so the names and defaults here define the saved format.
// Renaming an entry or changing its default alters how stored controls load.
void CPelFrameCtrl::DoPropExchange(com::PropExchange& px)
{
    px.Exchange("BorderColor", borderColor_, OLE_COLOR(0));
    px.Exchange("TransparentColor", transparentColor_, OLE_COLOR(0xFF00FF));
    px.Exchange("InnerBorder", innerBorder_, SHORT(0));
    px.Exchange("OuterBorder", outerBorder_, SHORT(2));
    // ExchangeBool works on BOOL, while the members are bool, so the values travel through this
    // array in the order top, bottom, left, right. Copying them back after a save changes nothing.
    BOOL flags[4] = {showTop_, showBottom_, showLeft_, showRight_};
    px.ExchangeBool("ShowTop", flags[0], TRUE);
    px.ExchangeBool("ShowBottom", flags[1], TRUE);
    px.ExchangeBool("ShowLeft", flags[2], TRUE);
    px.ExchangeBool("ShowRight", flags[3], TRUE);
    showTop_ = flags[0] != FALSE;
    showBottom_ = flags[1] != FALSE;
    showLeft_ = flags[2] != FALSE;
    showRight_ = flags[3] != FALSE;
    px.Exchange("DistanceApart", distanceApart_, SHORT(EdgeWidth()));
    px.Exchange("PicturePos", picturePos_, SHORT(4));
    px.Exchange("PicXOffset", picXOffset_, SHORT(1));
    px.Exchange("PicYOffset", picYOffset_, SHORT(1));
    if (px.IsLoading()) {
        // A new picture object takes what the bag holds (nothing: no picture).
        com::ComPtr<IDispatch> loaded;
        // The bag fills an existing object, so an empty picture has to be created before the
        // exchange.
        com::CheckHr(OleCreatePictureIndirect(nullptr, IPictureDisp::Iid, TRUE, loaded.ReleaseAndGetVoidAddress()));
        px.ExchangeObject("Picture", loaded.Get());
        SHORT type = platform::ole::PICTYPE_NONE;
        com::ComPtr<IPicture> pic;
        if (SUCCEEDED(loaded->QueryInterface(IPicture::Iid, pic.ReleaseAndGetVoidAddress()))) pic->get_Type(&type);
        // An object that received nothing has a type of none or, if uninitialized, -1. Both fail
        // this test, and the control ends up with no picture instead of an empty picture object.
        TakePicture(type > platform::ole::PICTYPE_NONE ? loaded : com::ComPtr<IDispatch>());
    } else if (picture_) {
        // Reached only when saving with a picture set; without one no entry is written.
        px.ExchangeObject("Picture", picture_.Get());
    }
}

void CPelFrameCtrl::Draw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect&)
{
    dc.FillSolidRect(bounds, ui::TranslateColor(GetBackColor()) | 0x02000000);
    // Bit mask of the sides to draw: left 1, top 2, right 4, bottom 8. All four give 15, top and
    // bottom alone give 10.
    int sides = 0;
    if (showTop_) sides |= 2;
    if (showLeft_) sides |= 1;
    if (showRight_) sides |= 4;
    if (showBottom_) sides |= 8;
    gdi::CRect rect = bounds;
    // With every side hidden, both borders and the inner inset are skipped, and the picture is
    // laid out from the full bounds.
    if (sides != 0) {
        const COLORREF border = ui::TranslateColor(borderColor_);
        DrawBorder(dc, rect, outerBorder_, border, sides, true);
        if (innerBorder_ != 0) {
            // The inset applies at both ends of each axis: a distance of 3 takes 6 off the width
            // and 6 off the height. The picture is then placed inside this smaller rectangle too.
            rect.DeflateRect(distanceApart_, distanceApart_);
            DrawBorder(dc, rect, innerBorder_, border, sides, true);
        }
    }
    if (pictureHolder_.GetType() > PICTYPE_NONE) {
        // The offsets shrink the rectangle on both sides and do not shift it, so an X offset of 5
        // makes it 10 narrower.
        rect.DeflateRect(picXOffset_, picYOffset_);
        // The value 0xFFFFFFFF turns transparency off and is tested before translation, since it
        // is a marker and not a colour.
        DrawPicture(dc, rect, pictureHolder_, picturePos_, nullptr, transparentColor_ == 0xFFFFFFFF ? CPelPainter::NO_COLOR : ui::TranslateColor(transparentColor_), true,
                    CPelPainter::NO_COLOR);
    }
}
