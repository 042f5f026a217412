/*
 * Gives typed access to a hosted control's properties by passing a DISPID and a C++ type to the
 * property helpers inherited from CWndWrapperBase. The class has no fields, so it keeps no copy of
 * a value that could differ from the control's. A concrete wrapper such as CPelCheck derives from
 * it, names its control through GetClsid and adds the properties outside the shared set.
 */
#pragma once
// The members the check box and the radio button share: the stock ones and
// DISPIDs 1 to 8, which both controls give the same meaning.
#include "VelUtilities/CWndWrapperBase.h"
#include "VelUtilities/PelControls.h"

// The using lines make the base's stock accessors public here, whatever their access in the base.
// The other members take their ids from PelCheckDisp for every derived control, so a property may
// only be added here if its id means the same in each of them.
class CPelCheckFamily : public CWndWrapperBase {
public:
    using CWndWrapperBase::GetBackColor;
    using CWndWrapperBase::GetCaption;
    using CWndWrapperBase::GetEnabled;
    using CWndWrapperBase::GetFont;
    using CWndWrapperBase::GetForeColor;
    using CWndWrapperBase::SetBackColor;
    using CWndWrapperBase::SetCaption;
    using CWndWrapperBase::SetEnabled;
    using CWndWrapperBase::SetFont;
    using CWndWrapperBase::SetForeColor;

    OLE_COLOR GetTransparentColor() const
    {
        return GetProperty<OLE_COLOR>(PelControlsLib::PelCheckDisp::TransparentColor);
    }
    // Const because only the control's state is written, not a member of the wrapper.
    void SetTransparentColor(OLE_COLOR value) const
    {
        SetProperty(PelControlsLib::PelCheckDisp::TransparentColor, value);
    }
    // Passed on as a plain LONG without a range check; the control decides which values it
    // accepts.
    LONG GetPictureStyle() const { return GetProperty<LONG>(PelControlsLib::PelCheckDisp::PictureStyle); }
    void SetPictureStyle(LONG value) const { SetProperty(PelControlsLib::PelCheckDisp::PictureStyle, value); }
    LONG GetAlignment() const { return GetProperty<LONG>(PelControlsLib::PelCheckDisp::Alignment); }
    void SetAlignment(LONG value) const { SetProperty(PelControlsLib::PelCheckDisp::Alignment, value); }
    bool GetShowFocus() const { return GetProperty<bool>(PelControlsLib::PelCheckDisp::ShowFocus); }
    void SetShowFocus(bool value) const { SetProperty(PelControlsLib::PelCheckDisp::ShowFocus, value); }
    bool GetChecked() const { return GetProperty<bool>(PelControlsLib::PelCheckDisp::Checked); }
    void SetChecked(bool value) const { SetProperty(PelControlsLib::PelCheckDisp::Checked, value); }
    bool GetUseAmbientFont() const { return GetProperty<bool>(PelControlsLib::PelCheckDisp::UseAmbientFont); }
    void SetUseAmbientFont(bool value) const { SetProperty(PelControlsLib::PelCheckDisp::UseAmbientFont, value); }
    CPicture GetPictureCheckUp() const { return GetPictureProperty(PelControlsLib::PelCheckDisp::PictureCheckUp); }
    // Takes an interface pointer, not the CPicture the getter returns, and so goes through
    // SetDispatchProperty instead of SetProperty.
    void SetPictureCheckUp(IDispatch* picture) const
    {
        SetDispatchProperty(PelControlsLib::PelCheckDisp::PictureCheckUp, picture);
    }
    CPicture GetPictureCheckDown() const { return GetPictureProperty(PelControlsLib::PelCheckDisp::PictureCheckDown); }
    void SetPictureCheckDown(IDispatch* picture) const
    {
        SetDispatchProperty(PelControlsLib::PelCheckDisp::PictureCheckDown, picture);
    }
};
