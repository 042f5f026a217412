#include "controls/scroll/CPelScrollCtrl.h"

#include "controls/common/ControlDefaults.h"
#include "controls/module/PelControlsModule.h"

#include <QWidget>

using namespace platform;
using namespace PelControlsLib;

CPelScrollCtrl::CPelScrollCtrl() : CPelInputControl(DIID__DPelScrollEvents), element_(this, nullptr)
{
    SetInitialBackColor(0xA4A0A0);
    SetForeColor(0);
    element_.SetVisible(true);
    element_.SetShaftColor(shaftColor_);
    SetModifiedFlag(false);
}

HRESULT CPelScrollCtrl::UpdateRegistry(bool registering) { return PelUpdateRegistry(kPelScrollScript, registering); }

const com::DispatchTable& CPelScrollCtrl::DispatchMap() const
{
    static const com::DispatchTable table = [] {
        using F = CPelScrollCtrl;
        com::DispatchTableBuilder<F> b("PelScroll");
        b.Property(PelScrollDisp::ScrollPosition, "ScrollPosition", &F::GetScrollPosition, &F::SetScrollPosition)
            .Property(PelScrollDisp::BottomPosition, "BottomPosition", &F::GetBottomPosition, &F::SetBottomPosition)
            .Property(PelScrollDisp::TopPosition, "TopPosition", &F::GetTopPosition, &F::SetTopPosition)
            .Property(PelScrollDisp::BorderColor, "BorderColor", &F::GetBorderColor, &F::SetBorderColor)
            .Property(PelScrollDisp::BorderType, "BorderType", &F::GetBorderType, &F::SetBorderType)
            .Property(PelScrollDisp::ScrollPageChange, "ScrollPageChange", &F::GetScrollPageChange,
                      &F::SetScrollPageChange)
            .Property(PelScrollDisp::ScrollLineChange, "ScrollLineChange", &F::GetScrollLineChange,
                      &F::SetScrollLineChange)
            .Property(PelScrollDisp::ScrollType, "ScrollType", &F::GetScrollType, &F::SetScrollType)
            .Property(PelScrollDisp::ShaftColor, "ShaftColor", &F::GetShaftColor, &F::SetShaftColor)
            .Property(PelScrollDisp::ButtonWidth, "ButtonWidth", &F::GetButtonWidth, &F::SetButtonWidth)
            .Property(PelScrollDisp::TrackThumb, "TrackThumb", &F::GetTrackThumb, &F::SetTrackThumb)
            .Property(PelScrollDisp::Palette, "Palette", &F::GetPalette, &F::SetPalette)
            .Method(PelStockDisp::AboutBox, "AboutBox", &F::AboutBox)
            .Alias(PelScrollDisp::_ScrollPosition, "_ScrollPosition", PelScrollDisp::ScrollPosition);
        StockMembers(b, ui::STOCK_BACKCOLOR | ui::STOCK_FORECOLOR | ui::STOCK_ENABLED | ui::STOCK_HWND);
        return b.Build();
    }();
    return table;
}

void CPelScrollCtrl::Modified(DISPID id)
{
    BoundPropertyChanged(id);
}

void CPelScrollCtrl::SetScrollPosition(LONG position)
{
    long bottom = 0, top = 0;
    element_.GetRange(&bottom, &top);
    const LONG clamped = std::clamp(position, LONG(std::min(bottom, top)), LONG(std::max(bottom, top)));
    if (clamped == element_.GetPosition()) return;
    element_.SetPosition(clamped);
    Modified(PelScrollDisp::ScrollPosition);
    FireEvent(PelScrollDisp::Scroll, {com::Variant(clamped)});
}

LONG CPelScrollCtrl::GetBottomPosition() const
{
    long bottom = 0;
    element_.GetRange(&bottom, nullptr);
    return bottom;
}

LONG CPelScrollCtrl::GetTopPosition() const
{
    long top = 0;
    element_.GetRange(nullptr, &top);
    return top;
}

void CPelScrollCtrl::SetBottomPosition(LONG bottom)
{
    if (bottom == GetBottomPosition()) return;
    element_.SetRange(bottom, GetTopPosition());
    Modified(PelScrollDisp::BottomPosition);
}

void CPelScrollCtrl::SetTopPosition(LONG top)
{
    if (top == GetTopPosition()) return;
    element_.SetRange(GetBottomPosition(), top);
    Modified(PelScrollDisp::TopPosition);
}

void CPelScrollCtrl::SetBorderColor(OLE_COLOR color)
{
    borderColor_ = color;
    Modified(PelScrollDisp::BorderColor);
}

void CPelScrollCtrl::SetBorderType(SHORT type)
{
    borderType_ = type;
    Layout();
    Modified(PelScrollDisp::BorderType);
}

LONG CPelScrollCtrl::GetScrollPageChange() const
{
    long line = 0, page = 0;
    element_.GetSteps(&line, &page);
    return page;
}

LONG CPelScrollCtrl::GetScrollLineChange() const
{
    long line = 0, page = 0;
    element_.GetSteps(&line, &page);
    return line;
}

void CPelScrollCtrl::SetScrollPageChange(LONG page)
{
    element_.SetSteps(GetScrollLineChange(), page);
    SetModifiedFlag();
}

void CPelScrollCtrl::SetScrollLineChange(LONG line)
{
    element_.SetSteps(line, GetScrollPageChange());
    SetModifiedFlag();
}

void CPelScrollCtrl::SetScrollType(SHORT type)
{
    element_.SetHorizontal(type == 0);
    Modified(PelScrollDisp::ScrollType);
}

void CPelScrollCtrl::SetShaftColor(OLE_COLOR color)
{
    shaftColor_ = color;
    element_.SetShaftColor(ui::TranslateColor(color));
    Modified(PelScrollDisp::ShaftColor);
}

void CPelScrollCtrl::SetButtonWidth(SHORT width)
{
    element_.SetButtonSize(width);
    Modified(PelScrollDisp::ButtonWidth);
}

void CPelScrollCtrl::SetTrackThumb(bool track)
{
    element_.SetTrackThumb(track);
    SetModifiedFlag();
}

void CPelScrollCtrl::SetPalette(LONG palette)
{
    palette_ = palette;
    Modified(PelScrollDisp::Palette);
}

void CPelScrollCtrl::AboutBox() { ShowPelAboutBox(Widget()); }

gdi::RECT CPelScrollCtrl::ElementRect(int width, int height) const
{
    const int inset = borderType_ == 0 ? 0 : borderType_ == 1 ? 1 : 2;
    return {inset, inset, width - inset, height - inset};
}

void CPelScrollCtrl::Layout()
{
    if (Widget()) element_.SetRect(ElementRect(Widget()->width(), Widget()->height()));
}

void CPelScrollCtrl::OnCreate()
{
    CPelInputControl::OnCreate();
    element_.SetHost(Widget());
    element_.SetEnabled(GetEnabled());
    Layout();
}

bool CPelScrollCtrl::OnLButtonDown(unsigned flags, int x, int y)
{
    if (Widget()) Widget()->setFocus();
    if (element_.IsEnabled()) element_.OnLButtonDown(flags, x, y);
    return false;
}

bool CPelScrollCtrl::OnLButtonUp(unsigned flags, int x, int y)
{
    if (element_.IsCaptured() || element_.Contains(x, y)) element_.OnLButtonUp(flags, x, y);
    return false;
}

bool CPelScrollCtrl::OnMouseMove(unsigned flags, int x, int y)
{
    if (element_.IsCaptured() || element_.Contains(x, y)) element_.OnMouseMove(flags, x, y);
    return false;
}

void CPelScrollCtrl::OnElementScrolled(CPelElement*, long position)
{
    FireEvent(PelScrollDisp::Scroll, {com::Variant(LONG(position))});
}

void CPelScrollCtrl::DoPropExchange(com::PropExchange& px)
{
    px.Exchange("BorderColor", borderColor_, OLE_COLOR(0));
    px.Exchange("ShaftColor", shaftColor_, OLE_COLOR(0xC0C0C0));
    LONG position = GetScrollPosition();
    px.Exchange("ScrollPosition", position, LONG(0));
    LONG top = GetTopPosition(), bottom = GetBottomPosition();
    if (px.IsLoading() && px.Version() <= com::BagVersion{1, 10}) {
        px.Exchange("MaxScrollPosition", top, LONG(100));
        px.Exchange("MinScrollPosition", bottom, LONG(0));
    } else {
        px.Exchange("TopPosition", top, LONG(100));
        px.Exchange("BottomPosition", bottom, LONG(0));
    }
    LONG page = GetScrollPageChange(), line = GetScrollLineChange();
    px.Exchange("ScrollPageChange", page, LONG(100));
    px.Exchange("ScrollLineChange", line, LONG(1));
    px.Exchange("BorderType", borderType_, SHORT(0));
    SHORT type = GetScrollType(), width = GetButtonWidth();
    px.Exchange("ScrollType", type, SHORT(1));
    px.Exchange("ButtonWidth", width, SHORT(16));
    BOOL track = GetTrackThumb();
    px.ExchangeBool("TrackThumb", track, TRUE);
    if (!px.IsLoading()) return;
    element_.SetRange(bottom, top);
    element_.SetPosition(std::clamp(position, LONG(std::min(bottom, top)), LONG(std::max(bottom, top))));
    element_.SetSteps(line, page);
    element_.SetHorizontal(type == 0);
    element_.SetButtonSize(width);
    element_.SetTrackThumb(track != FALSE);
    element_.SetShaftColor(ui::TranslateColor(shaftColor_));
    Layout();
}

void CPelScrollCtrl::Draw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect&)
{
    if (!AmbientUserMode()) element_.SetRect(ElementRect(bounds.Width(), bounds.Height()));
    element_.SetBackColor(ui::TranslateColor(GetBackColor()));
    element_.SetForeColor(ui::TranslateColor(GetForeColor()));
    element_.SetEnabled(GetEnabled());
    DrawBorder(dc, bounds, borderType_, ui::TranslateColor(borderColor_), 15);
    element_.Draw(dc);
}
