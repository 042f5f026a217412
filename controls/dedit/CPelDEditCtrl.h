#pragma once
// PelDEdit: a one-line editor for a date (short date picture, with a drop
// button that opens a month calendar) or a time of day (time picture, with
// spin buttons). The value is kept twice: as the numbers Day, Month, Year,
// Hour, Minute, Second and as one automation date, Value. The field list
// formats the fields, reads typed text back and steps the field under the
// caret. Text the control sets itself is never read back; only user edits are.
#include "controls/common/CPelInputControl.h"
#include "controls/dedit/CPelDEditFieldList.h"
#include "controls/dedit/CPelDEditFieldOwner.h"
#include "controls/elements/CPelButtonElement.h"
#include "controls/elements/CPelEditMask.h"
#include "controls/elements/CPelMaskEditElement.h"
#include "controls/elements/CPelSpinElement.h"

#include "PelControls/PelControlsIds.h"

#include <QPointer>

#include <memory>
#include <string>

class CPelDEditCalendarDlg;

class CPelDEditCtrl : public CPelInputControl, public CPelElementListener, public CPelDEditFieldOwner {
public:
    using OLE_COLOR = platform::ui::OLE_COLOR;
    static constexpr CLSID Clsid = PelControlsLib::CLSID_PelDEdit;
    static const platform::com::InterfaceEntry* InterfaceMap() { return ControlInterfaceMap<CPelDEditCtrl>(); }
    static HRESULT UpdateRegistry(bool registering);

    CPelDEditCtrl();
    ~CPelDEditCtrl() override;

    // Any non-zero format is the time form.
    SHORT GetFormatType() const { return formatType_; }
    void SetFormatType(SHORT format);
    SHORT GetMonth() const { return month_; }
    void SetMonth(SHORT month) { SetField(month_, month); }
    SHORT GetDay() const { return day_; }
    void SetDay(SHORT day) { SetField(day_, day); }
    SHORT GetYear() const { return year_; }
    void SetYear(SHORT year) { SetField(year_, year); }
    SHORT GetHour() const { return hour_; }
    void SetHour(SHORT hour) { SetField(hour_, hour); }
    SHORT GetMinute() const { return minute_; }
    void SetMinute(SHORT minute) { SetField(minute_, minute); }
    SHORT GetSecond() const { return second_; }
    void SetSecond(SHORT second) { SetField(second_, second); }
    // Rebuilds Value from the fields; -1 when they form a date (or, in the
    // time form, a time of day), else 0.
    LONG IsValid();
    bool GetUseAmbientFont() const { return useAmbientFont_; }
    void SetUseAmbientFont(bool use);
    OLE_COLOR GetDisabledBackColor() const { return disabledBackColor_; }
    void SetDisabledBackColor(OLE_COLOR color) { SetColor(disabledBackColor_, color); }
    OLE_COLOR GetBorderColor() const { return borderColor_; }
    void SetBorderColor(OLE_COLOR color) { SetColor(borderColor_, color); }
    OLE_COLOR GetDropBackColor() const { return dropBackColor_; }
    void SetDropBackColor(OLE_COLOR color) { SetColor(dropBackColor_, color); }
    OLE_COLOR GetDropForeColor() const { return dropForeColor_; }
    void SetDropForeColor(OLE_COLOR color) { SetColor(dropForeColor_, color); }
    OLE_COLOR GetSpinBackColor() const { return spinBackColor_; }
    void SetSpinBackColor(OLE_COLOR color) { SetColor(spinBackColor_, color); }
    OLE_COLOR GetSpinForeColor() const { return spinForeColor_; }
    void SetSpinForeColor(OLE_COLOR color) { SetColor(spinForeColor_, color); }
    OLE_COLOR GetTransparentColor() const { return transparentColor_; }
    void SetTransparentColor(OLE_COLOR color) { SetColor(transparentColor_, color); }
    bool GetForceFourDigitYears() const override { return forceFourDigitYears_; }
    void SetForceFourDigitYears(bool force);
    DATE GetValue() const { return value_; }
    // Refuses (DISP_E_OVERFLOW) what is no automation date: not a number,
    // infinite, or outside the years 100 to 9999; the value stays.
    void SetValue(DATE value);
    // Value on the automation path: any VARIANT that converts to a date.
    platform::com::Variant GetValueVariant() const { return platform::com::Variant::FromDate(value_); }
    void SetValueVariant(platform::com::Variant value);
    void Refresh() { InvalidateControl(); }
    void AboutBox();

    const platform::com::DispatchTable& DispatchMap() const override;
    void* DispatchSelf() override { return this; }

    // CPelDEditFieldOwner; the edit element's text is also the stock Text
    // (read only), whose changes the control notifies.
    short GetMember(DEditMember member) const override;
    void StoreMember(DEditMember member, short value) override;
    void ChangeMember(DEditMember member, short value) override;
    std::string GetEditText() const override { return edit_.GetText(); }
    void SetEditSel(int start, int end, bool noScroll) override { edit_.SetSel(start, end, noScroll); }
    platform::locale::LCID GetAmbientLocale() const override;

    // The elements, for drawing checks and tests.
    const CPelMaskEditElement& Edit() const { return edit_; }
    const CPelButtonElement& DropButton() const { return drop_; }
    const CPelSpinElement& SpinButtons() const { return spin_; }
    const std::string& GetMaskText() const { return maskText_; }

    // Input from the window.
    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnLButtonDblClk(unsigned flags, int x, int y) override;
    bool OnLButtonUp(unsigned flags, int x, int y) override;
    bool OnMouseMove(unsigned flags, int x, int y) override;
    bool OnOtherButton() override { return true; }
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnCaptureChanged() override;
    void OnSize(int, int) override { Layout(); }
    // A key press with the text it types; true when handled.
    bool OnKeyPress(unsigned vk, const std::u32string& typed, unsigned flags);
    bool OnKeyRelease(unsigned vk, unsigned flags);

    // CPelElementListener
    void OnElementChanged(CPelElement*) override;
    void OnElementClicked(CPelElement*) override;
    void OnElementSpun(CPelElement*, bool up) override;

protected:
    std::string GetControlClassName() const override { return "PelDEditCtrl"; }
    void Draw(platform::gdi::CDC& dc, const platform::gdi::CRect& bounds, const platform::gdi::CRect& invalid) override;
    void DoPropExchange(platform::com::PropExchange& px) override;
    void OnCreate() override;
    void OnAmbientChanged(DISPID id) override;
    void OnEnabledChanged() override { ApplyProperties(); }
    bool ClaimsKey(int key) const override;
    bool TakesFocus() const override { return true; }
    platform::com::BagVersion PersistVersion() const override { return {1, 12}; }
    std::vector<CLSID> PropertyPageClsids() const override;

private:
    class KeyFilter;

    bool DateForm() const { return formatType_ == 0; }
    // Sets a field member from outside and runs its change handling.
    void SetField(SHORT& member, SHORT value);
    void SetColor(OLE_COLOR& member, OLE_COLOR value);
    SHORT& MemberRef(DEditMember member);
    // Value from the fields (0 seconds); false when they form no valid date
    // and time, or a date outside 1800..9999.
    bool UpdateValueFromFields();
    void UpdateFieldsFromValue();
    // The field list for the format, its mask and the text.
    void FormatChanged();
    void MakeFieldList();
    // Shows text the user typed (read back into the fields) with a new selection.
    void ShowTyped(const std::string& text, int selStart, int selEnd);
    // Shows text the control itself sets: formatted, blank-trimmed, never read back.
    void SetEditText(const std::string& text);
    // The text for the mode without notices: the fields' text in user mode,
    // the mask itself in design mode.
    void ShowOwnText();
    void ApplyProperties();
    void Layout();
    void OpenCalendar();
    // The element a mouse message at (x, y) goes to; null for none.
    CPelElement* MouseTarget(int x, int y);
    platform::com::ComPtr<IDispatch> EditFont() const;

    CPelEditMask mask_;
    CPelMaskEditElement edit_;
    CPelButtonElement drop_;
    CPelSpinElement spin_;
    // A child of the control's window, which takes it along when it goes.
    QPointer<CPelDEditCalendarDlg> calendar_;
    std::unique_ptr<CPelDEditFieldList> fields_;
    std::unique_ptr<KeyFilter> keyFilter_;
    SHORT formatType_ = 0;
    SHORT day_ = 0, hour_ = 0, minute_ = 0, month_ = 0, second_ = 0, year_ = 0;
    DATE value_ = 0;
    bool useAmbientFont_ = true;
    OLE_COLOR disabledBackColor_ = 0xC0C0C0;
    OLE_COLOR borderColor_ = 0;
    OLE_COLOR dropBackColor_ = 0xA4A0A0;
    OLE_COLOR dropForeColor_ = 0;
    OLE_COLOR spinBackColor_ = 0xA4A0A0;
    OLE_COLOR spinForeColor_ = 0;
    OLE_COLOR transparentColor_ = 0xFF00FF;
    bool forceFourDigitYears_ = true;
    std::string maskText_;
    // Set while the control writes the edit element's text itself.
    bool settingText_ = false;

    // Fixed settings of the elements.
    static constexpr SHORT kArrowSize = 0;
    static constexpr SHORT kBorderType = 3;
    static constexpr SHORT kDropWidth = 16;
    static constexpr SHORT kSpinWidth = 16;
    static constexpr SHORT kInitialDelayMs = 200;
    static constexpr SHORT kRepeatRateMs = 50;
};
