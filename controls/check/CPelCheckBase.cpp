#include "controls/check/CPelCheckBase.h"

#include "controls/check/CheckBitmaps.h"
#include "controls/common/ControlDefaults.h"
#include "controls/module/PelControlsModule.h"
#include "platform/gdi/GdiConstants.h"

#include <QWidget>

using namespace platform;

namespace {
constexpr COLORREF kMagenta = 0x00FF00FF;
}

CPelCheckBase::CPelCheckBase(REFIID events, const std::array<int, 12>& bitmapIds)
    : CPelInputControl(events), bitmapIds_(bitmapIds)
{
    SetInitialBackColor(0xA4A0A0);
    SetForeColor(0);
    for (CPictureHolder& holder : builtIn_) holder.CreateEmpty();
    LoadStyle();
    SetModifiedFlag(false);
}

void CPelCheckBase::AboutBox() { ShowPelAboutBox(Widget()); }

void CPelCheckBase::SetDefaultCaption(const char* fallback)
{
    if (loaded_ || !GetCaption().empty()) return;
    SetCaption(DefaultCaption(*this, fallback));
    SetModifiedFlag(false);
}

CPictureHolder& CPelCheckBase::Slot(int state)
{
    return pictureStyle_ == 0 ? user_[state].Holder() : builtIn_[(pictureStyle_ - 1) * 4 + state];
}

void CPelCheckBase::LoadStyle()
{
    if (pictureStyle_ > 0) {
        for (int state = 0; state < 4; ++state) {
            CPictureHolder& holder = Slot(state);
            if (holder.GetType() == PICTYPE_BITMAP) continue;
            if (gdi::HBITMAP bitmap = LoadBuiltInBitmap(bitmapIds_[(pictureStyle_ - 1) * 4 + state]))
                holder.CreateFromBitmap(bitmap, nullptr, true);
        }
    }
    box_ = {0, 0};
    for (int state = 0; state < 4; ++state) {
        gdi::BITMAP info{};
        const CPictureHolder& holder = Slot(state);
        if (holder.GetType() != PICTYPE_BITMAP || !gdi::GetObject(holder.GetBitmap(), info)) continue;
        box_.cx = std::max(box_.cx, info.bmWidth);
        box_.cy = std::max(box_.cy, info.bmHeight);
    }
}

void CPelCheckBase::SetTransparentColor(OLE_COLOR color) { Change(1, transparentColor_, color); }

void CPelCheckBase::SetPictureStyle(SHORT style)
{
    if (!BoundPropertyRequestEdit(2)) return;
    pictureStyle_ = ClampOr(style, 0, 3, 1);
    LoadStyle();
    BoundPropertyChanged(2);
}

void CPelCheckBase::SetAlignment(SHORT alignment) { Change(3, alignment_, ClampOr(alignment, 0, 1, 0)); }
void CPelCheckBase::SetShowFocus(bool show) { Change(4, showFocus_, show); }
void CPelCheckBase::SetUseAmbientFont(bool use) { Change(6, useAmbientFont_, use); }

void CPelCheckBase::SetUserPicture(int state, com::ComPtr<IDispatch> picture)
{
    user_[state].Set(std::move(picture));
    LoadStyle();
    SetModifiedFlag();
    InvalidateControl();
}

void CPelCheckBase::ExchangeCommon(com::PropExchange& px)
{
    loaded_ = loaded_ || px.IsLoading();
    user_[CheckedUp].Exchange(px, "PictureCheckUp");
    user_[CheckedPressed].Exchange(px, "PictureCheckDown");
    user_[UncheckedUp].Exchange(px, "PictureUncheckUp");
    user_[UncheckedPressed].Exchange(px, "PictureUncheckDown");
    px.Exchange("TransparentColor", transparentColor_, OLE_COLOR(0xFF00FF));
    px.Exchange("PictureStyle", pictureStyle_, SHORT(1));
    px.Exchange("Alignment", alignment_, SHORT(0));
    BOOL checked = checked_, showFocus = showFocus_, ambient = useAmbientFont_;
    px.ExchangeBool("Checked", checked, FALSE);
    px.ExchangeBool("ShowFocus", showFocus, FALSE);
    px.ExchangeBool("UseAmbientFont", ambient, TRUE);
    checked_ = checked != FALSE;
    showFocus_ = showFocus != FALSE;
    useAmbientFont_ = ambient != FALSE;
    if (px.IsLoading()) {
        pictureStyle_ = ClampOr(pictureStyle_, 0, 3, 1);
        LoadStyle();
    }
}

void CPelCheckBase::OnCreate()
{
    CPelInputControl::OnCreate();
    capture_.emplace(Hwnd());
}

bool CPelCheckBase::ClaimsKey(int key) const
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

void CPelCheckBase::Press(bool pressed)
{
    if (pressed_ == pressed) return;
    pressed_ = pressed;
    InvalidateControl();
}

bool CPelCheckBase::OnLButtonDown(unsigned, int, int)
{
    if (capture_) capture_->Take();
    pressed_ = true;
    InvalidateControl();
    return false;
}

bool CPelCheckBase::OnMouseMove(unsigned, int x, int y)
{
    if (capture_ && capture_->Holds()) Press(Widget()->rect().contains(x, y));
    return false;
}

bool CPelCheckBase::OnLButtonUp(unsigned, int, int)
{
    if (capture_) capture_->Release(false);
    if (pressed_) {
        pressed_ = false;
        OnRelease();
        InvalidateControl();
    }
    return false;
}

bool CPelCheckBase::OnKeyDown(unsigned vk, unsigned)
{
    if (vk == VK_SPACE || vk == VK_RETURN) Press(true);
    return false;
}

bool CPelCheckBase::OnKeyUp(unsigned vk, unsigned)
{
    if ((vk == VK_SPACE || vk == VK_RETURN) && pressed_) {
        pressed_ = false;
        OnRelease();
        InvalidateControl();
    }
    return false;
}

void CPelCheckBase::Draw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect&)
{
    const int saved = dc.SaveDC();
    if (ClipToBounds()) dc.IntersectClipRect(bounds);
    const COLORREF back = ui::TranslateColor(GetBackColor());
    dc.FillSolidRect(bounds, back | 0x02000000);
    gdi::CRect rect = bounds;
    rect.DeflateRect(2, 2);

    const int up = checked_ ? CheckedUp : UncheckedUp;
    const int down = checked_ ? CheckedPressed : UncheckedPressed;
    CPictureHolder& picture = pressed_ && Slot(down).GetType() == PICTYPE_BITMAP ? Slot(down) : Slot(up);
    const COLORREF transparent = pictureStyle_ == 0 ? ui::TranslateColor(transparentColor_) : kMagenta;
    {
        const int clip = dc.SaveDC();
        DrawPicture(dc, rect, picture, 1, nullptr, transparent, GetEnabled(), back);
        dc.RestoreDC(clip);
    }

    gdi::CRect caption(rect.left + box_.cx + 4, rect.top, rect.right - 2, rect.bottom);
    CFontHolder copy;
    CFontHolder* font = CaptionFont(copy);
    const COLORREF color = GetEnabled() ? ui::TranslateColor(GetForeColor()) : COLORREF(0x808080);
    DrawText(dc, caption, GetCaption(), alignment_ == 0 ? 1 : 7, true, color, font);
    if (AmbientUserMode() && showFocus_ && HasFocus()) dc.DrawFocusRect(FocusRect(dc, rect, caption, bounds, font));
    dc.RestoreDC(saved);
}
