#pragma once
// The date/time edit control (PelDEdit) as a window with its members as typed functions.
// Its DISPIDs are written out here: the control library's header does not name them yet.
#include "VelUtilities/CWndWrapperBase.h"
#include "VelUtilities/PelControls.h"

#include <string>

class CPelDEdit : public CWndWrapperBase {
public:
    const CLSID& GetClsid() const override { return PelControlsLib::CLSID_PelDEdit; }

    using CWndWrapperBase::GetEnabled;
    using CWndWrapperBase::GetFont;
    using CWndWrapperBase::GetHWnd;
    using CWndWrapperBase::SetEnabled;
    using CWndWrapperBase::SetFont;
    using CWndWrapperBase::SetHWnd;

    LONG GetFormatType() const { return GetProperty<LONG>(1); }
    void SetFormatType(LONG value) const { SetProperty(1, value); }
    platform::com::Variant GetMonth() const { return GetProperty<platform::com::Variant>(2); }
    void SetMonth(const VARIANT& value) const { SetProperty(2, platform::com::Variant(value)); }
    platform::com::Variant GetDay() const { return GetProperty<platform::com::Variant>(3); }
    void SetDay(const VARIANT& value) const { SetProperty(3, platform::com::Variant(value)); }
    platform::com::Variant GetYear() const { return GetProperty<platform::com::Variant>(4); }
    void SetYear(const VARIANT& value) const { SetProperty(4, platform::com::Variant(value)); }
    platform::com::Variant GetHour() const { return GetProperty<platform::com::Variant>(5); }
    void SetHour(const VARIANT& value) const { SetProperty(5, platform::com::Variant(value)); }
    platform::com::Variant GetMinute() const { return GetProperty<platform::com::Variant>(6); }
    void SetMinute(const VARIANT& value) const { SetProperty(6, platform::com::Variant(value)); }
    platform::com::Variant GetSecond() const { return GetProperty<platform::com::Variant>(7); }
    void SetSecond(const VARIANT& value) const { SetProperty(7, platform::com::Variant(value)); }
    bool GetUseAmbientFont() const { return GetProperty<bool>(9); }
    void SetUseAmbientFont(bool value) const { SetProperty(9, value); }
    OLE_COLOR GetDisabledBackColor() const { return GetProperty<OLE_COLOR>(10); }
    void SetDisabledBackColor(OLE_COLOR value) const { SetProperty(10, value); }
    OLE_COLOR GetBorderColor() const { return GetProperty<OLE_COLOR>(11); }
    void SetBorderColor(OLE_COLOR value) const { SetProperty(11, value); }
    OLE_COLOR GetDropBackColor() const { return GetProperty<OLE_COLOR>(12); }
    void SetDropBackColor(OLE_COLOR value) const { SetProperty(12, value); }
    OLE_COLOR GetDropForeColor() const { return GetProperty<OLE_COLOR>(13); }
    void SetDropForeColor(OLE_COLOR value) const { SetProperty(13, value); }
    OLE_COLOR GetSpinBackColor() const { return GetProperty<OLE_COLOR>(14); }
    void SetSpinBackColor(OLE_COLOR value) const { SetProperty(14, value); }
    OLE_COLOR GetSpinForeColor() const { return GetProperty<OLE_COLOR>(15); }
    void SetSpinForeColor(OLE_COLOR value) const { SetProperty(15, value); }
    OLE_COLOR GetTransparentColor() const { return GetProperty<OLE_COLOR>(16); }
    void SetTransparentColor(OLE_COLOR value) const { SetProperty(16, value); }
    bool GetForceFourDigitYears() const { return GetProperty<bool>(17); }
    void SetForceFourDigitYears(bool value) const { SetProperty(17, value); }
    platform::com::Variant GetValue() const { return GetProperty<platform::com::Variant>(18); }
    void SetValue(const VARIANT& value) const { SetProperty(18, platform::com::Variant(value)); }

    LONG IsValid() const { return InvokeMethod<LONG>(8); }
};
