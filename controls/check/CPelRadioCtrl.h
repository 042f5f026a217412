#pragma once
// PelRadio: the library's radio button. A click, or Space or Enter, only
// ever checks it; checking it unchecks every other radio button of its
// group (GroupId) in the same parent window.
#include "controls/check/CPelCheckBase.h"

#include "PelControls/PelControlsIds.h"

class CPelRadioCtrl : public CPelCheckBase {
public:
    static constexpr CLSID Clsid = PelControlsLib::CLSID_PelRadio;
    static const platform::com::InterfaceEntry* InterfaceMap() { return ControlInterfaceMap<CPelRadioCtrl>(); }
    static HRESULT UpdateRegistry(bool registering);

    CPelRadioCtrl();

    // A change fires ChangeValue; checking clears the group first (at run time).
    void SetChecked(bool checked);
    // Unchecks the button without an event.
    SHORT GetGroupId() const { return groupId_; }
    void SetGroupId(SHORT group);

    const platform::com::DispatchTable& DispatchMap() const override;
    void* DispatchSelf() override { return this; }

protected:
    std::string GetControlClassName() const override { return "PelRadioCtrl"; }
    void OnRelease() override;
    platform::gdi::RECT FocusRect(platform::gdi::CDC& dc, const platform::gdi::CRect& inner,
                                  const platform::gdi::CRect& caption, const platform::gdi::CRect& bounds,
                                  CFontHolder* font) override;
    bool ClipToBounds() const override { return true; }
    void DoPropExchange(platform::com::PropExchange& px) override;
    void OnCreate() override;
    std::vector<CLSID> PropertyPageClsids() const override { return {PelControlsLib::CLSID_PelRadioPropPage}; }

private:
    void ClearGroup();

    SHORT groupId_ = 0;
};
