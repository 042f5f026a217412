/*
 * Gives callers typed access to a text control, which can also show a picture, hosted in a window
 * of its own. The base's Create makes the control that GetClsid names, and the accessors work on
 * it afterwards, each as one dispatch call with a fixed DISPID. Plain values go through the base's
 * property templates, while the picture takes the separate object path. Nothing is cached, so a
 * value read back is what the control reports at that moment.
 */
#pragma once
// The text control (PelText) as a window with its members as typed functions.
#include "VelUtilities/CWndWrapperBase.h"
#include "VelUtilities/PelControls.h"

#include <string>

class CPelText : public CWndWrapperBase {
public:
    const CLSID& GetClsid() const override { return PelControlsLib::CLSID_PelText; }

    using CWndWrapperBase::GetBackColor;
    using CWndWrapperBase::GetCaption;
    using CWndWrapperBase::GetEnabled;
    using CWndWrapperBase::GetFont;
    using CWndWrapperBase::GetForeColor;
    using CWndWrapperBase::GetHWnd;
    using CWndWrapperBase::SetBackColor;
    using CWndWrapperBase::SetCaption;
    using CWndWrapperBase::SetEnabled;
    using CWndWrapperBase::SetFont;
    using CWndWrapperBase::SetForeColor;
    using CWndWrapperBase::SetHWnd;

    // Goes through the control's _Caption DISPID, while the inherited GetCaption, made public
    // above, is the stock member. Both return text, so a mix-up would still compile.
    std::string Get_Caption() const { return GetProperty<std::string>(PelControlsLib::PelTextDisp::_Caption); }
    void Set_Caption(const std::string& value) const { SetProperty(PelControlsLib::PelTextDisp::_Caption, value); }
    LONG GetBorderType() const { return GetProperty<LONG>(PelControlsLib::PelTextDisp::BorderType); }
    // No range check is made on this side: the LONG is passed on as given, and if the control
    // refuses it the failed call throws ComError.
    void SetBorderType(LONG value) const { SetProperty(PelControlsLib::PelTextDisp::BorderType, value); }
    LONG GetTextPosition() const { return GetProperty<LONG>(PelControlsLib::PelTextDisp::TextPosition); }
    void SetTextPosition(LONG value) const { SetProperty(PelControlsLib::PelTextDisp::TextPosition, value); }
    LONG GetPicPosition() const { return GetProperty<LONG>(PelControlsLib::PelTextDisp::PicPosition); }
    void SetPicPosition(LONG value) const { SetProperty(PelControlsLib::PelTextDisp::PicPosition, value); }
    bool GetSingleLine() const { return GetProperty<bool>(PelControlsLib::PelTextDisp::SingleLine); }
    void SetSingleLine(bool value) const { SetProperty(PelControlsLib::PelTextDisp::SingleLine, value); }
    OLE_COLOR GetBorderColor() const { return GetProperty<OLE_COLOR>(PelControlsLib::PelTextDisp::BorderColor); }
    void SetBorderColor(OLE_COLOR value) const { SetProperty(PelControlsLib::PelTextDisp::BorderColor, value); }
    SHORT GetTextYOffset() const { return GetProperty<SHORT>(PelControlsLib::PelTextDisp::TextYOffset); }
    // The SHORT parameter narrows a wider argument before the dispatch call is made: an int of
    // 40000 would arrive as -25536 (40000 - 65536) without any error. Callers that compute offsets
    // have to keep them within -32768..32767; the other SHORT setters behave alike.
    void SetTextYOffset(SHORT value) const { SetProperty(PelControlsLib::PelTextDisp::TextYOffset, value); }
    SHORT GetTextXOffset() const { return GetProperty<SHORT>(PelControlsLib::PelTextDisp::TextXOffset); }
    void SetTextXOffset(SHORT value) const { SetProperty(PelControlsLib::PelTextDisp::TextXOffset, value); }
    SHORT GetPicXOffset() const { return GetProperty<SHORT>(PelControlsLib::PelTextDisp::PicXOffset); }
    void SetPicXOffset(SHORT value) const { SetProperty(PelControlsLib::PelTextDisp::PicXOffset, value); }
    SHORT GetPicYOffset() const { return GetProperty<SHORT>(PelControlsLib::PelTextDisp::PicYOffset); }
    void SetPicYOffset(SHORT value) const { SetProperty(PelControlsLib::PelTextDisp::PicYOffset, value); }
    OLE_COLOR GetTransparentColor() const
    {
        // The explicit OLE_COLOR makes the base convert the result to an unsigned 32-bit value; a
        // result that does not convert throws instead of giving a default colour.
        return GetProperty<OLE_COLOR>(PelControlsLib::PelTextDisp::TransparentColor);
    }
    void SetTransparentColor(OLE_COLOR value) const
    {
        SetProperty(PelControlsLib::PelTextDisp::TransparentColor, value);
    }
    bool GetUseAmbientFont() const { return GetProperty<bool>(PelControlsLib::PelTextDisp::UseAmbientFont); }
    void SetUseAmbientFont(bool value) const { SetProperty(PelControlsLib::PelTextDisp::UseAmbientFont, value); }
    // The returned object holds a reference of its own, apart from the control's. When the control
    // has no picture the object is empty, so check for that before reading its size or handle.
    CPicture GetPicture() const { return GetPictureProperty(PelControlsLib::PelTextDisp::Picture); }
    // Takes a bare IDispatch pointer, so a picture object has to be passed as its interface; it
    // does not go through the SetProperty template that the plain values use.
    void SetPicture(IDispatch* picture) const { SetDispatchProperty(PelControlsLib::PelTextDisp::Picture, picture); }
    bool GetBoldAmbient() const { return GetProperty<bool>(PelControlsLib::PelTextDisp::BoldAmbient); }
    void SetBoldAmbient(bool value) const { SetProperty(PelControlsLib::PelTextDisp::BoldAmbient, value); }
    bool GetResizeAmbient() const { return GetProperty<bool>(PelControlsLib::PelTextDisp::ResizeAmbient); }
    void SetResizeAmbient(bool value) const { SetProperty(PelControlsLib::PelTextDisp::ResizeAmbient, value); }
    SHORT GetAmbientSize() const { return GetProperty<SHORT>(PelControlsLib::PelTextDisp::AmbientSize); }
    // Sets this one property only: UseAmbientFont and ResizeAmbient are separate calls that this
    // setter does not make.
    void SetAmbientSize(SHORT value) const { SetProperty(PelControlsLib::PelTextDisp::AmbientSize, value); }
    bool GetItalicizeAmbient() const { return GetProperty<bool>(PelControlsLib::PelTextDisp::ItalicizeAmbient); }
    void SetItalicizeAmbient(bool value) const { SetProperty(PelControlsLib::PelTextDisp::ItalicizeAmbient, value); }
    bool GetUnderlineAmbient() const { return GetProperty<bool>(PelControlsLib::PelTextDisp::UnderlineAmbient); }
    void SetUnderlineAmbient(bool value) const { SetProperty(PelControlsLib::PelTextDisp::UnderlineAmbient, value); }
};
