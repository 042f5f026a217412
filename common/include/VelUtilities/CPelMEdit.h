#pragma once
// The masked edit control (PelMEdit) as a window with its members as typed functions.
// Its DISPIDs are written out here: the control library's header does not name them yet.
#include "VelUtilities/CWndWrapperBase.h"
#include "VelUtilities/PelControls.h"

#include <string>

class CPelMEdit : public CWndWrapperBase {
public:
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

    std::string Get_Text() const { return GetProperty<std::string>(0); }
    void Set_Text(const std::string& value) const { SetProperty(0, value); }
    OLE_COLOR GetDisabledBackColor() const { return GetProperty<OLE_COLOR>(1); }
    void SetDisabledBackColor(OLE_COLOR value) const { SetProperty(1, value); }
    OLE_COLOR GetBorderColor() const { return GetProperty<OLE_COLOR>(2); }
    void SetBorderColor(OLE_COLOR value) const { SetProperty(2, value); }
    OLE_COLOR GetDropBackColor() const { return GetProperty<OLE_COLOR>(3); }
    void SetDropBackColor(OLE_COLOR value) const { SetProperty(3, value); }
    OLE_COLOR GetDropForeColor() const { return GetProperty<OLE_COLOR>(4); }
    void SetDropForeColor(OLE_COLOR value) const { SetProperty(4, value); }
    OLE_COLOR GetSpinBackColor() const { return GetProperty<OLE_COLOR>(5); }
    void SetSpinBackColor(OLE_COLOR value) const { SetProperty(5, value); }
    OLE_COLOR GetSpinForeColor() const { return GetProperty<OLE_COLOR>(6); }
    void SetSpinForeColor(OLE_COLOR value) const { SetProperty(6, value); }
    OLE_COLOR GetTransparentColor() const { return GetProperty<OLE_COLOR>(7); }
    void SetTransparentColor(OLE_COLOR value) const { SetProperty(7, value); }
    LONG GetArrowSize() const { return GetProperty<LONG>(8); }
    void SetArrowSize(LONG value) const { SetProperty(8, value); }
    LONG GetBorderType() const { return GetProperty<LONG>(9); }
    void SetBorderType(LONG value) const { SetProperty(9, value); }
    bool GetDropButton() const { return GetProperty<bool>(10); }
    void SetDropButton(bool value) const { SetProperty(10, value); }
    SHORT GetDropWidth() const { return GetProperty<SHORT>(11); }
    void SetDropWidth(SHORT value) const { SetProperty(11, value); }
    bool GetSpinButton() const { return GetProperty<bool>(12); }
    void SetSpinButton(bool value) const { SetProperty(12, value); }
    SHORT GetSpinWidth() const { return GetProperty<SHORT>(13); }
    void SetSpinWidth(SHORT value) const { SetProperty(13, value); }
    SHORT GetInitialDelay() const { return GetProperty<SHORT>(14); }
    void SetInitialDelay(SHORT value) const { SetProperty(14, value); }
    SHORT GetRepeatRate() const { return GetProperty<SHORT>(15); }
    void SetRepeatRate(SHORT value) const { SetProperty(15, value); }
    std::string GetEditMask() const { return GetProperty<std::string>(16); }
    void SetEditMask(const std::string& value) const { SetProperty(16, value); }
    LONG GetAlignment() const { return GetProperty<LONG>(17); }
    void SetAlignment(LONG value) const { SetProperty(17, value); }
    bool GetUseMaskChars() const { return GetProperty<bool>(18); }
    void SetUseMaskChars(bool value) const { SetProperty(18, value); }
    bool GetSelectOnFocus() const { return GetProperty<bool>(19); }
    void SetSelectOnFocus(bool value) const { SetProperty(19, value); }
    bool GetUseAmbientFont() const { return GetProperty<bool>(20); }
    void SetUseAmbientFont(bool value) const { SetProperty(20, value); }
    std::string GetText() const { return GetProperty<std::string>(21); }
    void SetText(const std::string& value) const { SetProperty(21, value); }
    CPicture GetDropPicture() const { return GetPictureProperty(22); }
    void SetDropPicture(IDispatch* picture) const { SetDispatchProperty(22, picture); }
    bool GetRemoveLeadingSpaces() const { return GetProperty<bool>(23); }
    void SetRemoveLeadingSpaces(bool value) const { SetProperty(23, value); }
    bool GetRemoveTrailingSpaces() const { return GetProperty<bool>(24); }
    void SetRemoveTrailingSpaces(bool value) const { SetProperty(24, value); }
    bool GetCollapseMultipleSpaces() const { return GetProperty<bool>(25); }
    void SetCollapseMultipleSpaces(bool value) const { SetProperty(25, value); }
    bool GetDisableDirectEntry() const { return GetProperty<bool>(26); }
    void SetDisableDirectEntry(bool value) const { SetProperty(26, value); }

    SHORT CaretPosition() const { return InvokeMethod<SHORT>(28); }
    SHORT SelEnd() const { return InvokeMethod<SHORT>(29); }
    SHORT SelStart() const { return InvokeMethod<SHORT>(30); }
    void SetSel(SHORT start, SHORT end, bool noScroll) const { InvokeMethod(31, start, end, noScroll); }
};
