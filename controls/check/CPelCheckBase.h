#pragma once
// What the check box and the radio button share: four pictures per style
// (checked or unchecked, up or pressed) from three built-in styles or the
// user's own, the caption beside them, and pressing by mouse, Space or Enter.
// Like the rest of the library it takes no access keys.
#include "controls/common/CPelInputControl.h"
#include "controls/common/CPelPictureProperty.h"
#include "controls/common/ControlDefaults.h"
#include "platform/ui/MouseCapture.h"

#include <array>
#include <optional>

class CPelCheckBase : public CPelInputControl {
public:
    using OLE_COLOR = platform::ui::OLE_COLOR;
    // Picture states: the slot of a style is style x 4 + state.
    enum State { CheckedUp = 0, CheckedPressed = 1, UncheckedUp = 2, UncheckedPressed = 3 };

    OLE_COLOR GetTransparentColor() const { return transparentColor_; }
    void SetTransparentColor(OLE_COLOR color);
    // Styles outside 0..3 become 1.
    SHORT GetPictureStyle() const { return pictureStyle_; }
    void SetPictureStyle(SHORT style);
    // Anything but 0 and 1 becomes 0.
    SHORT GetAlignment() const { return alignment_; }
    void SetAlignment(SHORT alignment);
    bool GetShowFocus() const { return showFocus_; }
    void SetShowFocus(bool show);
    bool GetChecked() const { return checked_; }
    bool GetUseAmbientFont() const { return useAmbientFont_; }
    void SetUseAmbientFont(bool use);
    // The user's pictures (style 0), whatever style is active.
    platform::com::ComPtr<IDispatch> GetPictureCheckUp() const { return user_[CheckedUp].Get(); }
    void SetPictureCheckUp(platform::com::ComPtr<IDispatch> picture) { SetUserPicture(CheckedUp, picture); }
    platform::com::ComPtr<IDispatch> GetPictureCheckDown() const { return user_[CheckedPressed].Get(); }
    void SetPictureCheckDown(platform::com::ComPtr<IDispatch> picture) { SetUserPicture(CheckedPressed, picture); }
    platform::com::ComPtr<IDispatch> GetPictureUncheckUp() const { return user_[UncheckedUp].Get(); }
    void SetPictureUncheckUp(platform::com::ComPtr<IDispatch> picture) { SetUserPicture(UncheckedUp, picture); }
    platform::com::ComPtr<IDispatch> GetPictureUncheckDown() const { return user_[UncheckedPressed].Get(); }
    void SetPictureUncheckDown(platform::com::ComPtr<IDispatch> picture)
    {
        SetUserPicture(UncheckedPressed, picture);
    }
    void AboutBox();

    // The rectangle (0, 0, widest, highest) of the current style's pictures.
    platform::gdi::SIZE PictureBox() const { return box_; }
    bool IsPressed() const { return pressed_; }

    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnLButtonUp(unsigned flags, int x, int y) override;
    bool OnMouseMove(unsigned flags, int x, int y) override;
    bool OnKeyDown(unsigned vk, unsigned flags) override;
    bool OnKeyUp(unsigned vk, unsigned flags) override;
    void OnSetFocus() override { InvalidateControl(); }
    void OnKillFocus() override { InvalidateControl(); }

protected:
    // `bitmapIds` holds the resource ids of styles 1 to 3, four each in state order.
    CPelCheckBase(REFIID events, const std::array<int, 12>& bitmapIds);

    // A press ended over the control (or Space or Enter was released).
    virtual void OnRelease() = 0;
    // The caption's font; the check box may make it bold.
    virtual CFontHolder* CaptionFont(CFontHolder& copy) { return &GetFont(useAmbientFont_); }
    // The focus rectangle around the caption (and picture) drawn.
    virtual platform::gdi::RECT FocusRect(platform::gdi::CDC& dc, const platform::gdi::CRect& inner,
                                          const platform::gdi::CRect& caption, const platform::gdi::CRect& bounds,
                                          CFontHolder* font) = 0;
    virtual bool ClipToBounds() const { return false; }

    // The members both offer (DISPIDs 1 to 10 but Checked, the pictures by
    // their own DISPIDs), the stock ones and AboutBox.
    template <class F>
    static void CommonMembers(platform::com::DispatchTableBuilder<F>& b, DISPID uncheckUp, DISPID uncheckDown)
    {
        b.Property(1, "TransparentColor", AsMemberOf<F>(&F::GetTransparentColor), AsMemberOf<F>(&F::SetTransparentColor))
            .Property(2, "PictureStyle", AsMemberOf<F>(&F::GetPictureStyle), AsMemberOf<F>(&F::SetPictureStyle))
            .Property(3, "Alignment", AsMemberOf<F>(&F::GetAlignment), AsMemberOf<F>(&F::SetAlignment))
            .Property(4, "ShowFocus", AsMemberOf<F>(&F::GetShowFocus), AsMemberOf<F>(&F::SetShowFocus))
            .Property(6, "UseAmbientFont", AsMemberOf<F>(&F::GetUseAmbientFont), AsMemberOf<F>(&F::SetUseAmbientFont))
            .Property(7, "PictureCheckUp", AsMemberOf<F>(&F::GetPictureCheckUp), AsMemberOf<F>(&F::SetPictureCheckUp))
            .Property(8, "PictureCheckDown", AsMemberOf<F>(&F::GetPictureCheckDown),
                      AsMemberOf<F>(&F::SetPictureCheckDown))
            .Property(uncheckUp, "PictureUncheckUp", AsMemberOf<F>(&F::GetPictureUncheckUp),
                      AsMemberOf<F>(&F::SetPictureUncheckUp))
            .Property(uncheckDown, "PictureUncheckDown", AsMemberOf<F>(&F::GetPictureUncheckDown),
                      AsMemberOf<F>(&F::SetPictureUncheckDown))
            .Method(-552, "AboutBox", AsMemberOf<F>(&F::AboutBox));
        StockMembers(b, platform::ui::STOCK_BACKCOLOR | platform::ui::STOCK_FORECOLOR | platform::ui::STOCK_ENABLED |
                            platform::ui::STOCK_HWND | platform::ui::STOCK_CAPTION);
        FontMember(b);
    }

    void SetCheckedValue(bool checked) { checked_ = checked; }
    // The properties both save, in their order, up to "UseAmbientFont".
    void ExchangeCommon(platform::com::PropExchange& px);
    void Draw(platform::gdi::CDC& dc, const platform::gdi::CRect& bounds, const platform::gdi::CRect& invalid) override;
    void OnCreate() override;
    bool ClaimsKey(int key) const override;
    bool TakesFocus() const override { return true; }
    platform::com::BagVersion PersistVersion() const override { return {1, 12}; }
    unsigned PersistedStock() const override
    {
        return platform::ui::STOCK_BACKCOLOR | platform::ui::STOCK_FORECOLOR | platform::ui::STOCK_ENABLED |
               platform::ui::STOCK_CAPTION;
    }
    void SetDefaultCaption(const char* fallback);
    bool WasLoaded() const { return loaded_; }


private:
    void SetUserPicture(int state, platform::com::ComPtr<IDispatch> picture);
    // Loads the style's built-in bitmaps and measures the picture box.
    void LoadStyle();
    CPictureHolder& Slot(int state);
    void Press(bool pressed);

    std::array<int, 12> bitmapIds_;
    std::array<CPelPictureProperty, 4> user_;
    std::array<CPictureHolder, 12> builtIn_;
    OLE_COLOR transparentColor_ = 0xFF00FF;
    SHORT pictureStyle_ = 1;
    SHORT alignment_ = 0;
    bool showFocus_ = true;
    bool checked_ = false;
    bool useAmbientFont_ = true;
    bool pressed_ = false;
    platform::gdi::SIZE box_{};
    std::optional<platform::ui::CaptureKeeper> capture_;
    bool loaded_ = false;
};
