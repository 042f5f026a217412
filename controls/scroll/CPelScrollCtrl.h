#pragma once
// PelScroll: the library's scroll bar. A scroll element over the client area
// inside an optional border; the control forwards its properties and mouse
// input to the element and fires Scroll for each position it reports.
#include "controls/common/CPelInputControl.h"
#include "controls/elements/CPelScrollElement.h"

#include "PelControls/PelControlsIds.h"

class CPelScrollCtrl : public CPelInputControl, public CPelElementListener {
public:
    using OLE_COLOR = platform::ui::OLE_COLOR;
    static constexpr CLSID Clsid = PelControlsLib::CLSID_PelScroll;
    static const platform::com::InterfaceEntry* InterfaceMap() { return ControlInterfaceMap<CPelScrollCtrl>(); }
    static HRESULT UpdateRegistry(bool registering);

    CPelScrollCtrl();

    // Clamped into the range; a real change fires Scroll.
    LONG GetScrollPosition() const { return element_.GetPosition(); }
    void SetScrollPosition(LONG position);
    LONG GetBottomPosition() const;
    void SetBottomPosition(LONG bottom);
    LONG GetTopPosition() const;
    void SetTopPosition(LONG top);
    OLE_COLOR GetBorderColor() const { return borderColor_; }
    void SetBorderColor(OLE_COLOR color);
    SHORT GetBorderType() const { return borderType_; }
    void SetBorderType(SHORT type);
    LONG GetScrollPageChange() const;
    void SetScrollPageChange(LONG page);
    LONG GetScrollLineChange() const;
    void SetScrollLineChange(LONG line);
    SHORT GetScrollType() const { return element_.IsHorizontal() ? 0 : 1; }
    void SetScrollType(SHORT type);
    OLE_COLOR GetShaftColor() const { return shaftColor_; }
    void SetShaftColor(OLE_COLOR color);
    SHORT GetButtonWidth() const { return element_.GetButtonSize(); }
    void SetButtonWidth(SHORT width);
    bool GetTrackThumb() const { return element_.GetTrackThumb(); }
    void SetTrackThumb(bool track);
    LONG GetPalette() const { return palette_; }
    void SetPalette(LONG palette);
    void AboutBox();

    const platform::com::DispatchTable& DispatchMap() const override;
    void* DispatchSelf() override { return this; }

    // The element's rectangle inside the border.
    platform::gdi::RECT ElementRect(int width, int height) const;

    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnLButtonUp(unsigned flags, int x, int y) override;
    bool OnMouseMove(unsigned flags, int x, int y) override;
    void OnCaptureChanged() override { element_.ReleaseCapture(false, true); }
    void OnSize(int cx, int cy) override { element_.SetRect(ElementRect(cx, cy)); }
    void OnElementScrolled(CPelElement*, long position) override;

protected:
    std::string GetControlClassName() const override { return "PelScrollCtrl"; }
    void Draw(platform::gdi::CDC& dc, const platform::gdi::CRect& bounds, const platform::gdi::CRect& invalid) override;
    void DoPropExchange(platform::com::PropExchange& px) override;
    void OnCreate() override;
    void OnEnabledChanged() override { element_.SetEnabled(GetEnabled()); }
    bool TakesFocus() const override { return true; }
    platform::com::BagVersion PersistVersion() const override { return {1, 12}; }
    std::vector<CLSID> PropertyPageClsids() const override { return {PelControlsLib::CLSID_PelScrollPropPage}; }

private:
    void Layout();
    void Modified(DISPID id);

    CPelScrollElement element_;
    OLE_COLOR borderColor_ = 0;
    SHORT borderType_ = 0;
    OLE_COLOR shaftColor_ = 0xC0C0C0;
    LONG palette_ = 0;
};
