#pragma once
// PelText: the library's label. A border, a background, an optional picture
// and a caption at one of nine positions, drawn in the container's font by
// default, whose bold, italic, underline and size the label can override.
#include "controls/common/CPelInputControl.h"
#include "controls/common/CPelPictureProperty.h"

#include "PelControls/PelControlsIds.h"

class CPelTextCtrl : public CPelInputControl {
public:
    using OLE_COLOR = platform::ui::OLE_COLOR;
    static constexpr CLSID Clsid = PelControlsLib::CLSID_PelText;
    static const platform::com::InterfaceEntry* InterfaceMap() { return ControlInterfaceMap<CPelTextCtrl>(); }
    static HRESULT UpdateRegistry(bool registering);

    CPelTextCtrl();

    // Kinds outside 0..5 become none; positions outside 0..8 middle-center.
    SHORT GetBorderType() const { return borderType_; }
    void SetBorderType(SHORT type);
    SHORT GetTextPosition() const { return textPosition_; }
    void SetTextPosition(SHORT position);
    SHORT GetPicPosition() const { return picPosition_; }
    void SetPicPosition(SHORT position);
    bool GetSingleLine() const { return singleLine_; }
    void SetSingleLine(bool single);
    OLE_COLOR GetBorderColor() const { return borderColor_; }
    void SetBorderColor(OLE_COLOR color);
    SHORT GetTextYOffset() const { return textYOffset_; }
    void SetTextYOffset(SHORT offset);
    SHORT GetTextXOffset() const { return textXOffset_; }
    void SetTextXOffset(SHORT offset);
    SHORT GetPicXOffset() const { return picXOffset_; }
    void SetPicXOffset(SHORT offset);
    SHORT GetPicYOffset() const { return picYOffset_; }
    void SetPicYOffset(SHORT offset);
    OLE_COLOR GetTransparentColor() const { return transparentColor_; }
    void SetTransparentColor(OLE_COLOR color);
    bool GetUseAmbientFont() const { return useAmbientFont_; }
    void SetUseAmbientFont(bool use);
    platform::com::ComPtr<IDispatch> GetPicture() const { return picture_.Get(); }
    void SetPicture(platform::com::ComPtr<IDispatch> picture);
    bool GetBoldAmbient() const { return boldAmbient_; }
    void SetBoldAmbient(bool bold);
    bool GetResizeAmbient() const { return resizeAmbient_; }
    void SetResizeAmbient(bool resize);
    SHORT GetAmbientSize() const { return ambientSize_; }
    void SetAmbientSize(SHORT points);
    bool GetItalicizeAmbient() const { return italicizeAmbient_; }
    void SetItalicizeAmbient(bool italic);
    bool GetUnderlineAmbient() const { return underlineAmbient_; }
    void SetUnderlineAmbient(bool underline);
    void AboutBox();

    const platform::com::DispatchTable& DispatchMap() const override;
    void* DispatchSelf() override { return this; }

protected:
    std::string GetControlClassName() const override { return "PelTextCtrl"; }
    void Draw(platform::gdi::CDC& dc, const platform::gdi::CRect& bounds, const platform::gdi::CRect& invalid) override;
    void DoPropExchange(platform::com::PropExchange& px) override;
    void OnCreate() override;
    unsigned PersistedStock() const override
    {
        return platform::ui::STOCK_BACKCOLOR | platform::ui::STOCK_FORECOLOR | platform::ui::STOCK_ENABLED |
               platform::ui::STOCK_CAPTION;
    }
    platform::com::BagVersion PersistVersion() const override { return {1, 12}; }
    std::vector<CLSID> PropertyPageClsids() const override { return {PelControlsLib::CLSID_PelTextPropPage}; }

private:
    CPelPictureProperty picture_;
    SHORT borderType_ = 0;
    SHORT textPosition_ = 4;
    SHORT picPosition_ = 4;
    bool singleLine_ = true;
    OLE_COLOR borderColor_ = 0;
    SHORT textYOffset_ = 0, textXOffset_ = 0, picXOffset_ = 0, picYOffset_ = 0;
    OLE_COLOR transparentColor_ = 0xFF00FF;
    bool useAmbientFont_ = true;
    bool boldAmbient_ = false;
    bool resizeAmbient_ = false;
    SHORT ambientSize_ = 10;
    bool italicizeAmbient_ = false;
    bool underlineAmbient_ = false;
    bool loaded_ = false;
};
