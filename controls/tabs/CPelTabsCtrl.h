#pragma once
// PelTabs: a row of tabs along the top edge over a raised content area. It
// shows and selects tabs but has no pages: when the user selects another tab
// (click or arrow key) it raises TabChanged(old, new) and the container
// switches its pages. A container refuses a change by vetoing the edit of
// SelectedTab; setting SelectedTab raises nothing.
#include "controls/common/CPelInputControl.h"

#include "PelControls/PelControlsIds.h"

#include <string>
#include <vector>

// One tab: its caption and its rectangle (client coordinates, from the layout).
struct CPelTabInfo {
    std::string caption;
    platform::gdi::RECT rect{};
};

class CPelTabsCtrl : public CPelInputControl {
public:
    using OLE_COLOR = platform::ui::OLE_COLOR;
    static constexpr CLSID Clsid = PelControlsLib::CLSID_PelTabs;
    static const platform::com::InterfaceEntry* InterfaceMap() { return ControlInterfaceMap<CPelTabsCtrl>(); }
    static HRESULT UpdateRegistry(bool registering);

    CPelTabsCtrl();
    ~CPelTabsCtrl() override;

    bool GetUseAmbientFont() const { return useAmbientFont_; }
    void SetUseAmbientFont(bool use);
    // At least 1; new tabs are captioned "Tab n", and a selection beyond the
    // last tab moves to the last.
    SHORT GetNumTabs() const { return numTabs_; }
    void SetNumTabs(SHORT count);
    // An index outside the tabs becomes 0. No event.
    SHORT GetSelectedTab() const { return selectedTab_; }
    void SetSelectedTab(SHORT index);
    OLE_COLOR GetNonTabBackColor() const { return nonTabBackColor_; }
    void SetNonTabBackColor(OLE_COLOR color);
    SHORT GetTabHeight() const { return tabHeightPx_; }
    void SetTabHeight(SHORT heightPx);
    bool GetBoldSelectedTab() const { return boldSelectedTab_; }
    void SetBoldSelectedTab(bool bold);
    bool GetShowFocus() const { return showFocus_; }
    void SetShowFocus(bool show);
    bool GetTransparentNonTabArea() const { return transparentNonTabArea_; }
    void SetTransparentNonTabArea(bool transparent);
    // An index outside the tabs changes nothing.
    void SetTabText(SHORT tabIndex, std::string text);
    void AboutBox();

    const platform::com::DispatchTable& DispatchMap() const override;
    void* DispatchSelf() override { return this; }

    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnKeyDown(unsigned vk, unsigned flags) override;
    void OnSetFocus() override { InvalidateControl(); }
    void OnKillFocus() override { InvalidateControl(); }
    void OnSize(int, int) override;

protected:
    std::string GetControlClassName() const override { return "PelTabsCtrl"; }
    void Draw(platform::gdi::CDC& dc, const platform::gdi::CRect& bounds, const platform::gdi::CRect& invalid) override;
    void DoPropExchange(platform::com::PropExchange& px) override;
    void OnCreate() override;
    void OnAmbientChanged(DISPID id) override;
    bool ClaimsKey(int key) const override;
    bool TakesFocus() const override { return true; }
    platform::com::BagVersion PersistVersion() const override { return {1, 12}; }
    std::vector<CLSID> PropertyPageClsids() const override;

private:
    // Lays the tabs out in `bounds` measuring on `dc`; without them on the
    // window's client area (nothing at design time or without a window).
    void LayoutTabs(platform::gdi::CDC* dc = nullptr, const platform::gdi::RECT* bounds = nullptr);
    // Selects `next` unless it is `previous` or the container refuses; then tells.
    void SelectTab(int previous, int next);
    // Tabs "Tab 0" .. "Tab n-1" for the count.
    void ResetTabs();
    void AddTabsUpTo(int count);
    void Redraw();

    std::vector<CPelTabInfo> tabs_;
    bool useAmbientFont_ = true;
    SHORT numTabs_ = 1;
    SHORT selectedTab_ = 0;
    OLE_COLOR nonTabBackColor_ = 0xA4A0A0;
    SHORT tabHeightPx_ = 22;
    bool boldSelectedTab_ = true;
    bool showFocus_ = true;
    bool transparentNonTabArea_ = true;
};
