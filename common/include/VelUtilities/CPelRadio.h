#pragma once
// The radio button control (PelRadio) as a window with its members as typed
// functions; its unchecked pictures are 9 (up) and 10 (down), the other way
// round from the check box.
#include "VelUtilities/CPelCheckFamily.h"
#include "VelUtilities/PelControls.h"

class CPelRadio : public CPelCheckFamily {
public:
    const CLSID& GetClsid() const override { return PelControlsLib::CLSID_PelRadio; }

    CPicture GetPictureUncheckUp() const { return GetPictureProperty(PelControlsLib::PelRadioDisp::PictureUncheckUp); }
    void SetPictureUncheckUp(IDispatch* picture) const
    {
        SetDispatchProperty(PelControlsLib::PelRadioDisp::PictureUncheckUp, picture);
    }
    CPicture GetPictureUncheckDown() const
    {
        return GetPictureProperty(PelControlsLib::PelRadioDisp::PictureUncheckDown);
    }
    void SetPictureUncheckDown(IDispatch* picture) const
    {
        SetDispatchProperty(PelControlsLib::PelRadioDisp::PictureUncheckDown, picture);
    }
    SHORT GetGroupId() const { return GetProperty<SHORT>(PelControlsLib::PelRadioDisp::GroupId); }
    void SetGroupId(SHORT value) const { SetProperty(PelControlsLib::PelRadioDisp::GroupId, value); }
};
