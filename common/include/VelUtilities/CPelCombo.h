/*
 * Turns typed C++ calls into calls on the combo control's dispatch members: each method hands one
 * PelComboDisp constant, plus any arguments, to an inherited helper. Reads go through GetProperty,
 * writes through SetProperty, pictures through GetPictureProperty and SetDispatchProperty, and
 * list operations through InvokeMethod. The class declares no data members, so items, selection
 * and colors live in the control and not in this object. Arguments are forwarded without a range
 * check.
 */
#pragma once
// The drop-down list box control (PelCombo) as a window with its members as typed functions.
#include "VelUtilities/CWndWrapperBase.h"
#include "VelUtilities/PelControls.h"

#include <string>

// The setters and list operations are const because they alter the control and no member of this
// object, so a const CPelCombo& still lets a caller run Clear() or RemoveItem(). The
// using-declarations give the named base members public access here.
class CPelCombo : public CWndWrapperBase {
public:
    // Overrides a base class virtual, so a call made through the base yields this control's class
    // id. The reference is to the library's own constant, which the caller must not free.
    const CLSID& GetClsid() const override { return PelControlsLib::CLSID_PelCombo; }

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

    // An OLE_COLOR is either 0x00BBGGRR or a system color index with the top bit set, such as
    // 0x80000005 for the window color. Pass it through OleTranslateColor before using it as a GDI
    // color.
    OLE_COLOR GetTransparentColor() const
    {
        return GetProperty<OLE_COLOR>(PelControlsLib::PelComboDisp::TransparentColor);
    }
    void SetTransparentColor(OLE_COLOR value) const
    {
        SetProperty(PelControlsLib::PelComboDisp::TransparentColor, value);
    }
    SHORT GetButtonWidth() const { return GetProperty<SHORT>(PelControlsLib::PelComboDisp::ButtonWidth); }
    // The 16-bit parameter narrows larger values at the call: 40000 arrives as 40000 - 65536 =
    // -25536.
    void SetButtonWidth(SHORT value) const { SetProperty(PelControlsLib::PelComboDisp::ButtonWidth, value); }
    LONG GetBorderType() const { return GetProperty<LONG>(PelControlsLib::PelComboDisp::BorderType); }
    void SetBorderType(LONG value) const { SetProperty(PelControlsLib::PelComboDisp::BorderType, value); }
    OLE_COLOR GetBorderColor() const { return GetProperty<OLE_COLOR>(PelControlsLib::PelComboDisp::BorderColor); }
    void SetBorderColor(OLE_COLOR value) const { SetProperty(PelControlsLib::PelComboDisp::BorderColor, value); }
    OLE_COLOR GetButtonBackColor() const
    {
        return GetProperty<OLE_COLOR>(PelControlsLib::PelComboDisp::ButtonBackColor);
    }
    void SetButtonBackColor(OLE_COLOR value) const
    {
        SetProperty(PelControlsLib::PelComboDisp::ButtonBackColor, value);
    }
    OLE_COLOR GetButtonForeColor() const
    {
        return GetProperty<OLE_COLOR>(PelControlsLib::PelComboDisp::ButtonForeColor);
    }
    void SetButtonForeColor(OLE_COLOR value) const
    {
        SetProperty(PelControlsLib::PelComboDisp::ButtonForeColor, value);
    }
    LONG GetArrowSize() const { return GetProperty<LONG>(PelControlsLib::PelComboDisp::ArrowSize); }
    void SetArrowSize(LONG value) const { SetProperty(PelControlsLib::PelComboDisp::ArrowSize, value); }
    LONG GetStyle() const { return GetProperty<LONG>(PelControlsLib::PelComboDisp::Style); }
    void SetStyle(LONG value) const { SetProperty(PelControlsLib::PelComboDisp::Style, value); }
    CPicture GetButtonPicture() const { return GetPictureProperty(PelControlsLib::PelComboDisp::ButtonPicture); }
    void SetButtonPicture(IDispatch* picture) const
    {
        SetDispatchProperty(PelControlsLib::PelComboDisp::ButtonPicture, picture);
    }
    bool GetUseAmbientFont() const { return GetProperty<bool>(PelControlsLib::PelComboDisp::UseAmbientFont); }
    void SetUseAmbientFont(bool value) const { SetProperty(PelControlsLib::PelComboDisp::UseAmbientFont, value); }
    SHORT GetMaxListHeight() const { return GetProperty<SHORT>(PelControlsLib::PelComboDisp::MaxListHeight); }
    void SetMaxListHeight(SHORT value) const { SetProperty(PelControlsLib::PelComboDisp::MaxListHeight, value); }
    bool GetIntegralHeight() const { return GetProperty<bool>(PelControlsLib::PelComboDisp::IntegralHeight); }
    void SetIntegralHeight(bool value) const { SetProperty(PelControlsLib::PelComboDisp::IntegralHeight, value); }
    bool GetSorted() const { return GetProperty<bool>(PelControlsLib::PelComboDisp::Sorted); }
    void SetSorted(bool value) const { SetProperty(PelControlsLib::PelComboDisp::Sorted, value); }

    // Reads like a property getter but is a method of the control, so it goes through
    // InvokeMethod. GetItemData, GetSelectedIndex and GetSelectedText follow the same rule.
    LONG GetCount() const { return InvokeMethod<LONG>(PelControlsLib::PelComboDisp::GetCount); }
    void Clear() const { InvokeMethod(PelControlsLib::PelComboDisp::Clear); }
    // The data value is a LONG, which stays 32 bits wide in 64-bit Windows builds, so a pointer
    // does not fit in it. The result is the control's own return value, passed on as it comes.
    LONG AddItem(const std::string& text, LONG data) const
    {
        return InvokeMethod<LONG>(PelControlsLib::PelComboDisp::AddItem, text, data);
    }
    void RemoveItem(LONG index) const { InvokeMethod(PelControlsLib::PelComboDisp::RemoveItem, index); }
    LONG GetItemData(LONG index) const { return InvokeMethod<LONG>(PelControlsLib::PelComboDisp::GetItemData, index); }
    // Both parameters are LONG, so swapped arguments still compile: (2, 500) stores 500 at index
    // 2, while (500, 2) addresses index 500.
    void SetItemData(LONG index, LONG data) const
    {
        InvokeMethod(PelControlsLib::PelComboDisp::SetItemData, index, data);
    }
    LONG GetSelectedIndex() const { return InvokeMethod<LONG>(PelControlsLib::PelComboDisp::GetSelectedIndex); }
    void SelectItem(LONG index) const { InvokeMethod(PelControlsLib::PelComboDisp::SelectItem, index); }
    std::string GetSelectedText() const
    {
        return InvokeMethod<std::string>(PelControlsLib::PelComboDisp::GetSelectedText);
    }
};
