/*
 * Exposes a masked edit control: its text and mask, its drop and spin buttons, its space handling
 * and its selection. Settings pass through GetProperty and SetProperty under a PelMEditDisp
 * constant, with strings as std::string and the drop picture as an object. Caret and selection are
 * methods of the control and so use InvokeMethod. Nothing is stored or checked in the class, so
 * mask, text and flags meet only inside the control. Each setter is a separate call, and the
 * wrapper imposes no order among them.
 */
#pragma once
// The masked edit control (PelMEdit) as a window with its members as typed functions.
#include "VelUtilities/CWndWrapperBase.h"
#include "VelUtilities/PelControls.h"

#include <string>

// Setters are const since they change the control and not this object; constness of a CPelMEdit
// therefore does not protect the text. The using list makes the base's color, font, enabled and
// window handle accessors public here.
class CPelMEdit : public CWndWrapperBase {
public:
    // The base class reaches this through the virtual call, which is how shared code learns that
    // it is dealing with the masked edit control.
    const CLSID& GetClsid() const override { return PelControlsLib::CLSID_PelMEdit; }

    using CWndWrapperBase::GetBackColor;
    using CWndWrapperBase::GetEnabled;
    using CWndWrapperBase::GetFont;
    using CWndWrapperBase::GetForeColor;
    using CWndWrapperBase::GetHWnd;
    using CWndWrapperBase::SetBackColor;
    using CWndWrapperBase::SetEnabled;
    using CWndWrapperBase::SetFont;
    using CWndWrapperBase::SetForeColor;
    using CWndWrapperBase::SetHWnd;

    // Reads the _Text member, a different constant from the one behind GetText. Keep to one of the
    // two pairs when a value is read, changed and written back.
    std::string Get_Text() const { return GetProperty<std::string>(PelControlsLib::PelMEditDisp::_Text); }
    // The text goes out as given: the mask is not applied here. Automation strings are wide, so
    // the narrow std::string has to be converted below this layer.
    void Set_Text(const std::string& value) const { SetProperty(PelControlsLib::PelMEditDisp::_Text, value); }
    // This color has its own member, apart from the base's GetBackColor, so changing one through
    // the wrapper does not write the other.
    OLE_COLOR GetDisabledBackColor() const
    {
        return GetProperty<OLE_COLOR>(PelControlsLib::PelMEditDisp::DisabledBackColor);
    }
    void SetDisabledBackColor(OLE_COLOR value) const
    {
        SetProperty(PelControlsLib::PelMEditDisp::DisabledBackColor, value);
    }
    OLE_COLOR GetBorderColor() const { return GetProperty<OLE_COLOR>(PelControlsLib::PelMEditDisp::BorderColor); }
    void SetBorderColor(OLE_COLOR value) const { SetProperty(PelControlsLib::PelMEditDisp::BorderColor, value); }
    // The drop and spin buttons each have their own pair of back and fore colors, so giving both
    // buttons one look takes four setter calls.
    OLE_COLOR GetDropBackColor() const { return GetProperty<OLE_COLOR>(PelControlsLib::PelMEditDisp::DropBackColor); }
    void SetDropBackColor(OLE_COLOR value) const { SetProperty(PelControlsLib::PelMEditDisp::DropBackColor, value); }
    OLE_COLOR GetDropForeColor() const { return GetProperty<OLE_COLOR>(PelControlsLib::PelMEditDisp::DropForeColor); }
    void SetDropForeColor(OLE_COLOR value) const { SetProperty(PelControlsLib::PelMEditDisp::DropForeColor, value); }
    OLE_COLOR GetSpinBackColor() const { return GetProperty<OLE_COLOR>(PelControlsLib::PelMEditDisp::SpinBackColor); }
    void SetSpinBackColor(OLE_COLOR value) const { SetProperty(PelControlsLib::PelMEditDisp::SpinBackColor, value); }
    OLE_COLOR GetSpinForeColor() const { return GetProperty<OLE_COLOR>(PelControlsLib::PelMEditDisp::SpinForeColor); }
    void SetSpinForeColor(OLE_COLOR value) const { SetProperty(PelControlsLib::PelMEditDisp::SpinForeColor, value); }
    OLE_COLOR GetTransparentColor() const
    {
        return GetProperty<OLE_COLOR>(PelControlsLib::PelMEditDisp::TransparentColor);
    }
    void SetTransparentColor(OLE_COLOR value) const
    {
        SetProperty(PelControlsLib::PelMEditDisp::TransparentColor, value);
    }
    LONG GetArrowSize() const { return GetProperty<LONG>(PelControlsLib::PelMEditDisp::ArrowSize); }
    void SetArrowSize(LONG value) const { SetProperty(PelControlsLib::PelMEditDisp::ArrowSize, value); }
    LONG GetBorderType() const { return GetProperty<LONG>(PelControlsLib::PelMEditDisp::BorderType); }
    void SetBorderType(LONG value) const { SetProperty(PelControlsLib::PelMEditDisp::BorderType, value); }
    // The flag, the width, the colors and the picture of the drop button are separate members.
    // Setting a width or a picture does not send this flag as well.
    bool GetDropButton() const { return GetProperty<bool>(PelControlsLib::PelMEditDisp::DropButton); }
    void SetDropButton(bool value) const { SetProperty(PelControlsLib::PelMEditDisp::DropButton, value); }
    SHORT GetDropWidth() const { return GetProperty<SHORT>(PelControlsLib::PelMEditDisp::DropWidth); }
    void SetDropWidth(SHORT value) const { SetProperty(PelControlsLib::PelMEditDisp::DropWidth, value); }
    bool GetSpinButton() const { return GetProperty<bool>(PelControlsLib::PelMEditDisp::SpinButton); }
    void SetSpinButton(bool value) const { SetProperty(PelControlsLib::PelMEditDisp::SpinButton, value); }
    SHORT GetSpinWidth() const { return GetProperty<SHORT>(PelControlsLib::PelMEditDisp::SpinWidth); }
    void SetSpinWidth(SHORT value) const { SetProperty(PelControlsLib::PelMEditDisp::SpinWidth, value); }
    // InitialDelay and RepeatRate are both SHORT, so no value above 32767 can be passed: 60000
    // would become 60000 - 65536 = -5536.
    SHORT GetInitialDelay() const { return GetProperty<SHORT>(PelControlsLib::PelMEditDisp::InitialDelay); }
    void SetInitialDelay(SHORT value) const { SetProperty(PelControlsLib::PelMEditDisp::InitialDelay, value); }
    SHORT GetRepeatRate() const { return GetProperty<SHORT>(PelControlsLib::PelMEditDisp::RepeatRate); }
    void SetRepeatRate(SHORT value) const { SetProperty(PelControlsLib::PelMEditDisp::RepeatRate, value); }
    std::string GetEditMask() const { return GetProperty<std::string>(PelControlsLib::PelMEditDisp::EditMask); }
    // The mask string is forwarded without being parsed, so a malformed mask is not caught at this
    // level. The text is not sent again either; a caller that needs it set after a mask change
    // must call SetText itself.
    void SetEditMask(const std::string& value) const { SetProperty(PelControlsLib::PelMEditDisp::EditMask, value); }
    LONG GetAlignment() const { return GetProperty<LONG>(PelControlsLib::PelMEditDisp::Alignment); }
    void SetAlignment(LONG value) const { SetProperty(PelControlsLib::PelMEditDisp::Alignment, value); }
    bool GetUseMaskChars() const { return GetProperty<bool>(PelControlsLib::PelMEditDisp::UseMaskChars); }
    void SetUseMaskChars(bool value) const { SetProperty(PelControlsLib::PelMEditDisp::UseMaskChars, value); }
    bool GetSelectOnFocus() const { return GetProperty<bool>(PelControlsLib::PelMEditDisp::SelectOnFocus); }
    void SetSelectOnFocus(bool value) const { SetProperty(PelControlsLib::PelMEditDisp::SelectOnFocus, value); }
    bool GetUseAmbientFont() const { return GetProperty<bool>(PelControlsLib::PelMEditDisp::UseAmbientFont); }
    void SetUseAmbientFont(bool value) const { SetProperty(PelControlsLib::PelMEditDisp::UseAmbientFont, value); }
    // Uses the constant spelled text in lower case, as distinct from _Text. The string is returned
    // by value, so it stays valid, but does not follow later edits in the control.
    std::string GetText() const { return GetProperty<std::string>(PelControlsLib::PelMEditDisp::text); }
    void SetText(const std::string& value) const { SetProperty(PelControlsLib::PelMEditDisp::text, value); }
    CPicture GetDropPicture() const { return GetPictureProperty(PelControlsLib::PelMEditDisp::DropPicture); }
    // Pictures are objects and go through SetDispatchProperty instead of SetProperty. The caller
    // passes a plain interface pointer, and this method itself makes no AddRef or Release call on
    // it.
    void SetDropPicture(IDispatch* picture) const
    {
        SetDispatchProperty(PelControlsLib::PelMEditDisp::DropPicture, picture);
    }
    // Leading, trailing and repeated spaces are governed by three separate flags. The wrapper does
    // no trimming of its own, so strings passed to SetText leave here with their spaces intact.
    bool GetRemoveLeadingSpaces() const { return GetProperty<bool>(PelControlsLib::PelMEditDisp::RemoveLeadingSpaces); }
    void SetRemoveLeadingSpaces(bool value) const
    {
        SetProperty(PelControlsLib::PelMEditDisp::RemoveLeadingSpaces, value);
    }
    bool GetRemoveTrailingSpaces() const
    {
        return GetProperty<bool>(PelControlsLib::PelMEditDisp::RemoveTrailingSpaces);
    }
    void SetRemoveTrailingSpaces(bool value) const
    {
        SetProperty(PelControlsLib::PelMEditDisp::RemoveTrailingSpaces, value);
    }
    bool GetCollapseMultipleSpaces() const
    {
        return GetProperty<bool>(PelControlsLib::PelMEditDisp::CollapseMultipleSpaces);
    }
    void SetCollapseMultipleSpaces(bool value) const
    {
        SetProperty(PelControlsLib::PelMEditDisp::CollapseMultipleSpaces, value);
    }
    // The name is negative: true means that direct entry is disabled, so pass false to allow
    // typing.
    bool GetDisableDirectEntry() const { return GetProperty<bool>(PelControlsLib::PelMEditDisp::DisableDirectEntry); }
    void SetDisableDirectEntry(bool value) const
    {
        SetProperty(PelControlsLib::PelMEditDisp::DisableDirectEntry, value);
    }

    // Calls a method of the control although the name reads like a property. The SHORT result
    // cannot express a position beyond 32767.
    SHORT CaretPosition() const { return InvokeMethod<SHORT>(PelControlsLib::PelMEditDisp::CaretPosition); }
    // SelStart and SelEnd are two separate calls, so the selection may change between them. Read
    // both close together when they are used as a pair.
    SHORT SelEnd() const { return InvokeMethod<SHORT>(PelControlsLib::PelMEditDisp::SelEnd); }
    SHORT SelStart() const { return InvokeMethod<SHORT>(PelControlsLib::PelMEditDisp::SelStart); }
    // Start and end share one type, so a swapped pair compiles and is forwarded unsorted: (5, 2)
    // is sent as 5 and 2. The last flag is negative as well, with true asking for no scrolling.
    void SetSel(SHORT start, SHORT end, bool noScroll) const
    {
        InvokeMethod(PelControlsLib::PelMEditDisp::SetSel, start, end, noScroll);
    }
};
