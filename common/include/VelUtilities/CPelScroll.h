/*
 * Wraps a scroll bar control's position, range ends, step sizes and look as typed properties. Each
 * getter and setter pair shares one PelScrollDisp constant and goes through GetProperty or
 * SetProperty. Position, top and bottom are independent calls with no clamping between them, so
 * keeping the position inside the range is not done at this level. The class has no fields and
 * offers no event handling.
 */
#pragma once
// The scroll bar control (PelScroll) as a window with its members as typed functions.
#include "VelUtilities/CWndWrapperBase.h"
#include "VelUtilities/PelControls.h"

#include <string>

// The using list publishes colors, enabled state and window handle, but names no font and no
// caption.
class CPelScroll : public CWndWrapperBase {
public:
    // Gives the base class the id of the scroll bar control, to which the constants below belong.
    const CLSID& GetClsid() const override { return PelControlsLib::CLSID_PelScroll; }

    using CWndWrapperBase::GetBackColor;
    using CWndWrapperBase::GetEnabled;
    using CWndWrapperBase::GetForeColor;
    using CWndWrapperBase::GetHWnd;
    using CWndWrapperBase::SetBackColor;
    using CWndWrapperBase::SetEnabled;
    using CWndWrapperBase::SetForeColor;
    using CWndWrapperBase::SetHWnd;

    // Uses the _ScrollPosition constant, while GetScrollPosition uses ScrollPosition. Both are
    // LONG, so the compiler will not notice if one is used for the other.
    LONG Get_ScrollPosition() const { return GetProperty<LONG>(PelControlsLib::PelScrollDisp::_ScrollPosition); }
    void Set_ScrollPosition(LONG value) const { SetProperty(PelControlsLib::PelScrollDisp::_ScrollPosition, value); }
    LONG GetScrollPosition() const { return GetProperty<LONG>(PelControlsLib::PelScrollDisp::ScrollPosition); }
    // Forwards the value as it is: with top 0 and bottom 100, a call with 150 still sends 150.
    void SetScrollPosition(LONG value) const { SetProperty(PelControlsLib::PelScrollDisp::ScrollPosition, value); }
    LONG GetBottomPosition() const { return GetProperty<LONG>(PelControlsLib::PelScrollDisp::BottomPosition); }
    // Sent without comparing it to the top or the current position. When both ends move, there is
    // a moment between the two calls with one old and one new end.
    void SetBottomPosition(LONG value) const { SetProperty(PelControlsLib::PelScrollDisp::BottomPosition, value); }
    LONG GetTopPosition() const { return GetProperty<LONG>(PelControlsLib::PelScrollDisp::TopPosition); }
    void SetTopPosition(LONG value) const { SetProperty(PelControlsLib::PelScrollDisp::TopPosition, value); }
    OLE_COLOR GetBorderColor() const { return GetProperty<OLE_COLOR>(PelControlsLib::PelScrollDisp::BorderColor); }
    void SetBorderColor(OLE_COLOR value) const { SetProperty(PelControlsLib::PelScrollDisp::BorderColor, value); }
    LONG GetBorderType() const { return GetProperty<LONG>(PelControlsLib::PelScrollDisp::BorderType); }
    void SetBorderType(LONG value) const { SetProperty(PelControlsLib::PelScrollDisp::BorderType, value); }
    // Page and line steps are LONG like the positions, so a step of 100000 passes without
    // narrowing, and neither step is compared with the range here.
    LONG GetScrollPageChange() const { return GetProperty<LONG>(PelControlsLib::PelScrollDisp::ScrollPageChange); }
    void SetScrollPageChange(LONG value) const { SetProperty(PelControlsLib::PelScrollDisp::ScrollPageChange, value); }
    LONG GetScrollLineChange() const { return GetProperty<LONG>(PelControlsLib::PelScrollDisp::ScrollLineChange); }
    void SetScrollLineChange(LONG value) const { SetProperty(PelControlsLib::PelScrollDisp::ScrollLineChange, value); }
    // A bare LONG with no named values in this class, so any integer compiles.
    LONG GetScrollType() const { return GetProperty<LONG>(PelControlsLib::PelScrollDisp::ScrollType); }
    void SetScrollType(LONG value) const { SetProperty(PelControlsLib::PelScrollDisp::ScrollType, value); }
    OLE_COLOR GetShaftColor() const { return GetProperty<OLE_COLOR>(PelControlsLib::PelScrollDisp::ShaftColor); }
    void SetShaftColor(OLE_COLOR value) const { SetProperty(PelControlsLib::PelScrollDisp::ShaftColor, value); }
    // Unlike the positions this is a SHORT, so values above 32767 wrap to negative ones on the way
    // in.
    SHORT GetButtonWidth() const { return GetProperty<SHORT>(PelControlsLib::PelScrollDisp::ButtonWidth); }
    void SetButtonWidth(SHORT value) const { SetProperty(PelControlsLib::PelScrollDisp::ButtonWidth, value); }
    bool GetTrackThumb() const { return GetProperty<bool>(PelControlsLib::PelScrollDisp::TrackThumb); }
    void SetTrackThumb(bool value) const { SetProperty(PelControlsLib::PelScrollDisp::TrackThumb, value); }
    LONG GetPalette() const { return GetProperty<LONG>(PelControlsLib::PelScrollDisp::Palette); }
    void SetPalette(LONG value) const { SetProperty(PelControlsLib::PelScrollDisp::Palette, value); }
};
