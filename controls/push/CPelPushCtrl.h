#pragma once
// PelPush: the library's push button. A raised face with a caption and up
// to four pictures (normal, pressed and their mouse-over variants); it
// highlights while the mouse is over it, can repeat its click while held,
// and fires Click at a release over it or when Space or Enter comes up. It
// takes no access key: Alt and the caption's marked letter leave it alone.
#include "controls/common/CPelInputControl.h"
#include "controls/common/CPelPictureProperty.h"
#include "platform/ui/MouseCapture.h"

#include "PelControls/PelControlsIds.h"

#include <optional>

class CPelPushCtrl : public CPelInputControl {
public:
    using OLE_COLOR = platform::ui::OLE_COLOR;
    using Picture = platform::com::ComPtr<IDispatch>;
    static constexpr CLSID Clsid = PelControlsLib::CLSID_PelPush;
    static const platform::com::InterfaceEntry* InterfaceMap() { return ControlInterfaceMap<CPelPushCtrl>(); }
    static HRESULT UpdateRegistry(bool registering);
    static constexpr platform::ui::TimerId kRepeatTimer = 1;

    CPelPushCtrl();

    bool GetUseAmbientFont() const { return useAmbientFont_; }
    void SetUseAmbientFont(bool use) { Change(PelControlsLib::PelPushDisp::UseAmbientFont, useAmbientFont_, use); }
    OLE_COLOR GetTransparentColor() const { return transparentColor_; }
    void SetTransparentColor(OLE_COLOR color);
    // Positions outside 0..8 become 4; negative offsets 0.
    SHORT GetPicPosition() const { return picPosition_; }
    void SetPicPosition(SHORT position);
    SHORT GetRepeatRate() const { return repeatRateMs_; }
    void SetRepeatRate(SHORT rateMs);
    SHORT GetTextXOffset() const { return textXOffset_; }
    void SetTextXOffset(SHORT offset);
    SHORT GetTextYOffset() const { return textYOffset_; }
    void SetTextYOffset(SHORT offset);
    SHORT GetPicXOffset() const { return picXOffset_; }
    void SetPicXOffset(SHORT offset);
    SHORT GetPicYOffset() const { return picYOffset_; }
    void SetPicYOffset(SHORT offset);
    bool GetFocusBorder() const { return focusBorder_; }
    void SetFocusBorder(bool border);
    bool GetPicOnly() const { return picOnly_; }
    void SetPicOnly(bool only);
    bool GetMultiLine() const { return multiLine_; }
    void SetMultiLine(bool multi);
    SHORT GetTextPos() const { return textPos_; }
    void SetTextPos(SHORT position);
    bool GetDrawFocus() const { return drawFocus_; }
    void SetDrawFocus(bool draw);
    Picture GetPicture() const { return pictures_[kNormal].Get(); }
    void SetPicture(Picture picture) { SetPictureAt(kNormal, std::move(picture)); }
    Picture GetPictureDown() const { return pictures_[kDown].Get(); }
    void SetPictureDown(Picture picture) { SetPictureAt(kDown, std::move(picture)); }
    Picture GetMouseOverPicture() const { return pictures_[kOver].Get(); }
    void SetMouseOverPicture(Picture picture) { SetPictureAt(kOver, std::move(picture)); }
    bool GetShowMouseOverPicture() const { return showMouseOverPicture_; }
    void SetShowMouseOverPicture(bool show);
    OLE_COLOR GetMouseOverColor() const { return mouseOverColor_; }
    void SetMouseOverColor(OLE_COLOR color);
    bool GetShowMouseOverColor() const { return showMouseOverColor_; }
    void SetShowMouseOverColor(bool show);
    Picture GetMouseOverPictureDown() const { return pictures_[kOverDown].Get(); }
    void SetMouseOverPictureDown(Picture picture) { SetPictureAt(kOverDown, std::move(picture)); }
    LONG GetPalette() const { return palette_; }
    void SetPalette(LONG palette);
    void AboutBox();

    const platform::com::DispatchTable& DispatchMap() const override;
    void* DispatchSelf() override { return this; }

    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnLButtonUp(unsigned flags, int x, int y) override;
    bool OnMouseMove(unsigned flags, int x, int y) override;
    void OnCaptureChanged() override;
    bool OnOtherButton() override { return true; }
    bool OnKeyDown(unsigned vk, unsigned flags) override;
    bool OnKeyUp(unsigned vk, unsigned flags) override;
    void OnSetFocus() override { InvalidateControl(); }
    void OnKillFocus() override;

protected:
    std::string GetControlClassName() const override { return "PelPushCtrl"; }
    void Draw(platform::gdi::CDC& dc, const platform::gdi::CRect& bounds, const platform::gdi::CRect& invalid) override;
    void DoPropExchange(platform::com::PropExchange& px) override;
    void OnCreate() override;
    void OnEnabledChanged() override { InvalidateControl(); }
    bool ClaimsKey(int key) const override;
    bool TakesFocus() const override { return true; }
    unsigned PersistedStock() const override
    {
        return platform::ui::STOCK_BACKCOLOR | platform::ui::STOCK_FORECOLOR | platform::ui::STOCK_ENABLED |
               platform::ui::STOCK_CAPTION;
    }
    platform::com::BagVersion PersistVersion() const override { return {1, 12}; }
    std::vector<CLSID> PropertyPageClsids() const override
    {
        return {PelControlsLib::CLSID_PelPushPropPage, PelControlsLib::CLSID_PelPushPicsPropPage};
    }

private:
    enum { kNormal, kDown, kOver, kOverDown };
    void SetPictureAt(int index, Picture picture);
    // Fits the control to its pictures (PicOnly) or to the minimum size.
    void CheckSize();
    void ResetRunState();
    bool Live() const { return AmbientUserMode() && GetEnabled(); }
    bool Inside(int x, int y) const;
    void StartRepeat();
    void StopRepeat();
    CPictureHolder* ChoosePicture();

    CPelPictureProperty pictures_[4];
    bool useAmbientFont_ = true;
    OLE_COLOR transparentColor_ = 0xFF00FF;
    SHORT picPosition_ = 4;
    SHORT repeatRateMs_ = 0;
    SHORT textXOffset_ = 0, textYOffset_ = 0, picXOffset_ = 0, picYOffset_ = 0;
    bool focusBorder_ = true;
    bool picOnly_ = false;
    bool multiLine_ = false;
    SHORT textPos_ = 4;
    bool drawFocus_ = true;
    bool showMouseOverPicture_ = false;
    OLE_COLOR mouseOverColor_ = 0xA4A0A0;
    bool showMouseOverColor_ = false;
    LONG palette_ = 0;
    bool loaded_ = false;

    // Run-time state.
    int pressed_ = 0;
    bool tracking_ = false;
    bool keyHeld_ = false;
    bool mouseOver_ = false;
    std::optional<platform::ui::CaptureKeeper> capture_;
};
