#include "controls/dedit/CPelDEditCtrl.h"

#include "controls/dedit/CPelDEditCalendarDlg.h"
#include "controls/elements/Utf8Chars.h"
#include "controls/module/PelControlsModule.h"
#include "platform/com/ComError.h"
#include "platform/sys/Clock.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/PropertyFrame.h"

#include <QKeyEvent>
#include <QObject>
#include <QWidget>

#include <cmath>

using namespace platform;
using namespace PelControlsLib;

namespace {

// Whether `date` is an automation date the calendar can show (years 100 to 9999).
bool IsAutomationDate(DATE date)
{
    SYSTEMTIME time{};
    return std::isfinite(date) && VariantTimeToSystemTime(date, &time);
}

// Drops leading and trailing blanks and reduces runs of blanks to one; only
// the blank itself (0x20) counts.
std::string TrimBlanks(const std::string& text)
{
    std::string result;
    for (char c : text) {
        if (c == ' ' && (result.empty() || result.back() == ' ')) continue;
        result.push_back(c);
    }
    while (!result.empty() && result.back() == ' ') result.pop_back();
    return result;
}

// Marks text the control writes itself for as long as it lives.
class SettingText {
public:
    explicit SettingText(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~SettingText() { flag_ = was_; }
    SettingText(const SettingText&) = delete;
    SettingText& operator=(const SettingText&) = delete;

private:
    bool& flag_;
    bool was_;
};

} // namespace

// Hands key presses with their typed text to the control before the input
// control's own handling sees them.
class CPelDEditCtrl::KeyFilter : public QObject {
public:
    explicit KeyFilter(CPelDEditCtrl& control) : control_(control) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != control_.Widget()) return false;
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const unsigned flags = KeyFlagsOf(k);
        const unsigned vk = VirtualKeyOf(k->key());
        if (e->type() == QEvent::KeyRelease) return control_.OnKeyRelease(vk, flags);
        return control_.OnKeyPress(vk, TypedCharsOf(k), flags);
    }

private:
    CPelDEditCtrl& control_;
};

CPelDEditCtrl::CPelDEditCtrl()
    : CPelInputControl(DIID__DPelDEditEvents), edit_(this, nullptr), drop_(this, nullptr), spin_(this, nullptr)
{
    SetInitialBackColor(0xFFFFFF);
    SetForeColor(0);
    mask_.SetLocale(locale::UserDefaultLocale());
    MakeFieldList();
    ApplyProperties();
    ShowOwnText();
    SetModifiedFlag(false);
}

CPelDEditCtrl::~CPelDEditCtrl() { delete calendar_.data(); }

HRESULT CPelDEditCtrl::UpdateRegistry(bool registering) { return PelUpdateRegistry(kPelDEditScript, registering); }

const com::DispatchTable& CPelDEditCtrl::DispatchMap() const
{
    static const com::DispatchTable table = [] {
        using F = CPelDEditCtrl;
        namespace D = PelDEditDisp;
        com::DispatchTableBuilder<F> b("PelDEdit");
        b.Property(D::FormatType, "FormatType", &F::GetFormatType, &F::SetFormatType)
            .Alias(D::FormatType, "Format", D::FormatType)
            .Property(D::Month, "Month", &F::GetMonth, &F::SetMonth)
            .Property(D::Day, "Day", &F::GetDay, &F::SetDay)
            .Property(D::Year, "Year", &F::GetYear, &F::SetYear)
            .Property(D::Hour, "Hour", &F::GetHour, &F::SetHour)
            .Property(D::Minute, "Minute", &F::GetMinute, &F::SetMinute)
            .Property(D::Second, "Second", &F::GetSecond, &F::SetSecond)
            .Method(D::IsValid, "IsValid", &F::IsValid)
            .Property(D::UseAmbientFont, "UseAmbientFont", &F::GetUseAmbientFont, &F::SetUseAmbientFont)
            .Property(D::DisabledBackColor, "DisabledBackColor", &F::GetDisabledBackColor,
                      &F::SetDisabledBackColor)
            .Property(D::BorderColor, "BorderColor", &F::GetBorderColor, &F::SetBorderColor)
            .Property(D::DropBackColor, "DropBackColor", &F::GetDropBackColor, &F::SetDropBackColor)
            .Property(D::DropForeColor, "DropForeColor", &F::GetDropForeColor, &F::SetDropForeColor)
            .Property(D::SpinBackColor, "SpinBackColor", &F::GetSpinBackColor, &F::SetSpinBackColor)
            .Property(D::SpinForeColor, "SpinForeColor", &F::GetSpinForeColor, &F::SetSpinForeColor)
            .Property(D::TransparentColor, "TransparentColor", &F::GetTransparentColor, &F::SetTransparentColor)
            .Property(D::ForceFourDigitYears, "ForceFourDigitYears", &F::GetForceFourDigitYears,
                      &F::SetForceFourDigitYears)
            .Property(D::Value, "value", &F::GetValueVariant, &F::SetValueVariant, VT_DATE)
            .Alias(D::_Value, "_value", D::Value)
            .ReadOnly(D::Text, "Text", &F::GetEditText)
            .Method(D::Refresh, "Refresh", &F::Refresh)
            .Method(PelStockDisp::AboutBox, "AboutBox", &F::AboutBox);
        FontMember(b);
        StockMembers(b, ui::STOCK_ENABLED | ui::STOCK_HWND);
        return b.Build();
    }();
    return table;
}

std::vector<CLSID> CPelDEditCtrl::PropertyPageClsids() const
{
    return {CLSID_PelDEditPropPage, ui::CLSID_StockFontPage, ui::CLSID_StockColorPage};
}

void CPelDEditCtrl::AboutBox() { ShowPelAboutBox(Widget()); }

// ---- the value and its fields

SHORT& CPelDEditCtrl::MemberRef(DEditMember member)
{
    switch (member) {
    case DEditMember::Day: return day_;
    case DEditMember::Month: return month_;
    case DEditMember::Year: return year_;
    case DEditMember::Hour: return hour_;
    case DEditMember::Minute: break;
    }
    return minute_;
}

short CPelDEditCtrl::GetMember(DEditMember member) const { return const_cast<CPelDEditCtrl*>(this)->MemberRef(member); }

void CPelDEditCtrl::StoreMember(DEditMember member, short value) { MemberRef(member) = value; }

void CPelDEditCtrl::ChangeMember(DEditMember member, short value) { SetField(MemberRef(member), value); }

void CPelDEditCtrl::SetField(SHORT& member, SHORT value)
{
    member = value;
    UpdateValueFromFields();
    SetEditText(fields_->GetText());
    SetModifiedFlag();
}

bool CPelDEditCtrl::UpdateValueFromFields()
{
    const bool pureTime = year_ == 0 && month_ == 0 && day_ == 0;
    SYSTEMTIME time{};
    time.wYear = WORD(pureTime ? 1899 : year_);
    time.wMonth = WORD(pureTime ? 12 : month_);
    time.wDay = WORD(pureTime ? 30 : day_);
    time.wHour = WORD(hour_);
    time.wMinute = WORD(minute_);
    // Negative members would wrap to large words, which the conversion refuses.
    const bool inRange = year_ >= 0 && month_ >= 0 && day_ >= 0 && hour_ >= 0 && minute_ >= 0;
    DATE date = 0;
    const bool formed = inRange && SystemTimeToVariantTime(&time, &date);
    // Fields that form no date and time give 0.
    value_ = formed ? date : 0;
    BoundPropertyChanged(PelDEditDisp::Value);
    if (!formed) return false;
    return pureTime || (year_ >= 1800 && year_ <= 9999);
}

void CPelDEditCtrl::UpdateFieldsFromValue()
{
    SYSTEMTIME time{};
    if (!VariantTimeToSystemTime(value_, &time)) time = SYSTEMTIME{1899, 12, 0, 30, 0, 0, 0, 0};
    hour_ = SHORT(time.wHour);
    minute_ = SHORT(time.wMinute);
    second_ = SHORT(time.wSecond);
    const bool zeroDate = time.wYear == 1899 && time.wMonth == 12 && time.wDay == 30;
    year_ = zeroDate ? 0 : SHORT(time.wYear);
    month_ = zeroDate ? 0 : SHORT(time.wMonth);
    day_ = zeroDate ? 0 : SHORT(time.wDay);
}

LONG CPelDEditCtrl::IsValid()
{
    if (!UpdateValueFromFields()) return 0;
    return !DateForm() || value_ != 0 ? -1 : 0;
}

void CPelDEditCtrl::SetValue(DATE value)
{
    if (!IsAutomationDate(value))
        throw com::ComError(DISP_E_OVERFLOW, "The value is no date between the years 100 and 9999.");
    value_ = value;
    UpdateFieldsFromValue();
    BoundPropertyChanged(PelDEditDisp::Value);
    SetEditText(fields_->GetText());
    SetModifiedFlag();
}

void CPelDEditCtrl::SetValueVariant(com::Variant value)
{
    com::Variant date;
    com::CheckHr(com::CoerceTo(VT_DATE, value, date));
    SetValue(date.date);
}

// ---- format, colours and the elements

void CPelDEditCtrl::MakeFieldList()
{
    if (fields_ && !fields_->IsFormat(formatType_)) fields_.reset();
    if (!fields_) fields_ = CPelDEditFieldList::Create(formatType_, *this);
    maskText_ = fields_->GetMask();
    mask_.SetMask(maskText_);
}

void CPelDEditCtrl::SetFormatType(SHORT format)
{
    if (Change(PelDEditDisp::FormatType, formatType_, format)) FormatChanged();
}

void CPelDEditCtrl::FormatChanged()
{
    MakeFieldList();
    ApplyProperties();
    Layout();
    SetEditText(fields_->GetText());
    InvalidateControl();
    SetModifiedFlag();
}

void CPelDEditCtrl::SetForceFourDigitYears(bool force)
{
    if (Change(PelDEditDisp::ForceFourDigitYears, forceFourDigitYears_, force)) FormatChanged();
}

void CPelDEditCtrl::SetUseAmbientFont(bool use)
{
    if (Change(PelDEditDisp::UseAmbientFont, useAmbientFont_, use)) ApplyProperties();
}

void CPelDEditCtrl::SetColor(OLE_COLOR& member, OLE_COLOR value)
{
    member = value;
    ApplyProperties();
    InvalidateControl();
    SetModifiedFlag();
}

void CPelDEditCtrl::SetEditText(const std::string& text)
{
    std::string shown = text;
    mask_.Format(shown);
    const std::string trimmed = TrimBlanks(shown);
    if (trimmed.size() != shown.size()) shown = trimmed;
    {
        SettingText guard(settingText_);
        edit_.SetText(shown);
    }
    BoundPropertyChanged(PelDEditDisp::Text);
}

locale::LCID CPelDEditCtrl::GetAmbientLocale() const
{
    com::Variant lcid, number;
    if (!GetAmbientProperty(ui::DISPID_AMBIENT_LOCALEID, lcid) || FAILED(com::CoerceTo(VT_I4, lcid, number))) return 0;
    return locale::LCID(number.lVal);
}

com::ComPtr<IDispatch> CPelDEditCtrl::EditFont() const
{
    com::Variant ambient;
    com::ComPtr<IDispatch> font;
    if (useAmbientFont_ && GetAmbientProperty(ui::DISPID_AMBIENT_FONT, ambient) &&
        (ambient.vt == VT_DISPATCH || ambient.vt == VT_UNKNOWN) && ambient.punkVal &&
        SUCCEEDED(ambient.punkVal->QueryInterface(IDispatch::Iid, font.ReleaseAndGetVoidAddress())))
        return font;
    return GetFontObject();
}

void CPelDEditCtrl::ApplyProperties()
{
    if (AmbientUserMode() && !Widget()) return;
    const bool enabled = GetEnabled();
    spin_.SetVisible(!DateForm());
    if (!DateForm()) {
        spin_.SetArrowSize(kArrowSize);
        spin_.SetBackColor(ui::TranslateColor(spinBackColor_));
        spin_.SetForeColor(ui::TranslateColor(spinForeColor_));
        spin_.SetRepeat(kInitialDelayMs, kRepeatRateMs);
        spin_.SetEnabled(enabled);
    }
    drop_.SetVisible(DateForm());
    if (DateForm()) {
        drop_.SetArrowSize(kArrowSize);
        drop_.SetArrowDirection(3);
        drop_.SetBackColor(ui::TranslateColor(dropBackColor_));
        drop_.SetForeColor(ui::TranslateColor(dropForeColor_));
        drop_.SetPicture(nullptr, ui::TranslateColor(transparentColor_));
        drop_.SetEnabled(enabled);
    }
    SettingText guard(settingText_);
    edit_.SetSelectOnFocus(false);
    // Design mode shows the mask itself, which the mask would format away.
    edit_.SetMask(AmbientUserMode() ? &mask_ : nullptr);
    edit_.SetFont(EditFont().Get());
    edit_.SetBackColor(ui::TranslateColor(GetBackColor()));
    edit_.SetForeColor(ui::TranslateColor(GetForeColor()));
    edit_.SetEnabled(enabled);
    edit_.SetVisible(true);
}

void CPelDEditCtrl::Layout()
{
    if (!Widget()) return;
    const int border = kBorderType == 0 ? 0 : kBorderType == 1 ? 1 : 2;
    gdi::RECT rest{border, border, Widget()->width() - border, Widget()->height() - border};
    if (spin_.IsVisible()) {
        spin_.SetRect({rest.right - kSpinWidth, rest.top, rest.right, rest.bottom});
        rest.right -= kSpinWidth;
    }
    if (drop_.IsVisible()) {
        drop_.SetRect({rest.right - kDropWidth, rest.top, rest.right, rest.bottom});
        rest.right -= kDropWidth;
    }
    edit_.SetRect(rest);
    if (calendar_) calendar_->SetPosition(Widget()->mapToGlobal(QPoint(0, Widget()->height())));
}

void CPelDEditCtrl::OnCreate()
{
    CPelInputControl::OnCreate();
    Widget()->setMouseTracking(true); // the text shows the I-beam under a pointer without a button
    edit_.SetHost(Widget());
    drop_.SetHost(Widget());
    spin_.SetHost(Widget());
    keyFilter_ = std::make_unique<KeyFilter>(*this);
    Widget()->installEventFilter(keyFilter_.get());
    if (!calendar_) calendar_ = new CPelDEditCalendarDlg(Widget());
    if (const locale::LCID lcid = GetAmbientLocale()) mask_.SetLocale(lcid);
    // Names and designators follow the container's locale, known from now on.
    fields_.reset();
    MakeFieldList();
    ApplyProperties();
    ShowOwnText();
    Layout();
}

void CPelDEditCtrl::OnAmbientChanged(DISPID id)
{
    CPelInputControl::OnAmbientChanged(id);
    if (id == ui::DISPID_AMBIENT_USERMODE || id == DISPID_UNKNOWN) {
        ApplyProperties();
        ShowOwnText();
        Layout();
    }
    if (id == ui::DISPID_AMBIENT_LOCALEID || id == DISPID_UNKNOWN)
        if (const locale::LCID lcid = GetAmbientLocale()) mask_.SetLocale(lcid);
}

// ---- persistence

void CPelDEditCtrl::DoPropExchange(com::PropExchange& px)
{
    const bool loading = px.IsLoading();
    // Nothing of the control's own was kept before 1.4; such a state gets the date form.
    const bool own = !loading || LoadedVersion() >= com::BagVersion{1, 4};
    if (own) {
        px.Exchange("Format", formatType_, SHORT(0));
        px.Exchange("Value", value_, 0.0);
    }
    if (loading) {
        if (!own) formatType_ = 0, value_ = 0;
        // A stored value that is no date is not taken.
        if (!IsAutomationDate(value_)) value_ = 0;
        UpdateFieldsFromValue();
        SetBackColor(0xFFFFFF);
        SetForeColor(0);
        disabledBackColor_ = 0xC0C0C0;
        borderColor_ = 0;
        dropBackColor_ = spinBackColor_ = 0xA4A0A0;
        dropForeColor_ = spinForeColor_ = 0;
        transparentColor_ = 0xFF00FF;
        forceFourDigitYears_ = true;
        useAmbientFont_ = true;
    }
    if (own) {
        BOOL ambient = useAmbientFont_, four = forceFourDigitYears_;
        px.ExchangeBool("UseAmbientFont", ambient, TRUE);
        const bool colours = !loading || LoadedVersion() >= com::BagVersion{1, 6};
        if (colours) {
            px.Exchange("BorderColor", borderColor_, OLE_COLOR(0));
            px.Exchange("DropBackColor", dropBackColor_, OLE_COLOR(0xA4A0A0));
            px.Exchange("DropForeColor", dropForeColor_, OLE_COLOR(0));
            px.Exchange("SpinBackColor", spinBackColor_, OLE_COLOR(0xA4A0A0));
            px.Exchange("SpinForeColor", spinForeColor_, OLE_COLOR(0));
            px.Exchange("DisabledBackColor", disabledBackColor_, OLE_COLOR(0xC0C0C0));
            px.Exchange("TransparentColor", transparentColor_, OLE_COLOR(0xFF00FF));
        }
        if (!loading || LoadedVersion() >= com::BagVersion{1, 7})
            px.ExchangeBool("ForceFourDigitYears", four, TRUE);
        useAmbientFont_ = ambient != FALSE;
        forceFourDigitYears_ = four != FALSE;
    }
    if (!loading) return;
    MakeFieldList();
    ApplyProperties();
    ShowOwnText();
    Layout();
}

void CPelDEditCtrl::ShowOwnText()
{
    SettingText guard(settingText_);
    edit_.SetText(AmbientUserMode() ? fields_->GetText() : maskText_);
}

// ---- drawing

void CPelDEditCtrl::Draw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect&)
{
    if (!AmbientUserMode()) Layout();
    gdi::CRect rect = bounds;
    DrawBorder(dc, rect, kBorderType, ui::TranslateColor(borderColor_), 15, true);
    spin_.Draw(dc);
    drop_.Draw(dc);
    edit_.Draw(dc);
}

// ---- input

bool CPelDEditCtrl::ClaimsKey(int key) const
{
    return key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Left || key == Qt::Key_Up ||
           key == Qt::Key_Right || key == Qt::Key_Down;
}

bool CPelDEditCtrl::OnKeyPress(unsigned vk, const std::u32string& typed, unsigned flags)
{
    if ((flags & MK_CONTROL) && !(flags & MK_ALT) && typed == U"\x01") {
        fields_->EndTyping();
        edit_.SetSel(0, -1, false); // Ctrl+A selects the whole text, in either form
        return true;
    }
    if (vk >= VK_LEFT && vk <= VK_DOWN) {
        fields_->EndTyping();
        fields_->OnKey(vk, edit_.GetCaretPos());
        return true;
    }
    const bool editingKey = vk == CPelEditElement::VK_BACK || vk == VK_HOME || vk == VK_END ||
                            vk == CPelEditElement::VK_DELETE;
    // Alt with a character is the dialog's (its access keys), never typing.
    const bool typing =
        !typed.empty() && (typed[0] >= 0x20 || (flags & MK_CONTROL)) && !editingKey && !(flags & MK_ALT);
    if (!editingKey && !typing) return false;
    int start = 0, end = 0;
    edit_.GetSel(&start, &end);
    std::string changed;
    int selStart = 0, selEnd = 0;
    // Digits and Backspace or Delete keep the text's layout: the numbers are
    // overwritten in place (date and time alike), so no edit garbles the
    // fields after it.
    if (vk == CPelEditElement::VK_BACK || vk == CPelEditElement::VK_DELETE) {
        if (fields_->Erase(start, end, vk == CPelEditElement::VK_BACK, changed, selStart)) {
            ShowTyped(changed, selStart, selStart);
            return true;
        }
    } else if (typing && !(flags & MK_CONTROL)) {
        bool handled = true;
        for (char32_t c : typed) {
            edit_.GetSel(&start, &end);
            if (!fields_->Type(start, end, c, changed, selStart, selEnd)) {
                handled = false;
                break;
            }
            ShowTyped(changed, selStart, selEnd);
        }
        if (handled) return true;
        // A designator's letter ("a", "p") sets the half of the day.
        if (typed.size() == 1 && fields_->TypeLetter(typed[0])) return true;
    }
    // Names: the time is changed with the arrows, the spin buttons and the designators' letters.
    if (!DateForm()) return true;
    if (editingKey) {
        edit_.OnKeyDown(vk, 1, flags);
        // The character a Backspace types is eaten by the element.
        if (vk == CPelEditElement::VK_BACK) edit_.OnChar(U'\b', 1, flags);
        return true;
    }
    for (char32_t c : typed) {
        edit_.GetSel(&start, &end);
        std::string completed;
        int caret = 0;
        if (start == end && !(flags & MK_CONTROL) && fields_->CompleteField(edit_.GetCaretPos(), c, completed, caret)) {
            edit_.SetText(completed); // typed: read back like any edit
            edit_.SetSel(caret, caret, false);
            continue;
        }
        edit_.OnChar(c, 1, flags);
    }
    return true;
}

void CPelDEditCtrl::ShowTyped(const std::string& text, int selStart, int selEnd)
{
    edit_.SetText(text); // typed: read back like any edit
    edit_.SetSel(selStart, selEnd, false); // a selected field keeps the caret at its end
}

bool CPelDEditCtrl::OnKeyRelease(unsigned vk, unsigned flags)
{
    if (!DateForm() || vk == 0) return false;
    edit_.OnKeyUp(vk, 1, flags);
    return vk >= VK_END && vk <= VK_DOWN;
}

bool CPelDEditCtrl::OnLButtonDown(unsigned flags, int x, int y)
{
    Widget()->setFocus();
    fields_->EndTyping();
    if (edit_.Contains(x, y)) {
        edit_.OnLButtonDown(flags, x, y);
        fields_->SelectFieldAtCaret(edit_.GetCaretPos());
    } else if (drop_.IsVisible() && drop_.Contains(x, y)) {
        drop_.OnLButtonDown(flags, x, y);
    } else if (spin_.IsVisible() && spin_.Contains(x, y)) {
        spin_.OnLButtonDown(flags, x, y);
    }
    return true;
}

bool CPelDEditCtrl::OnLButtonDblClk(unsigned flags, int x, int y)
{
    Widget()->setFocus();
    if (edit_.Contains(x, y))
        fields_->SelectFieldAtCaret(edit_.GetCaretPos());
    else if (drop_.IsVisible() && drop_.Contains(x, y))
        drop_.OnLButtonDblClk(flags, x, y);
    else if (spin_.IsVisible() && spin_.Contains(x, y))
        spin_.OnLButtonDblClk(flags, x, y);
    return true;
}

CPelElement* CPelDEditCtrl::MouseTarget(int x, int y)
{
    // An element holding the capture comes first, then the visible one under the point.
    for (CPelElement* element : {static_cast<CPelElement*>(&drop_), static_cast<CPelElement*>(&spin_),
                                 static_cast<CPelElement*>(&edit_)})
        if (element->IsCaptured()) return element;
    for (CPelElement* element : {static_cast<CPelElement*>(&drop_), static_cast<CPelElement*>(&spin_),
                                 static_cast<CPelElement*>(&edit_)})
        if (element->IsVisible() && element->Contains(x, y)) return element;
    return nullptr;
}

bool CPelDEditCtrl::OnLButtonUp(unsigned flags, int x, int y)
{
    if (CPelElement* element = MouseTarget(x, y)) element->OnLButtonUp(flags, x, y);
    return true;
}

bool CPelDEditCtrl::OnMouseMove(unsigned flags, int x, int y)
{
    if (CPelElement* element = MouseTarget(x, y)) element->OnMouseMove(flags, x, y);
    return true;
}

void CPelDEditCtrl::OnCaptureChanged()
{
    edit_.ReleaseCapture(false, true);
    spin_.ReleaseCapture(false, true);
    drop_.ReleaseCapture(false, true);
}

void CPelDEditCtrl::OnSetFocus()
{
    if (!AmbientUserMode()) return;
    edit_.OnSetFocus();
    int start = 0, end = 0;
    edit_.GetSel(&start, &end);
    fields_->SelectFieldAtCaret(start);
    InvalidateControl();
}

void CPelDEditCtrl::OnKillFocus()
{
    fields_->EndTyping();
    if (!AmbientUserMode()) return;
    edit_.OnKillFocus();
    fields_->SetText(TrimBlanks(edit_.GetText()));
    std::string formatted = fields_->GetText();
    mask_.Format(formatted);
    // The formatted text counts as the user's: it is read back like typing.
    if (formatted != edit_.GetText()) {
        edit_.SetText(formatted);
        BoundPropertyChanged(PelDEditDisp::Text);
    }
    InvalidateControl();
}

void CPelDEditCtrl::OnElementChanged(CPelElement* element)
{
    if (element != &edit_ || settingText_ || !AmbientUserMode()) return;
    fields_->SetText(edit_.GetText());
    UpdateValueFromFields();
    BoundPropertyChanged(PelDEditDisp::Text);
}

void CPelDEditCtrl::OnElementClicked(CPelElement* element)
{
    if (element == &drop_) OpenCalendar();
}

void CPelDEditCtrl::OnElementSpun(CPelElement*, bool up) { fields_->OnKey(up ? VK_UP : VK_DOWN, edit_.GetCaretPos()); }

void CPelDEditCtrl::OpenCalendar()
{
    if (!calendar_) return;
    const DATE shown = IsValid() ? value_ : std::trunc(sys::Now());
    calendar_->SetDate(shown);
    Layout();
    if (calendar_->DoModal() != CPelDEditCalendarDlg::IDOK) return;
    value_ = std::trunc(calendar_->GetDate());
    UpdateFieldsFromValue();
    BoundPropertyChanged(PelDEditDisp::Value);
    SetEditText(fields_->GetText());
    fields_->SelectFieldAtCaret(edit_.GetCaretPos());
}
