/*
 * Gives callers typed access to a tabs control hosted in a window of its own. GetClsid names the
 * control that the base's Create makes, so a successful Create has to come before the property
 * calls. Each accessor pairs one DISPID with one C++ type and leaves the dispatch call and the
 * conversion to the base. No value is kept here: a getter asks the control each time, and the
 * setters can be const because they change the control, not the wrapper.
 */
#pragma once
// The tabs control (PelTabs) as a window with its members as typed functions.
#include "VelUtilities/CWndWrapperBase.h"
#include "VelUtilities/PelControls.h"

#include <string>

class CPelTabs : public CWndWrapperBase {
public:
    const CLSID& GetClsid() const override { return PelControlsLib::CLSID_PelTabs; }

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

    // Reads through a DISPID constant of its own, separate from the one GetSelectedTab uses, so
    // keep the two pairs apart when editing.
    SHORT Get_SelectedTab() const { return GetProperty<SHORT>(PelControlsLib::PelTabsDisp::_SelectedTab); }
    void Set_SelectedTab(SHORT value) const { SetProperty(PelControlsLib::PelTabsDisp::_SelectedTab, value); }
    bool GetUseAmbientFont() const { return GetProperty<bool>(PelControlsLib::PelTabsDisp::UseAmbientFont); }
    void SetUseAmbientFont(bool value) const { SetProperty(PelControlsLib::PelTabsDisp::UseAmbientFont, value); }
    SHORT GetNumTabs() const { return GetProperty<SHORT>(PelControlsLib::PelTabsDisp::NumTabs); }
    void SetNumTabs(SHORT value) const { SetProperty(PelControlsLib::PelTabsDisp::NumTabs, value); }
    SHORT GetSelectedTab() const { return GetProperty<SHORT>(PelControlsLib::PelTabsDisp::SelectedTab); }
    void SetSelectedTab(SHORT value) const { SetProperty(PelControlsLib::PelTabsDisp::SelectedTab, value); }
    OLE_COLOR GetNonTabBackColor() const
    {
        return GetProperty<OLE_COLOR>(PelControlsLib::PelTabsDisp::NonTabBackColor);
    }
    // The colour travels as an unsigned 32-bit value, so a system colour such as 0x8000000F keeps
    // its high bit.
    void SetNonTabBackColor(OLE_COLOR value) const { SetProperty(PelControlsLib::PelTabsDisp::NonTabBackColor, value); }
    SHORT GetTabHeight() const { return GetProperty<SHORT>(PelControlsLib::PelTabsDisp::TabHeight); }
    void SetTabHeight(SHORT value) const { SetProperty(PelControlsLib::PelTabsDisp::TabHeight, value); }
    bool GetBoldSelectedTab() const { return GetProperty<bool>(PelControlsLib::PelTabsDisp::BoldSelectedTab); }
    void SetBoldSelectedTab(bool value) const { SetProperty(PelControlsLib::PelTabsDisp::BoldSelectedTab, value); }
    bool GetShowFocus() const { return GetProperty<bool>(PelControlsLib::PelTabsDisp::ShowFocus); }
    void SetShowFocus(bool value) const { SetProperty(PelControlsLib::PelTabsDisp::ShowFocus, value); }
    bool GetTransparentNonTabArea() const
    {
        return GetProperty<bool>(PelControlsLib::PelTabsDisp::TransparentNonTabArea);
    }
    void SetTransparentNonTabArea(bool value) const
    {
        SetProperty(PelControlsLib::PelTabsDisp::TransparentNonTabArea, value);
    }

    void SetTabText(SHORT tab, const std::string& text) const
    {
        // Tab first, then text: the base takes arguments in their natural order. The parameter
        // types choose the variant types sent, and with no result type named the control's return
        // value is dropped.
        InvokeMethod(PelControlsLib::PelTabsDisp::SetTabText, tab, text);
    }
};
