/*
 * Declares the control that stands between the container and the list: it publishes the
 * properties, takes the input and owns both the drop button and the list window. Appearance
 * settings live in fields here, while the entries and the selection live only in list_, to which
 * the item methods forward. A new field that affects the button or the list must also be passed on
 * in ConfigureParts and exchanged in DoPropExchange.
 */
#pragma once
// PelCombo: the library's drop-down list box. The selected entry's text
// beside a drop button; the list window drops below the control. Entries
// carry a 32-bit value and may be kept sorted. SelChange fires whenever the
// user changes the selection; the text is never editable.
#include "controls/combo/CWndList.h"
#include "controls/common/CPelInputControl.h"
#include "controls/common/CPelPictureProperty.h"
#include "controls/elements/CPelButtonElement.h"

#include "PelControls/PelControlsIds.h"

#include <memory>

// Listens to its own button element, which is how a click on the button comes back through
// OnElementClicked.
class CPelComboCtrl : public CPelInputControl, public CPelElementListener {
public:
    using OLE_COLOR = platform::ui::OLE_COLOR;
    static constexpr CLSID Clsid = PelControlsLib::CLSID_PelCombo;
    static const platform::com::InterfaceEntry* InterfaceMap() { return ControlInterfaceMap<CPelComboCtrl>(); }
    static HRESULT UpdateRegistry(bool registering);

    CPelComboCtrl();
    ~CPelComboCtrl() override;

    OLE_COLOR GetTransparentColor() const { return transparentColor_; }
    void SetTransparentColor(OLE_COLOR color);
    SHORT GetButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(SHORT width);
    // Kinds outside 0..3 become 3 (sunken).
    SHORT GetBorderType() const { return borderType_; }
    void SetBorderType(SHORT type);
    OLE_COLOR GetBorderColor() const { return borderColor_; }
    void SetBorderColor(OLE_COLOR color);
    OLE_COLOR GetButtonBackColor() const { return buttonBackColor_; }
    void SetButtonBackColor(OLE_COLOR color);
    OLE_COLOR GetButtonForeColor() const { return buttonForeColor_; }
    void SetButtonForeColor(OLE_COLOR color);
    SHORT GetArrowSize() const { return arrowSize_; }
    void SetArrowSize(SHORT size);
    SHORT GetStyle() const { return style_; }
    void SetStyle(SHORT style);
    platform::com::ComPtr<IDispatch> GetButtonPicture() const { return buttonPicture_.Get(); }
    void SetButtonPicture(platform::com::ComPtr<IDispatch> picture);
    bool GetUseAmbientFont() const { return useAmbientFont_; }
    void SetUseAmbientFont(bool use);
    SHORT GetMaxListHeight() const { return maxListHeight_; }
    void SetMaxListHeight(SHORT heightPx);
    bool GetIntegralHeight() const { return integralHeight_; }
    void SetIntegralHeight(bool integral);
    bool GetSorted() const { return sorted_; }
    void SetSorted(bool sorted);
    INT GetCount() { return list_->GetCount(); }
    void Clear() { list_->Clear(); }
    // Returns the place the entry got, which in a sorted list need not be the end. Later additions
    // and removals can shift it, so use the item data, not the index, to recognise an entry.
    INT AddItem(std::string text, LONG data) { return list_->AddItem(text, data); }
    void RemoveItem(LONG index) { list_->RemoveItem(int(index)); }
    // Gives -1 for an index out of range, which looks the same as a stored value of -1.
    LONG GetItemData(LONG index) { return list_->GetItemData(int(index)); }
    void SetItemData(LONG index, LONG data) { list_->SetItemData(int(index), data); }
    // Gives -1 while nothing is selected.
    INT GetSelectedIndex() { return list_->GetSelectedIndex(); }
    void SelectItem(LONG index);
    std::string GetSelectedText() { return list_->GetSelectedText(); }
    void AboutBox();

    const platform::com::DispatchTable& DispatchMap() const override;
    // The pointer has to be that of CPelComboCtrl itself: the dispatch table calls members of this
    // class, and with two bases a base pointer could have another address.
    void* DispatchSelf() override { return this; }

    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnLButtonUp(unsigned flags, int x, int y) override;
    bool OnMouseMove(unsigned flags, int x, int y) override;
    bool OnOtherButton() override { return true; }
    bool OnKeyDown(unsigned vk, unsigned flags) override;
    void OnSetFocus() override { InvalidateControl(); }
    void OnKillFocus() override;
    void OnCaptureChanged() override { button_.ReleaseCapture(false, true); }
    void OnSize(int, int) override { Layout(); }
    bool OnWindowMessage(unsigned message, platform::ui::WPARAM wParam, platform::ui::LPARAM,
                         platform::ui::LRESULT& result) override;
    void OnElementClicked(CPelElement*) override;

    CWndList& List() { return *list_; }

protected:
    std::string GetControlClassName() const override { return "PelComboCtrl"; }
    void Draw(platform::gdi::CDC& dc, const platform::gdi::CRect& bounds, const platform::gdi::CRect& invalid) override;
    void DoPropExchange(platform::com::PropExchange& px) override;
    void OnCreate() override;
    // Only the button is told at once; the list follows when Drop next runs ConfigureParts.
    void OnEnabledChanged() override { button_.SetEnabled(GetEnabled()); }
    bool ClaimsKey(int key) const override;
    bool TakesFocus() const override { return true; }
    platform::com::BagVersion PersistVersion() const override { return {1, 12}; }
    std::vector<CLSID> PropertyPageClsids() const override { return {PelControlsLib::CLSID_PelComboPropPage}; }

private:
    void Layout();
    void ConfigureParts();
    void Drop();
    // Asks the window itself, so there is no second flag to keep in step.
    bool Dropped() const { return list_->isVisible(); }

    // Declared before the button and so destroyed after it, because the button has been handed a
    // pointer to this picture.
    CPelPictureProperty buttonPicture_;
    CPelButtonElement button_;
    std::unique_ptr<CWndList> list_;
    // True once the list window has been created, which happens only at run time. The object
    // behind list_ exists either way.
    bool listCreated_ = false;
    OLE_COLOR transparentColor_ = 0xFF00FF;
    SHORT buttonWidth_ = 16;
    SHORT borderType_ = 3;
    OLE_COLOR borderColor_ = 0;
    OLE_COLOR buttonBackColor_ = 0xA4A0A0;
    OLE_COLOR buttonForeColor_ = 0;
    SHORT arrowSize_ = 0;
    SHORT style_ = 1;
    bool useAmbientFont_ = true;
    // Pixels for the rows alone; the list adds 2 for its border, so 100 lets the window grow to
    // 102.
    SHORT maxListHeight_ = 100;
    bool integralHeight_ = true;
    bool sorted_ = false;
};
