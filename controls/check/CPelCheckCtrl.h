#pragma once
// PelCheck: the library's check box. A click, or Space or Enter, toggles
// Checked and fires ChangeValue with the new state.
#include "controls/check/CPelCheckBase.h"

#include "PelControls/PelControlsIds.h"

class CPelCheckCtrl : public CPelCheckBase {
public:
    static constexpr CLSID Clsid = PelControlsLib::CLSID_PelCheck;
    static const platform::com::InterfaceEntry* InterfaceMap() { return ControlInterfaceMap<CPelCheckCtrl>(); }
    static HRESULT UpdateRegistry(bool registering);

    CPelCheckCtrl();

    // Setting it fires nothing.
    void SetChecked(bool checked);
    bool GetBoldAmbient() const { return boldAmbient_; }
    void SetBoldAmbient(bool bold);

    const platform::com::DispatchTable& DispatchMap() const override;
    void* DispatchSelf() override { return this; }

protected:
    std::string GetControlClassName() const override { return "PelCheckCtrl"; }
    void OnRelease() override;
    CFontHolder* CaptionFont(CFontHolder& copy) override;
    platform::gdi::RECT FocusRect(platform::gdi::CDC& dc, const platform::gdi::CRect& inner,
                                  const platform::gdi::CRect& caption, const platform::gdi::CRect& bounds,
                                  CFontHolder* font) override;
    void DoPropExchange(platform::com::PropExchange& px) override;
    void OnCreate() override;
    std::vector<CLSID> PropertyPageClsids() const override { return {PelControlsLib::CLSID_PelCheckPropPage}; }

private:
    bool boldAmbient_ = false;
};
