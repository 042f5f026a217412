#include "controls/push/CPelPushCtrl.h"

#include "controls/common/ControlDefaults.h"
#include "controls/module/PelControlsModule.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/Timers.h"

#include <QWidget>

#include <algorithm>

using namespace platform;
using namespace PelControlsLib;

namespace {
SHORT NotNegative(SHORT value) { return value < 0 ? SHORT(0) : value; }
} // namespace

CPelPushCtrl::CPelPushCtrl() : CPelInputControl(DIID__DPelPushEvents)
{
    SetInitialBackColor(0xA4A0A0);
    SetForeColor(0);
    SetModifiedFlag(false);
}

HRESULT CPelPushCtrl::UpdateRegistry(bool registering) { return PelUpdateRegistry(kPelPushScript, registering); }

const com::DispatchTable& CPelPushCtrl::DispatchMap() const
{
    static const com::DispatchTable table = [] {
        using F = CPelPushCtrl;
        com::DispatchTableBuilder<F> b("PelPush");
        b.Property(PelPushDisp::UseAmbientFont, "UseAmbientFont", &F::GetUseAmbientFont, &F::SetUseAmbientFont)
            .Property(PelPushDisp::TransparentColor, "TransparentColor", &F::GetTransparentColor,
                      &F::SetTransparentColor)
            .Property(PelPushDisp::PicPosition, "PicPosition", &F::GetPicPosition, &F::SetPicPosition)
            .Property(PelPushDisp::RepeatRate, "RepeatRate", &F::GetRepeatRate, &F::SetRepeatRate)
            .Property(PelPushDisp::TextXOffset, "TextXOffset", &F::GetTextXOffset, &F::SetTextXOffset)
            .Property(PelPushDisp::TextYOffset, "TextYOffset", &F::GetTextYOffset, &F::SetTextYOffset)
            .Property(PelPushDisp::PicXOffset, "PicXOffset", &F::GetPicXOffset, &F::SetPicXOffset)
            .Property(PelPushDisp::PicYOffset, "PicYOffset", &F::GetPicYOffset, &F::SetPicYOffset)
            .Property(PelPushDisp::FocusBorder, "FocusBorder", &F::GetFocusBorder, &F::SetFocusBorder)
            .Property(PelPushDisp::PicOnly, "PicOnly", &F::GetPicOnly, &F::SetPicOnly)
            .Property(PelPushDisp::MultiLine, "MultiLine", &F::GetMultiLine, &F::SetMultiLine)
            .Property(PelPushDisp::TextPos, "TextPos", &F::GetTextPos, &F::SetTextPos)
            .Property(PelPushDisp::DrawFocus, "DrawFocus", &F::GetDrawFocus, &F::SetDrawFocus)
            .Property(PelPushDisp::Picture, "Picture", &F::GetPicture, &F::SetPicture)
            .Property(PelPushDisp::PictureDown, "PictureDown", &F::GetPictureDown, &F::SetPictureDown)
            .Property(PelPushDisp::MouseOverPicture, "MouseOverPicture", &F::GetMouseOverPicture,
                      &F::SetMouseOverPicture)
            .Property(PelPushDisp::ShowMouseOverPicture, "ShowMouseOverPicture", &F::GetShowMouseOverPicture,
                      &F::SetShowMouseOverPicture)
            .Property(PelPushDisp::MouseOverColor, "MouseOverColor", &F::GetMouseOverColor, &F::SetMouseOverColor)
            .Property(PelPushDisp::ShowMouseOverColor, "ShowMouseOverColor", &F::GetShowMouseOverColor,
                      &F::SetShowMouseOverColor)
            .Property(PelPushDisp::MouseOverPictureDown, "MouseOverPictureDown", &F::GetMouseOverPictureDown,
                      &F::SetMouseOverPictureDown)
            .Property(PelPushDisp::Palette, "Palette", &F::GetPalette, &F::SetPalette)
            .Method(PelStockDisp::AboutBox, "AboutBox", &F::AboutBox)
            .Alias(PelPushDisp::_Caption, "_Caption", PelStockDisp::Caption);
        StockMembers(b, ui::STOCK_BACKCOLOR | ui::STOCK_FORECOLOR | ui::STOCK_ENABLED | ui::STOCK_HWND |
                            ui::STOCK_CAPTION);
        FontMember(b);
        return b.Build();
    }();
    return table;
}

void CPelPushCtrl::SetTransparentColor(OLE_COLOR color)
{
    Change(PelPushDisp::TransparentColor, transparentColor_, color);
}
void CPelPushCtrl::SetPicPosition(SHORT position)
{
    Change(PelPushDisp::PicPosition, picPosition_, ClampOr(position, 0, 8, 4));
}
void CPelPushCtrl::SetRepeatRate(SHORT rateMs)
{
    repeatRateMs_ = rateMs;
    SetModifiedFlag();
}
void CPelPushCtrl::SetTextXOffset(SHORT offset) { Change(PelPushDisp::TextXOffset, textXOffset_, NotNegative(offset)); }
void CPelPushCtrl::SetTextYOffset(SHORT offset) { Change(PelPushDisp::TextYOffset, textYOffset_, NotNegative(offset)); }
void CPelPushCtrl::SetPicXOffset(SHORT offset)
{
    Change(PelPushDisp::PicXOffset, picXOffset_, NotNegative(offset));
    CheckSize();
}
void CPelPushCtrl::SetPicYOffset(SHORT offset)
{
    Change(PelPushDisp::PicYOffset, picYOffset_, NotNegative(offset));
    CheckSize();
}
void CPelPushCtrl::SetFocusBorder(bool border)
{
    focusBorder_ = border;
    SetModifiedFlag();
}
void CPelPushCtrl::SetPicOnly(bool only)
{
    Change(PelPushDisp::PicOnly, picOnly_, only);
    CheckSize();
}
void CPelPushCtrl::SetMultiLine(bool multi) { Change(PelPushDisp::MultiLine, multiLine_, multi); }
void CPelPushCtrl::SetTextPos(SHORT position) { Change(PelPushDisp::TextPos, textPos_, ClampOr(position, 0, 8, 4)); }
void CPelPushCtrl::SetDrawFocus(bool draw) { Change(PelPushDisp::DrawFocus, drawFocus_, draw); }
void CPelPushCtrl::SetShowMouseOverPicture(bool show)
{
    Change(PelPushDisp::ShowMouseOverPicture, showMouseOverPicture_, show);
    CheckSize();
}
void CPelPushCtrl::SetMouseOverColor(OLE_COLOR color) { Change(PelPushDisp::MouseOverColor, mouseOverColor_, color); }
void CPelPushCtrl::SetShowMouseOverColor(bool show)
{
    Change(PelPushDisp::ShowMouseOverColor, showMouseOverColor_, show);
}
void CPelPushCtrl::SetPalette(LONG palette) { Change(PelPushDisp::Palette, palette_, palette); }

void CPelPushCtrl::SetPictureAt(int index, Picture picture)
{
    const DISPID ids[] = {PelPushDisp::Picture, PelPushDisp::PictureDown, PelPushDisp::MouseOverPicture,
                          PelPushDisp::MouseOverPictureDown};
    if (!BoundPropertyRequestEdit(ids[index])) return;
    pictures_[index].Set(std::move(picture));
    BoundPropertyChanged(ids[index]);
    CheckSize();
}

void CPelPushCtrl::AboutBox() { ShowPelAboutBox(Widget()); }

void CPelPushCtrl::CheckSize()
{
    QWidget* window = Widget();
    if (!window) return;
    const int minWidth = 2 * EdgeWidth() + 4;
    const int minHeight = 2 * EdgeHeight() + 4;
    int width = window->width(), height = window->height();
    if (picOnly_) {
        const int last = showMouseOverPicture_ ? kOverDown : kDown;
        int w = 0, h = 0;
        for (int i = kNormal; i <= last; ++i) {
            w = std::max(w, pictures_[i].Width());
            h = std::max(h, pictures_[i].Height());
        }
        width = minWidth + w + 2 * picXOffset_;
        height = minHeight + h + 2 * picYOffset_;
    } else {
        width = std::max(width, minWidth);
        height = std::max(height, minHeight);
    }
    // The site around the button follows, as a container resizes a control's site.
    QWidget* site = dynamic_cast<ui::ControlSite*>(window->parentWidget()) ? window->parentWidget() : window;
    site->resize(width, height);
    window->resize(width, height);
}

void CPelPushCtrl::ResetRunState()
{
    StopRepeat();
    pressed_ = 0;
    tracking_ = keyHeld_ = mouseOver_ = false;
}

void CPelPushCtrl::OnCreate()
{
    CPelInputControl::OnCreate();
    Widget()->setMouseTracking(true); // mouse-over needs moves without a button
    capture_.emplace(Hwnd());
    if (!loaded_ && GetCaption().empty()) {
        SetCaption(DefaultCaption(*this, "PelPush"));
        SetModifiedFlag(false);
    }
    CheckSize();
}

bool CPelPushCtrl::ClaimsKey(int key) const
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool CPelPushCtrl::Inside(int x, int y) const { return Widget() && Widget()->rect().contains(x, y); }

void CPelPushCtrl::StartRepeat()
{
    if (repeatRateMs_ <= 0) return;
    ui::SetTimer(Hwnd(), kRepeatTimer, unsigned(repeatRateMs_), [this](ui::HWND, ui::TimerId) {
        if (keyHeld_ || pressed_) FireEvent(PelStockDisp::Click);
    });
}

void CPelPushCtrl::StopRepeat() { ui::KillTimer(Hwnd(), kRepeatTimer); }

bool CPelPushCtrl::OnLButtonDown(unsigned, int, int)
{
    if (!Live() || keyHeld_) return true;
    if (!capture_->Holds()) capture_->Take();
    Widget()->setFocus();
    tracking_ = true;
    pressed_ = 1;
    InvalidateControl();
    StartRepeat();
    return true;
}

bool CPelPushCtrl::OnMouseMove(unsigned, int x, int y)
{
    if (!Live()) return true;
    const bool inside = Inside(x, y);
    if (!capture_->Holds()) {
        if (inside) {
            capture_->Take();
            mouseOver_ = true;
            InvalidateControl();
        }
    } else if (!tracking_) {
        if (!inside) {
            capture_->Release(false);
            mouseOver_ = false;
            InvalidateControl();
        }
    } else if (mouseOver_ != inside || (pressed_ != 0) != inside) {
        mouseOver_ = inside;
        pressed_ = inside ? 1 : 0;
        InvalidateControl();
    }
    return true;
}

// The mouse taken away (a modal dialog opened, another window took it): the
// button no longer knows where the pointer is, so it stands unpressed and
// unlit until the pointer moves over it again.
void CPelPushCtrl::OnCaptureChanged()
{
    if (!mouseOver_ && !tracking_ && pressed_ == 0) return;
    StopRepeat();
    tracking_ = false;
    mouseOver_ = false;
    pressed_ = 0;
    InvalidateControl();
}

bool CPelPushCtrl::OnLButtonUp(unsigned, int x, int y)
{
    if (!Live() || !tracking_) return true;
    tracking_ = false;
    StopRepeat();
    if (Inside(x, y)) {
        pressed_ = 0;
        InvalidateControl();
        FireEvent(PelStockDisp::Click); // the capture stays to notice the mouse leaving
    } else {
        pressed_ = 0;
        mouseOver_ = false;
        capture_->Release(false);
        InvalidateControl();
    }
    return true;
}

bool CPelPushCtrl::OnKeyDown(unsigned vk, unsigned)
{
    if (vk != VK_SPACE && vk != VK_RETURN) return false;
    if (Live() && !tracking_ && !keyHeld_) {
        pressed_ = 1;
        keyHeld_ = true;
        InvalidateControl();
        StartRepeat();
    }
    return true;
}

bool CPelPushCtrl::OnKeyUp(unsigned vk, unsigned)
{
    if (vk != VK_SPACE && vk != VK_RETURN) return false;
    if (Live() && !tracking_) {
        if (keyHeld_) FireEvent(PelStockDisp::Click);
        StopRepeat();
        pressed_ = 0;
        keyHeld_ = false;
        InvalidateControl();
    }
    return true;
}

void CPelPushCtrl::OnKillFocus()
{
    if (capture_) capture_->Release(false);
    ResetRunState();
    InvalidateControl();
}

void CPelPushCtrl::DoPropExchange(com::PropExchange& px)
{
    loaded_ = loaded_ || px.IsLoading();
    const bool loading = px.IsLoading();
    pictures_[kNormal].Exchange(px, "Picture");
    pictures_[kDown].Exchange(px, "PictureDown");
    px.Exchange("PicPosition", picPosition_, SHORT(1));
    BOOL multi = multiLine_;
    px.ExchangeBool("MultiLine", multi, FALSE);
    multiLine_ = multi != FALSE;
    px.Exchange("TextPos", textPos_, SHORT(4));
    px.Exchange("RepeatRate", repeatRateMs_, SHORT(0));
    px.Exchange("TextXOffset", textXOffset_, SHORT(0));
    px.Exchange("TextYOffset", textYOffset_, SHORT(0));
    px.Exchange("PicXOffset", picXOffset_, SHORT(0));
    px.Exchange("PicYOffset", picYOffset_, SHORT(0));
    if (loading && px.Version() <= com::BagVersion{1, 9}) {
        // Older states kept two flags no longer used: read and dropped.
        BOOL state = TRUE, toggle = FALSE;
        px.ExchangeBool("State", state, TRUE);
        px.ExchangeBool("Toggle", toggle, FALSE);
    }
    BOOL flags[] = {focusBorder_, picOnly_, drawFocus_, useAmbientFont_};
    px.ExchangeBool("FocusBorder", flags[0], TRUE);
    px.ExchangeBool("PicOnly", flags[1], FALSE);
    px.ExchangeBool("DrawFocus", flags[2], TRUE);
    px.ExchangeBool("UseAmbientFont", flags[3], TRUE);
    focusBorder_ = flags[0] != FALSE;
    picOnly_ = flags[1] != FALSE;
    drawFocus_ = flags[2] != FALSE;
    useAmbientFont_ = flags[3] != FALSE;
    px.Exchange("TransparentColor", transparentColor_, OLE_COLOR(0xFF00FF));
    if (!loading || px.Version() >= com::BagVersion{1, 1}) {
        pictures_[kOver].Exchange(px, "MouseOverPicture");
        BOOL showPicture = showMouseOverPicture_, showColor = showMouseOverColor_;
        px.ExchangeBool("ShowMouseOverPicture", showPicture, FALSE);
        px.Exchange("MouseOverColor", mouseOverColor_, OLE_COLOR(0xA4A0A0));
        px.ExchangeBool("ShowMouseOverColor", showColor, FALSE);
        pictures_[kOverDown].Exchange(px, "MouseOverPictureDown");
        showMouseOverPicture_ = showPicture != FALSE;
        showMouseOverColor_ = showColor != FALSE;
    } else {
        pictures_[kOver].Set(nullptr);
        pictures_[kOverDown].Set(nullptr);
        showMouseOverPicture_ = showMouseOverColor_ = false;
        mouseOverColor_ = 0xA4A0A0;
    }
    if (!loading) return;
    palette_ = 0;
    ResetRunState();
    CheckSize();
}

CPictureHolder* CPelPushCtrl::ChoosePicture()
{
    const bool over = mouseOver_ && showMouseOverPicture_;
    if (!pressed_) {
        if (over && pictures_[kOver].IsSet()) return &pictures_[kOver].Holder();
        return &pictures_[kNormal].Holder();
    }
    CPictureHolder* chosen = pictures_[kDown].IsSet() ? &pictures_[kDown].Holder() : &pictures_[kNormal].Holder();
    if (over && pictures_[kOverDown].IsSet()) return &pictures_[kOverDown].Holder();
    if (over && pictures_[kOver].IsSet()) return &pictures_[kOver].Holder();
    return chosen;
}

void CPelPushCtrl::Draw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect&)
{
    const bool run = AmbientUserMode();
    const bool focusLook = run && GetEnabled() && HasFocus() && drawFocus_;
    gdi::CRect rect = bounds;
    if (focusLook) DrawBorder(dc, rect, 1, 0, 15, true);
    const COLORREF face =
        ui::TranslateColor(mouseOver_ && showMouseOverColor_ ? mouseOverColor_ : GetBackColor());
    DrawButtonFace(dc, rect, pressed_, face, true);
    if (pressed_) {
        rect.DeflateRect(1, 1);
        rect.OffsetRect(1, 1);
    }
    CPictureHolder* picture = ChoosePicture();
    if (picture->GetType() > PICTYPE_NONE) {
        gdi::CRect area = rect;
        area.DeflateRect(picXOffset_, picYOffset_);
        const int saved = dc.SaveDC();
        DrawPicture(dc, area, *picture, picOnly_ ? 4 : picPosition_, nullptr,
                    transparentColor_ == 0xFFFFFFFF ? NO_COLOR : ui::TranslateColor(transparentColor_), GetEnabled(),
                    face);
        dc.RestoreDC(saved);
    }
    if (!picOnly_) {
        gdi::CRect area = rect;
        area.DeflateRect(textXOffset_, textYOffset_);
        const COLORREF color = GetEnabled() ? ui::TranslateColor(GetForeColor()) : COLORREF(0x808080);
        DrawText(dc, area, GetCaption(), textPos_, !multiLine_, color, &GetFont(useAmbientFont_));
    }
    if (pressed_) {
        rect.OffsetRect(-1, -1);
        rect.InflateRect(1, 1);
    }
    if (focusLook) {
        gdi::CRect focus = rect;
        focus.DeflateRect(1, 1);
        dc.DrawFocusRect(focus);
    }
}
