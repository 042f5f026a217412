/*
 * Maps the frame control's border, edge, spacing and picture settings to typed getter and setter
 * pairs. Each pair shares one PelFrameDisp constant, so a value written by the setter is read back
 * from the same member. Plain values pass through GetProperty and SetProperty, while the picture
 * has its own two helpers because it is an object. There are no method calls on the control here
 * and no state in the class.
 */
#pragma once
// The frame control (PelFrame) as a window with its members as typed functions.
#include "VelUtilities/CWndWrapperBase.h"
#include "VelUtilities/PelControls.h"

#include <string>

// The using list publishes the back color, enabled state and window handle; it names neither a
// font nor a caption.
class CPelFrame : public CWndWrapperBase {
public:
    // Supplies the class id that belongs with the PelFrameDisp constants used below; the two must
    // stay in step.
    const CLSID& GetClsid() const override { return PelControlsLib::CLSID_PelFrame; }

    using CWndWrapperBase::GetBackColor;
    using CWndWrapperBase::GetEnabled;
    using CWndWrapperBase::GetHWnd;
    using CWndWrapperBase::SetBackColor;
    using CWndWrapperBase::SetEnabled;
    using CWndWrapperBase::SetHWnd;

    // Works on the _OuterBorder member as a SHORT, while GetOuterBorder uses the OuterBorder
    // constant and a LONG. The names differ by one underscore, so check which one a call needs.
    SHORT Get_OuterBorder() const { return GetProperty<SHORT>(PelControlsLib::PelFrameDisp::_OuterBorder); }
    // Takes 16 bits only: a LONG of 70000 that SetOuterBorder would forward whole arrives here as
    // 70000 - 65536 = 4464.
    void Set_OuterBorder(SHORT value) const { SetProperty(PelControlsLib::PelFrameDisp::_OuterBorder, value); }
    OLE_COLOR GetBorderColor() const { return GetProperty<OLE_COLOR>(PelControlsLib::PelFrameDisp::BorderColor); }
    void SetBorderColor(OLE_COLOR value) const { SetProperty(PelControlsLib::PelFrameDisp::BorderColor, value); }
    OLE_COLOR GetTransparentColor() const
    {
        return GetProperty<OLE_COLOR>(PelControlsLib::PelFrameDisp::TransparentColor);
    }
    void SetTransparentColor(OLE_COLOR value) const
    {
        SetProperty(PelControlsLib::PelFrameDisp::TransparentColor, value);
    }
    LONG GetInnerBorder() const { return GetProperty<LONG>(PelControlsLib::PelFrameDisp::InnerBorder); }
    void SetInnerBorder(LONG value) const { SetProperty(PelControlsLib::PelFrameDisp::InnerBorder, value); }
    LONG GetOuterBorder() const { return GetProperty<LONG>(PelControlsLib::PelFrameDisp::OuterBorder); }
    void SetOuterBorder(LONG value) const { SetProperty(PelControlsLib::PelFrameDisp::OuterBorder, value); }
    // The four edges are independent flags, so changing all of them takes four calls, and the
    // control can be seen with only some of them changed.
    bool GetShowTop() const { return GetProperty<bool>(PelControlsLib::PelFrameDisp::ShowTop); }
    void SetShowTop(bool value) const { SetProperty(PelControlsLib::PelFrameDisp::ShowTop, value); }
    bool GetShowBottom() const { return GetProperty<bool>(PelControlsLib::PelFrameDisp::ShowBottom); }
    void SetShowBottom(bool value) const { SetProperty(PelControlsLib::PelFrameDisp::ShowBottom, value); }
    bool GetShowLeft() const { return GetProperty<bool>(PelControlsLib::PelFrameDisp::ShowLeft); }
    void SetShowLeft(bool value) const { SetProperty(PelControlsLib::PelFrameDisp::ShowLeft, value); }
    bool GetShowRight() const { return GetProperty<bool>(PelControlsLib::PelFrameDisp::ShowRight); }
    void SetShowRight(bool value) const { SetProperty(PelControlsLib::PelFrameDisp::ShowRight, value); }
    SHORT GetDistanceApart() const { return GetProperty<SHORT>(PelControlsLib::PelFrameDisp::DistanceApart); }
    void SetDistanceApart(SHORT value) const { SetProperty(PelControlsLib::PelFrameDisp::DistanceApart, value); }
    LONG GetPicturePos() const { return GetProperty<LONG>(PelControlsLib::PelFrameDisp::PicturePos); }
    void SetPicturePos(LONG value) const { SetProperty(PelControlsLib::PelFrameDisp::PicturePos, value); }
    // The offset is signed, so negative values can be passed as well; the wrapper sets no limit
    // beyond the SHORT range of -32768 to 32767.
    SHORT GetPicXOffset() const { return GetProperty<SHORT>(PelControlsLib::PelFrameDisp::PicXOffset); }
    void SetPicXOffset(SHORT value) const { SetProperty(PelControlsLib::PelFrameDisp::PicXOffset, value); }
    SHORT GetPicYOffset() const { return GetProperty<SHORT>(PelControlsLib::PelFrameDisp::PicYOffset); }
    void SetPicYOffset(SHORT value) const { SetProperty(PelControlsLib::PelFrameDisp::PicYOffset, value); }
    CPicture GetPicture() const { return GetPictureProperty(PelControlsLib::PelFrameDisp::Picture); }
    // Takes the picture as an IDispatch pointer, whereas GetPicture returns a CPicture, so the
    // result of the getter is not the parameter type of the setter.
    void SetPicture(IDispatch* picture) const { SetDispatchProperty(PelControlsLib::PelFrameDisp::Picture, picture); }
};
