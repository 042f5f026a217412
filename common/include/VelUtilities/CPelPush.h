/*
 * Gives typed access to a push button's caption, layout offsets, pictures and mouse-over look.
 * Text, numbers, flags and colors pass through GetProperty and SetProperty, and the four pictures
 * through GetPictureProperty and SetDispatchProperty, each under its own PelPushDisp constant. A
 * mouse-over effect is spread over several members, a color or picture plus a show flag, and the
 * wrapper does not link them. The class holds no state, so the control is the one place where the
 * settings combine.
 */
#pragma once
// The push button control (PelPush) as a window with its members as typed functions.
#include "VelUtilities/CWndWrapperBase.h"
#include "VelUtilities/PelControls.h"

#include <string>

// The using list includes GetCaption and SetCaption from the base, next to the Get_Caption pair
// declared below. Both pairs are public, and their names differ by the underscore alone.
class CPelPush : public CWndWrapperBase {
public:
    // Names the push button control to the base class; the PelPushDisp constants below only make
    // sense for a control of this class.
    const CLSID& GetClsid() const override { return PelControlsLib::CLSID_PelPush; }

    using CWndWrapperBase::GetBackColor;
    using CWndWrapperBase::GetCaption;
    using CWndWrapperBase::GetEnabled;
    using CWndWrapperBase::GetFont;
    using CWndWrapperBase::GetForeColor;
    using CWndWrapperBase::GetHWnd;
    using CWndWrapperBase::SetBackColor;
    using CWndWrapperBase::SetCaption;
    using CWndWrapperBase::SetEnabled;
    using CWndWrapperBase::SetFont;
    using CWndWrapperBase::SetForeColor;
    using CWndWrapperBase::SetHWnd;

    // Reads the _Caption member directly through GetProperty, whereas GetCaption is the base
    // class's own accessor.
    std::string Get_Caption() const { return GetProperty<std::string>(PelControlsLib::PelPushDisp::_Caption); }
    // Forwards the string unchanged, including any ampersand, so escaping is left to the caller.
    void Set_Caption(const std::string& value) const { SetProperty(PelControlsLib::PelPushDisp::_Caption, value); }
    bool GetUseAmbientFont() const { return GetProperty<bool>(PelControlsLib::PelPushDisp::UseAmbientFont); }
    void SetUseAmbientFont(bool value) const { SetProperty(PelControlsLib::PelPushDisp::UseAmbientFont, value); }
    OLE_COLOR GetTransparentColor() const
    {
        return GetProperty<OLE_COLOR>(PelControlsLib::PelPushDisp::TransparentColor);
    }
    void SetTransparentColor(OLE_COLOR value) const
    {
        SetProperty(PelControlsLib::PelPushDisp::TransparentColor, value);
    }
    // The position is a plain LONG without an enum, so the compiler accepts any integer and the
    // wrapper does not reject unknown ones. TextPos works the same way.
    LONG GetPicPosition() const { return GetProperty<LONG>(PelControlsLib::PelPushDisp::PicPosition); }
    void SetPicPosition(LONG value) const { SetProperty(PelControlsLib::PelPushDisp::PicPosition, value); }
    SHORT GetRepeatRate() const { return GetProperty<SHORT>(PelControlsLib::PelPushDisp::RepeatRate); }
    void SetRepeatRate(SHORT value) const { SetProperty(PelControlsLib::PelPushDisp::RepeatRate, value); }
    // Text and picture offsets are four separate signed SHORT values. Moving text and picture
    // together by 3 in x means reading both x offsets and writing each back with 3 added.
    SHORT GetTextXOffset() const { return GetProperty<SHORT>(PelControlsLib::PelPushDisp::TextXOffset); }
    void SetTextXOffset(SHORT value) const { SetProperty(PelControlsLib::PelPushDisp::TextXOffset, value); }
    SHORT GetTextYOffset() const { return GetProperty<SHORT>(PelControlsLib::PelPushDisp::TextYOffset); }
    void SetTextYOffset(SHORT value) const { SetProperty(PelControlsLib::PelPushDisp::TextYOffset, value); }
    SHORT GetPicXOffset() const { return GetProperty<SHORT>(PelControlsLib::PelPushDisp::PicXOffset); }
    void SetPicXOffset(SHORT value) const { SetProperty(PelControlsLib::PelPushDisp::PicXOffset, value); }
    SHORT GetPicYOffset() const { return GetProperty<SHORT>(PelControlsLib::PelPushDisp::PicYOffset); }
    void SetPicYOffset(SHORT value) const { SetProperty(PelControlsLib::PelPushDisp::PicYOffset, value); }
    bool GetFocusBorder() const { return GetProperty<bool>(PelControlsLib::PelPushDisp::FocusBorder); }
    void SetFocusBorder(bool value) const { SetProperty(PelControlsLib::PelPushDisp::FocusBorder, value); }
    // Sets a flag only: the caption and the pictures are not touched by this wrapper when it
    // changes.
    bool GetPicOnly() const { return GetProperty<bool>(PelControlsLib::PelPushDisp::PicOnly); }
    void SetPicOnly(bool value) const { SetProperty(PelControlsLib::PelPushDisp::PicOnly, value); }
    bool GetMultiLine() const { return GetProperty<bool>(PelControlsLib::PelPushDisp::MultiLine); }
    void SetMultiLine(bool value) const { SetProperty(PelControlsLib::PelPushDisp::MultiLine, value); }
    LONG GetTextPos() const { return GetProperty<LONG>(PelControlsLib::PelPushDisp::TextPos); }
    void SetTextPos(LONG value) const { SetProperty(PelControlsLib::PelPushDisp::TextPos, value); }
    bool GetDrawFocus() const { return GetProperty<bool>(PelControlsLib::PelPushDisp::DrawFocus); }
    void SetDrawFocus(bool value) const { SetProperty(PelControlsLib::PelPushDisp::DrawFocus, value); }
    // Returns a CPicture object built by the helper, not the interface pointer that SetPicture
    // takes.
    CPicture GetPicture() const { return GetPictureProperty(PelControlsLib::PelPushDisp::Picture); }
    void SetPicture(IDispatch* picture) const { SetDispatchProperty(PelControlsLib::PelPushDisp::Picture, picture); }
    CPicture GetPictureDown() const { return GetPictureProperty(PelControlsLib::PelPushDisp::PictureDown); }
    // The normal, pressed, mouse-over and mouse-over pressed pictures are four members. Replacing
    // one sends no update for the rest, so a new picture set takes four calls.
    void SetPictureDown(IDispatch* picture) const
    {
        SetDispatchProperty(PelControlsLib::PelPushDisp::PictureDown, picture);
    }
    CPicture GetMouseOverPicture() const { return GetPictureProperty(PelControlsLib::PelPushDisp::MouseOverPicture); }
    void SetMouseOverPicture(IDispatch* picture) const
    {
        SetDispatchProperty(PelControlsLib::PelPushDisp::MouseOverPicture, picture);
    }
    // Tells whether the mouse-over picture is to be shown, and is stored apart from the picture
    // itself. SetMouseOverPicture does not turn this flag on.
    bool GetShowMouseOverPicture() const
    {
        return GetProperty<bool>(PelControlsLib::PelPushDisp::ShowMouseOverPicture);
    }
    void SetShowMouseOverPicture(bool value) const
    {
        SetProperty(PelControlsLib::PelPushDisp::ShowMouseOverPicture, value);
    }
    // As an OLE_COLOR, the low byte is red: RGB(255, 128, 0) is 255 + 128 * 256 = 33023, or
    // 0x000080FF.
    OLE_COLOR GetMouseOverColor() const { return GetProperty<OLE_COLOR>(PelControlsLib::PelPushDisp::MouseOverColor); }
    void SetMouseOverColor(OLE_COLOR value) const { SetProperty(PelControlsLib::PelPushDisp::MouseOverColor, value); }
    // Has its own constant, so the color can be set while the flag is false; code that wants the
    // effect should set both.
    bool GetShowMouseOverColor() const { return GetProperty<bool>(PelControlsLib::PelPushDisp::ShowMouseOverColor); }
    void SetShowMouseOverColor(bool value) const
    {
        SetProperty(PelControlsLib::PelPushDisp::ShowMouseOverColor, value);
    }
    // Belongs to the button being pressed with the mouse over it, and is distinct from both
    // PictureDown and MouseOverPicture.
    CPicture GetMouseOverPictureDown() const
    {
        return GetPictureProperty(PelControlsLib::PelPushDisp::MouseOverPictureDown);
    }
    void SetMouseOverPictureDown(IDispatch* picture) const
    {
        SetDispatchProperty(PelControlsLib::PelPushDisp::MouseOverPictureDown, picture);
    }
    // Handled as a plain LONG and not as a GDI palette handle, so the wrapper has nothing to
    // release.
    LONG GetPalette() const { return GetProperty<LONG>(PelControlsLib::PelPushDisp::Palette); }
    void SetPalette(LONG value) const { SetProperty(PelControlsLib::PelPushDisp::Palette, value); }
};
