#pragma once
// PelMEdit: a one-line text box with an optional edit mask, drop button and
// spin buttons. It does not act on its buttons: it tells the container
// (ClickDrop, ClickSpin) and the container decides. With SelectOnFocus the
// text is selected when the focus comes by Tab, and for a value field (a
// number mask or spin buttons) also by a click, so typing replaces it; a
// double or triple click selects it, and Ctrl+A at any time. Every change of the text
// raises Change; blanks can be trimmed when the control loses the focus.
// The control handles its keys, characters and left button itself, so the
// stock key events never arise from them.
#include "controls/common/CPelInputControl.h"
#include "controls/common/CPelPictureProperty.h"
#include "controls/elements/CPelButtonElement.h"
#include "controls/elements/CPelEditMask.h"
#include "controls/elements/CPelMaskEditElement.h"
#include "controls/elements/CPelSpinElement.h"

#include "PelControls/PelControlsIds.h"

#include <string>

class CPelMEditCtrl : public CPelInputControl, public CPelElementListener {
public:
    using OLE_COLOR = platform::ui::OLE_COLOR;
    static constexpr CLSID Clsid = PelControlsLib::CLSID_PelMEdit;
    static const platform::com::InterfaceEntry* InterfaceMap() { return ControlInterfaceMap<CPelMEditCtrl>(); }
    static HRESULT UpdateRegistry(bool registering);

    CPelMEditCtrl();
    ~CPelMEditCtrl() override;

    OLE_COLOR GetDisabledBackColor() const { return disabledBackColor_; }
    void SetDisabledBackColor(OLE_COLOR color);
    OLE_COLOR GetBorderColor() const { return borderColor_; }
    void SetBorderColor(OLE_COLOR color);
    OLE_COLOR GetDropBackColor() const { return dropBackColor_; }
    void SetDropBackColor(OLE_COLOR color);
    OLE_COLOR GetDropForeColor() const { return dropForeColor_; }
    void SetDropForeColor(OLE_COLOR color);
    OLE_COLOR GetSpinBackColor() const { return spinBackColor_; }
    void SetSpinBackColor(OLE_COLOR color);
    OLE_COLOR GetSpinForeColor() const { return spinForeColor_; }
    void SetSpinForeColor(OLE_COLOR color);
    OLE_COLOR GetTransparentColor() const { return transparentColor_; }
    void SetTransparentColor(OLE_COLOR color);
    // Sizes outside 0..1 become 0 (small).
    SHORT GetArrowSize() const { return arrowSize_; }
    void SetArrowSize(SHORT size);
    // Kinds outside 0..3 become 3 (sunken).
    SHORT GetBorderType() const { return borderType_; }
    void SetBorderType(SHORT type);
    bool GetDropButton() const { return dropButton_; }
    void SetDropButton(bool show);
    // Widths below 2 become 2.
    SHORT GetDropWidth() const { return dropWidth_; }
    void SetDropWidth(SHORT widthPx);
    bool GetSpinButton() const { return spinButton_; }
    void SetSpinButton(bool show);
    SHORT GetSpinWidth() const { return spinWidth_; }
    void SetSpinWidth(SHORT widthPx);
    // Times below 10 ms become 10 ms.
    SHORT GetInitialDelay() const { return initialDelayMs_; }
    void SetInitialDelay(SHORT delayMs);
    SHORT GetRepeatRate() const { return repeatRateMs_; }
    void SetRepeatRate(SHORT rateMs);
    std::string GetEditMask() const { return editMask_; }
    void SetEditMask(std::string mask);
    // Alignments outside 0..2 become 0 (left).
    SHORT GetAlignment() const { return alignment_; }
    void SetAlignment(SHORT alignment);
    bool GetUseMaskChars() const { return useMaskChars_; }
    void SetUseMaskChars(bool use);
    bool GetSelectOnFocus() const { return selectOnFocus_; }
    void SetSelectOnFocus(bool select);
    bool GetUseAmbientFont() const { return useAmbientFont_; }
    void SetUseAmbientFont(bool use);
    // The typed and fixed characters; a text longer than a short can count
    // is refused (DISP_E_OVERFLOW).
    std::string GetText() const { return edit_.GetText(); }
    void SetText(std::string text);
    platform::com::ComPtr<IDispatch> GetDropPicture() const { return dropPicture_.Get(); }
    void SetDropPicture(platform::com::ComPtr<IDispatch> picture);
    bool GetRemoveLeadingSpaces() const { return removeLeading_; }
    void SetRemoveLeadingSpaces(bool remove);
    bool GetRemoveTrailingSpaces() const { return removeTrailing_; }
    void SetRemoveTrailingSpaces(bool remove);
    bool GetCollapseMultipleSpaces() const { return collapseMultiple_; }
    void SetCollapseMultipleSpaces(bool collapse);
    bool GetDisableDirectEntry() const { return disableDirectEntry_; }
    void SetDisableDirectEntry(bool disable);
    bool GetSelectOnSetText() const { return selectOnSetText_; }
    void SetSelectOnSetText(bool select);
    SHORT CaretPosition() const { return SHORT(edit_.GetCaretPos()); }
    SHORT SelStart() const;
    SHORT SelEnd() const;
    void SetSel(SHORT startChar, SHORT endChar, bool noScroll) { edit_.SetSel(startChar, endChar, noScroll); }
    void AboutBox();

    const platform::com::DispatchTable& DispatchMap() const override;
    void* DispatchSelf() override { return this; }

    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnLButtonDblClk(unsigned flags, int x, int y) override;
    bool OnLButtonUp(unsigned flags, int x, int y) override;
    bool OnMouseMove(unsigned flags, int x, int y) override;
    bool OnKeyDown(unsigned vk, unsigned flags) override;
    bool OnKeyUp(unsigned vk, unsigned flags) override;
    bool OnChar(char32_t ch, unsigned flags) override;
    bool OnImeChar(char32_t ch) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnCaptureChanged() override;
    void OnSize(int, int) override { Layout(); }

    void OnElementChanged(CPelElement*) override;
    void OnElementClicked(CPelElement*) override;
    void OnElementSpun(CPelElement*, bool up) override;

protected:
    std::string GetControlClassName() const override { return "PelMEditCtrl"; }
    void Draw(platform::gdi::CDC& dc, const platform::gdi::CRect& bounds, const platform::gdi::CRect& invalid) override;
    void DoPropExchange(platform::com::PropExchange& px) override;
    void OnCreate() override;
    void OnAmbientChanged(DISPID id) override;
    void OnEnabledChanged() override;
    bool ClaimsKey(int key) const override;
    // A box that takes no typing and has no button to step or drop its value
    // is only shown: the focus passes it by.
    bool TakesFocus() const override { return !disableDirectEntry_ || spinButton_ || dropButton_; }
    platform::com::BagVersion PersistVersion() const override { return {1, 12}; }
    std::vector<CLSID> PropertyPageClsids() const override;

private:
    // Hands the properties to the three elements.
    void ApplyProperties();
    void Layout();
    void Layout(const platform::gdi::RECT& client);
    // What the edit element shows after a load or a new mask: the mask itself at design time.
    void ShowInitialText();
    void ReadAmbientLocale();
    // Trims the blanks the trimming properties name; `focusLost` orders the
    // text change before Change (losing the focus) or after it (a property set).
    void TrimBlanks(bool focusLost);
    void SetTrimming(DISPID id, bool& member, bool value);
    // The element under the mouse for a press, or the one holding the capture.
    CPelElement* PressTarget(int x, int y);
    CPelElement* MoveTarget(int x, int y);
    IDispatch* EditFont();

    CPelPictureProperty dropPicture_;
    CPelEditMask mask_;
    CPelMaskEditElement edit_;
    CPelButtonElement drop_;
    CPelSpinElement spin_;
    platform::com::ComPtr<IDispatch> ambientFont_;
    OLE_COLOR disabledBackColor_ = 0xC0C0C0;
    OLE_COLOR borderColor_ = 0;
    OLE_COLOR dropBackColor_ = 0xA4A0A0;
    OLE_COLOR dropForeColor_ = 0;
    OLE_COLOR spinBackColor_ = 0xA4A0A0;
    OLE_COLOR spinForeColor_ = 0;
    OLE_COLOR transparentColor_ = 0xFF00FF;
    SHORT arrowSize_ = 0;
    SHORT borderType_ = 3;
    bool dropButton_ = false;
    SHORT dropWidth_ = 16;
    bool spinButton_ = false;
    SHORT spinWidth_ = 16;
    SHORT initialDelayMs_ = 200;
    SHORT repeatRateMs_ = 50;
    std::string editMask_;
    SHORT alignment_ = 0;
    bool useMaskChars_ = true;
    bool selectOnFocus_ = true;
    bool useAmbientFont_ = true;
    bool removeLeading_ = true;
    bool removeTrailing_ = true;
    bool collapseMultiple_ = true;
    bool disableDirectEntry_ = false;
    bool selectOnSetText_ = true;
    // The focus came with a click whose press has not arrived yet.
    bool focusedByClick_ = false;
    // When the last double click in the text came (tick count; 0: none since
    // the last press), so the press after it makes a triple click.
    ULONGLONG doubleClickAt_ = 0;
};
