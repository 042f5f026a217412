/*
 * Gives typed access to a date/time edit control whose date parts and whole value travel as
 * variants rather than as numbers. Getters return a platform::com::Variant by value, and setters
 * take any VARIANT and wrap it in a Variant before SetProperty sends it. Colors, flags and the
 * format type use plain types through the same two helpers, and IsValid is the one method call.
 * The class keeps no copy of the date, so each read asks for it again.
 */
#pragma once
// The date/time edit control (PelDEdit) as a window with its members as typed functions.
#include "VelUtilities/CWndWrapperBase.h"
#include "VelUtilities/PelControls.h"

#include <string>

// The public using list covers the enabled state, the font and the window handle. Colors are set
// through the separate members below, each with its own PelDEditDisp constant.
class CPelDEdit : public CWndWrapperBase {
public:
    // Ties this wrapper to the date/time control. Returning the id of another control would leave
    // the PelDEditDisp constants below applied to the wrong set of members.
    const CLSID& GetClsid() const override { return PelControlsLib::CLSID_PelDEdit; }

    using CWndWrapperBase::GetEnabled;
    using CWndWrapperBase::GetFont;
    using CWndWrapperBase::GetHWnd;
    using CWndWrapperBase::SetEnabled;
    using CWndWrapperBase::SetFont;
    using CWndWrapperBase::SetHWnd;

    LONG GetFormatType() const { return GetProperty<LONG>(PelControlsLib::PelDEditDisp::FormatType); }
    void SetFormatType(LONG value) const { SetProperty(PelControlsLib::PelDEditDisp::FormatType, value); }
    // The variant may hold something other than a number, so check its type before reading a month
    // out of it. The same goes for the other date and time parts.
    platform::com::Variant GetMonth() const
    {
        return GetProperty<platform::com::Variant>(PelControlsLib::PelDEditDisp::Month);
    }
    // Neither type nor range is checked here, so a variant holding 13 is forwarded as it is. Each
    // part is also sent in a call of its own: going from 31 January to 28 February with SetMonth
    // first asks for month 2 while the day is still 31.
    void SetMonth(const VARIANT& value) const
    {
        // The parameter is a raw VARIANT, so callers can pass any variant type. Building a Variant
        // from it makes the type sent match the type that GetMonth reads back.
        SetProperty(PelControlsLib::PelDEditDisp::Month, platform::com::Variant(value));
    }
    platform::com::Variant GetDay() const
    {
        return GetProperty<platform::com::Variant>(PelControlsLib::PelDEditDisp::Day);
    }
    void SetDay(const VARIANT& value) const
    {
        SetProperty(PelControlsLib::PelDEditDisp::Day, platform::com::Variant(value));
    }
    platform::com::Variant GetYear() const
    {
        return GetProperty<platform::com::Variant>(PelControlsLib::PelDEditDisp::Year);
    }
    void SetYear(const VARIANT& value) const
    {
        SetProperty(PelControlsLib::PelDEditDisp::Year, platform::com::Variant(value));
    }
    platform::com::Variant GetHour() const
    {
        return GetProperty<platform::com::Variant>(PelControlsLib::PelDEditDisp::Hour);
    }
    void SetHour(const VARIANT& value) const
    {
        SetProperty(PelControlsLib::PelDEditDisp::Hour, platform::com::Variant(value));
    }
    platform::com::Variant GetMinute() const
    {
        return GetProperty<platform::com::Variant>(PelControlsLib::PelDEditDisp::Minute);
    }
    void SetMinute(const VARIANT& value) const
    {
        SetProperty(PelControlsLib::PelDEditDisp::Minute, platform::com::Variant(value));
    }
    platform::com::Variant GetSecond() const
    {
        return GetProperty<platform::com::Variant>(PelControlsLib::PelDEditDisp::Second);
    }
    void SetSecond(const VARIANT& value) const
    {
        SetProperty(PelControlsLib::PelDEditDisp::Second, platform::com::Variant(value));
    }
    bool GetUseAmbientFont() const { return GetProperty<bool>(PelControlsLib::PelDEditDisp::UseAmbientFont); }
    void SetUseAmbientFont(bool value) const { SetProperty(PelControlsLib::PelDEditDisp::UseAmbientFont, value); }
    // Separate from the border, drop and spin colors below: setting one of these colors makes no
    // call for the others, so a full recoloring needs one call for each.
    OLE_COLOR GetDisabledBackColor() const
    {
        return GetProperty<OLE_COLOR>(PelControlsLib::PelDEditDisp::DisabledBackColor);
    }
    void SetDisabledBackColor(OLE_COLOR value) const
    {
        SetProperty(PelControlsLib::PelDEditDisp::DisabledBackColor, value);
    }
    OLE_COLOR GetBorderColor() const { return GetProperty<OLE_COLOR>(PelControlsLib::PelDEditDisp::BorderColor); }
    void SetBorderColor(OLE_COLOR value) const { SetProperty(PelControlsLib::PelDEditDisp::BorderColor, value); }
    OLE_COLOR GetDropBackColor() const { return GetProperty<OLE_COLOR>(PelControlsLib::PelDEditDisp::DropBackColor); }
    void SetDropBackColor(OLE_COLOR value) const { SetProperty(PelControlsLib::PelDEditDisp::DropBackColor, value); }
    OLE_COLOR GetDropForeColor() const { return GetProperty<OLE_COLOR>(PelControlsLib::PelDEditDisp::DropForeColor); }
    void SetDropForeColor(OLE_COLOR value) const { SetProperty(PelControlsLib::PelDEditDisp::DropForeColor, value); }
    OLE_COLOR GetSpinBackColor() const { return GetProperty<OLE_COLOR>(PelControlsLib::PelDEditDisp::SpinBackColor); }
    void SetSpinBackColor(OLE_COLOR value) const { SetProperty(PelControlsLib::PelDEditDisp::SpinBackColor, value); }
    OLE_COLOR GetSpinForeColor() const { return GetProperty<OLE_COLOR>(PelControlsLib::PelDEditDisp::SpinForeColor); }
    void SetSpinForeColor(OLE_COLOR value) const { SetProperty(PelControlsLib::PelDEditDisp::SpinForeColor, value); }
    OLE_COLOR GetTransparentColor() const
    {
        return GetProperty<OLE_COLOR>(PelControlsLib::PelDEditDisp::TransparentColor);
    }
    void SetTransparentColor(OLE_COLOR value) const
    {
        SetProperty(PelControlsLib::PelDEditDisp::TransparentColor, value);
    }
    bool GetForceFourDigitYears() const { return GetProperty<bool>(PelControlsLib::PelDEditDisp::ForceFourDigitYears); }
    void SetForceFourDigitYears(bool value) const
    {
        SetProperty(PelControlsLib::PelDEditDisp::ForceFourDigitYears, value);
    }
    // Returns the value as one variant, in a single call, where the part getters need up to six.
    // If it holds a VT_DATE, the number counts days from 30 December 1899 with the time as the
    // fraction, so 2.25 is 1 January 1900, 06:00.
    platform::com::Variant GetValue() const
    {
        return GetProperty<platform::com::Variant>(PelControlsLib::PelDEditDisp::Value);
    }
    // Sends the whole value in one call, which avoids the in-between combinations that setting the
    // parts one by one can produce.
    void SetValue(const VARIANT& value) const
    {
        SetProperty(PelControlsLib::PelDEditDisp::Value, platform::com::Variant(value));
    }

    // The LONG is passed on without conversion to bool. Test it against zero rather than against
    // true, since a nonzero result such as -1, the Automation form of true, is not equal to 1.
    LONG IsValid() const { return InvokeMethod<LONG>(PelControlsLib::PelDEditDisp::IsValid); }
};
