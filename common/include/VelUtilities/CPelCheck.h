#pragma once
// The check box control (PelCheck) as a window with its members as typed functions.
// The control's BoldAmbient (11) has no member here.
#include "VelUtilities/CPelCheckFamily.h"
#include "VelUtilities/PelControls.h"

class CPelCheck : public CPelCheckFamily {
public:
    const CLSID& GetClsid() const override { return PelControlsLib::CLSID_PelCheck; }

    CPicture GetPictureUncheckDown() const
    {
        return GetPictureProperty(PelControlsLib::PelCheckDisp::PictureUncheckDown);
    }
    void SetPictureUncheckDown(IDispatch* picture) const
    {
        SetDispatchProperty(PelControlsLib::PelCheckDisp::PictureUncheckDown, picture);
    }
    CPicture GetPictureUncheckUp() const { return GetPictureProperty(PelControlsLib::PelCheckDisp::PictureUncheckUp); }
    void SetPictureUncheckUp(IDispatch* picture) const
    {
        SetDispatchProperty(PelControlsLib::PelCheckDisp::PictureUncheckUp, picture);
    }
};
