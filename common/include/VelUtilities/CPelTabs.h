#pragma once
// The tabs control (PelTabs) as a window with its members as typed functions.
// Its DISPIDs are written out here: the control library's header does not name them yet.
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

    SHORT Get_SelectedTab() const { return GetProperty<SHORT>(0); }
    void Set_SelectedTab(SHORT value) const { SetProperty(0, value); }
    bool GetUseAmbientFont() const { return GetProperty<bool>(1); }
    void SetUseAmbientFont(bool value) const { SetProperty(1, value); }
    SHORT GetNumTabs() const { return GetProperty<SHORT>(2); }
    void SetNumTabs(SHORT value) const { SetProperty(2, value); }
    SHORT GetSelectedTab() const { return GetProperty<SHORT>(3); }
    void SetSelectedTab(SHORT value) const { SetProperty(3, value); }
    OLE_COLOR GetNonTabBackColor() const { return GetProperty<OLE_COLOR>(4); }
    void SetNonTabBackColor(OLE_COLOR value) const { SetProperty(4, value); }
    SHORT GetTabHeight() const { return GetProperty<SHORT>(5); }
    void SetTabHeight(SHORT value) const { SetProperty(5, value); }
    bool GetBoldSelectedTab() const { return GetProperty<bool>(6); }
    void SetBoldSelectedTab(bool value) const { SetProperty(6, value); }
    bool GetShowFocus() const { return GetProperty<bool>(7); }
    void SetShowFocus(bool value) const { SetProperty(7, value); }
    bool GetTransparentNonTabArea() const { return GetProperty<bool>(8); }
    void SetTransparentNonTabArea(bool value) const { SetProperty(8, value); }

    void SetTabText(SHORT tab, const std::string& text) const { InvokeMethod(9, tab, text); }
};
