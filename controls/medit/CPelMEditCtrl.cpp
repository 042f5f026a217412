/*
 * Implements a masked text field made of three elements, an edit area, a drop button and a spin
 * button, that share one widget. The control owns the property values; ApplyProperties pushes them
 * into the elements and Layout divides the client area among them. Mouse input goes to the element
 * under the pointer or to the one holding the capture, while keys go to the edit area, apart from
 * Up and Down when the spin button is shown. The elements report back through OnElementChanged,
 * OnElementClicked and OnElementSpun, which become events for the container. At design time the
 * field shows its mask in place of a value.
 */
#include "controls/medit/CPelMEditCtrl.h"

#include "controls/common/ControlDefaults.h"
#include "controls/elements/Utf8Chars.h"
#include "controls/module/PelControlsModule.h"
#include "platform/com/ComError.h"
#include "platform/locale/Locale.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/GdiHandleNumbers.h"
#include "platform/ui/PropertyFrame.h"

#include "platform/sys/Threads.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <utility>

using namespace platform;
using namespace PelControlsLib;

namespace {
// Blanks (only the character 0x20) dropped at the ends and collapsed inside, as asked.
std::string Trimmed(std::string text, bool leading, bool trailing, bool collapse)
{
    // A blank is dropped when the last character kept is also a blank, so "a   b" becomes "a b".
    // The test for empty comes before back(), which must not be called on an empty string.
    if (collapse) {
        std::string single;
        for (char c : text)
            if (c != ' ' || single.empty() || single.back() != ' ') single.push_back(c);
        text = std::move(single);
    }
    // For a text of blanks alone the search returns npos, which min turns into the length, so the
    // whole text is erased.
    if (leading) text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    if (trailing) {
        // With no other character than blanks, last is npos and the erase starts at 0; otherwise
        // it starts just after the last character to keep. "ab  " has last 1 and is cut from 2.
        const std::size_t last = text.find_last_not_of(' ');
        text.erase(last == std::string::npos ? 0 : last + 1);
    }
    return text;
}
} // namespace

// No widget exists yet, so the elements start without a host and receive one in OnCreate. The
// modified flag is cleared last, so that setting the initial values does not count as an unsaved
// change.
CPelMEditCtrl::CPelMEditCtrl()
    : CPelInputControl(DIID__DPelMEditEvents), edit_(this, nullptr), drop_(this, nullptr), spin_(this, nullptr)
{
    SetInitialBackColor(0xFFFFFF);
    SetForeColor(0);
    mask_.SetLocale(locale::LOCALE_USER_DEFAULT);
    ApplyProperties();
    SetModifiedFlag(false);
}

CPelMEditCtrl::~CPelMEditCtrl() = default;

HRESULT CPelMEditCtrl::UpdateRegistry(bool registering) { return PelUpdateRegistry(kPelMEditScript, registering); }

const com::DispatchTable& CPelMEditCtrl::DispatchMap() const
{
    // Built once, on the first call, and shared by the instances: it holds member function
    // pointers and no object.
    static const com::DispatchTable table = [] {
        using F = CPelMEditCtrl;
        namespace D = PelMEditDisp;
        com::DispatchTableBuilder<F> b("PelMEdit");
        b.Property(D::DisabledBackColor, "DisabledBackColor", &F::GetDisabledBackColor, &F::SetDisabledBackColor)
            .Property(D::BorderColor, "BorderColor", &F::GetBorderColor, &F::SetBorderColor)
            .Property(D::DropBackColor, "DropBackColor", &F::GetDropBackColor, &F::SetDropBackColor)
            .Property(D::DropForeColor, "DropForeColor", &F::GetDropForeColor, &F::SetDropForeColor)
            .Property(D::SpinBackColor, "SpinBackColor", &F::GetSpinBackColor, &F::SetSpinBackColor)
            .Property(D::SpinForeColor, "SpinForeColor", &F::GetSpinForeColor, &F::SetSpinForeColor)
            .Property(D::TransparentColor, "TransparentColor", &F::GetTransparentColor, &F::SetTransparentColor)
            .Property(D::ArrowSize, "ArrowSize", &F::GetArrowSize, &F::SetArrowSize)
            .Property(D::BorderType, "BorderType", &F::GetBorderType, &F::SetBorderType)
            .Property(D::DropButton, "DropButton", &F::GetDropButton, &F::SetDropButton)
            .Property(D::DropWidth, "DropWidth", &F::GetDropWidth, &F::SetDropWidth)
            .Property(D::SpinButton, "SpinButton", &F::GetSpinButton, &F::SetSpinButton)
            .Property(D::SpinWidth, "SpinWidth", &F::GetSpinWidth, &F::SetSpinWidth)
            .Property(D::InitialDelay, "InitialDelay", &F::GetInitialDelay, &F::SetInitialDelay)
            .Property(D::RepeatRate, "RepeatRate", &F::GetRepeatRate, &F::SetRepeatRate)
            .Property(D::EditMask, "EditMask", &F::GetEditMask, &F::SetEditMask)
            .Property(D::Alignment, "Alignment", &F::GetAlignment, &F::SetAlignment)
            .Property(D::UseMaskChars, "UseMaskChars", &F::GetUseMaskChars, &F::SetUseMaskChars)
            .Property(D::SelectOnFocus, "SelectOnFocus", &F::GetSelectOnFocus, &F::SetSelectOnFocus)
            .Property(D::UseAmbientFont, "UseAmbientFont", &F::GetUseAmbientFont, &F::SetUseAmbientFont)
            .Property(D::text, "text", &F::GetText, &F::SetText)
            .Property(D::_Text, "_Text", &F::GetText, &F::SetText)
            .Property(D::DropPicture, "DropPicture", &F::GetDropPicture, &F::SetDropPicture)
            .Property(D::RemoveLeadingSpaces, "RemoveLeadingSpaces", &F::GetRemoveLeadingSpaces,
                      &F::SetRemoveLeadingSpaces)
            .Property(D::RemoveTrailingSpaces, "RemoveTrailingSpaces", &F::GetRemoveTrailingSpaces,
                      &F::SetRemoveTrailingSpaces)
            .Property(D::CollapseMultipleSpaces, "CollapseMultipleSpaces", &F::GetCollapseMultipleSpaces,
                      &F::SetCollapseMultipleSpaces)
            .Property(D::DisableDirectEntry, "DisableDirectEntry", &F::GetDisableDirectEntry,
                      &F::SetDisableDirectEntry)
            .Property(D::SelectOnSetText, "SelectOnSetText", &F::GetSelectOnSetText, &F::SetSelectOnSetText)
            .Method(D::CaretPosition, "CaretPosition", &F::CaretPosition)
            .Method(D::SelEnd, "SelEnd", &F::SelEnd)
            .Method(D::SelStart, "SelStart", &F::SelStart)
            .Method(D::SetSel, "SetSel", &F::SetSel)
            .Method(PelStockDisp::AboutBox, "AboutBox", &F::AboutBox);
        StockMembers(b, ui::STOCK_BACKCOLOR | ui::STOCK_FORECOLOR | ui::STOCK_ENABLED | ui::STOCK_HWND);
        // The font is added by its own call because it is not among the stock flags passed above.
        FontMember(b);
        return b.Build();
    }();
    return table;
}

std::vector<CLSID> CPelMEditCtrl::PropertyPageClsids() const
{
    return {CLSID_PelMEditPropPage, CLSID_PelMEditPropPageMore, ui::CLSID_StockColorPage, ui::CLSID_StockFontPage,
            ui::CLSID_StockPicturePage};
}

void CPelMEditCtrl::SetDisabledBackColor(OLE_COLOR color)
{
    Change(PelMEditDisp::DisabledBackColor, disabledBackColor_, color);
}
// Draw reads the border colour afresh each time, so unlike the button colours it need not be
// pushed into an element.
void CPelMEditCtrl::SetBorderColor(OLE_COLOR color) { Change(PelMEditDisp::BorderColor, borderColor_, color); }
void CPelMEditCtrl::SetDropBackColor(OLE_COLOR color)
{
    // Storing the value is not enough for the properties that an element draws or acts on:
    // ApplyProperties hands it over and asks for a repaint.
    Change(PelMEditDisp::DropBackColor, dropBackColor_, color);
    ApplyProperties();
}
void CPelMEditCtrl::SetDropForeColor(OLE_COLOR color)
{
    Change(PelMEditDisp::DropForeColor, dropForeColor_, color);
    ApplyProperties();
}
void CPelMEditCtrl::SetSpinBackColor(OLE_COLOR color)
{
    Change(PelMEditDisp::SpinBackColor, spinBackColor_, color);
    ApplyProperties();
}
void CPelMEditCtrl::SetSpinForeColor(OLE_COLOR color)
{
    Change(PelMEditDisp::SpinForeColor, spinForeColor_, color);
    ApplyProperties();
}
void CPelMEditCtrl::SetTransparentColor(OLE_COLOR color)
{
    Change(PelMEditDisp::TransparentColor, transparentColor_, color);
    ApplyProperties();
}
void CPelMEditCtrl::SetArrowSize(SHORT size)
{
    // DoPropExchange applies the same limits to loaded values; a new arrow size needs both places
    // changed. The same goes for the other limited properties below.
    Change(PelMEditDisp::ArrowSize, arrowSize_, ClampOr(size, 0, 1, 0));
    ApplyProperties();
}
void CPelMEditCtrl::SetBorderType(SHORT type)
{
    // The border type decides the inset in Layout (0 for type 0, 1 for type 1, otherwise 2), so
    // the elements have to be placed again and not just repainted.
    Change(PelMEditDisp::BorderType, borderType_, ClampOr(type, 0, 3, 3));
    Layout();
}
void CPelMEditCtrl::SetDropButton(bool show)
{
    Change(PelMEditDisp::DropButton, dropButton_, show);
    // ApplyProperties shows or hides the button and, when shown, configures it; Layout then takes
    // its strip from the edit area or gives it back.
    ApplyProperties();
    Layout();
}
void CPelMEditCtrl::SetDropWidth(SHORT widthPx)
{
    // Widths below 2 become 2, so -5 gives 2 as well. The explicit SHORT is needed because the
    // literal is an int and max wants a single type.
    Change(PelMEditDisp::DropWidth, dropWidth_, std::max<SHORT>(widthPx, 2));
    Layout();
}
void CPelMEditCtrl::SetSpinButton(bool show)
{
    Change(PelMEditDisp::SpinButton, spinButton_, show);
    ApplyProperties();
    Layout();
}
void CPelMEditCtrl::SetSpinWidth(SHORT widthPx)
{
    Change(PelMEditDisp::SpinWidth, spinWidth_, std::max<SHORT>(widthPx, 2));
    Layout();
}
void CPelMEditCtrl::SetInitialDelay(SHORT delayMs)
{
    Change(PelMEditDisp::InitialDelay, initialDelayMs_, std::max<SHORT>(delayMs, 10));
    ApplyProperties();
}
void CPelMEditCtrl::SetRepeatRate(SHORT rateMs)
{
    Change(PelMEditDisp::RepeatRate, repeatRateMs_, std::max<SHORT>(rateMs, 10));
    ApplyProperties();
}
void CPelMEditCtrl::SetEditMask(std::string mask)
{
    // The container may refuse the edit, so it is asked before anything changes, and it is told
    // only after the mask, the displayed text and the elements agree.
    if (!BoundPropertyRequestEdit(PelMEditDisp::EditMask)) return;
    editMask_ = std::move(mask);
    mask_.SetMask(editMask_);
    if (!AmbientUserMode()) ShowInitialText();
    ApplyProperties();
    BoundPropertyChanged(PelMEditDisp::EditMask);
}
void CPelMEditCtrl::SetAlignment(SHORT alignment)
{
    Change(PelMEditDisp::Alignment, alignment_, ClampOr(alignment, 0, 2, 0));
    // Goes straight to the edit element instead of through ApplyProperties; the layout of the text
    // has to be recalculated for the new alignment to show.
    edit_.SetAlignment(alignment_);
    edit_.RecalcLayout();
}
void CPelMEditCtrl::SetUseMaskChars(bool use)
{
    Change(PelMEditDisp::UseMaskChars, useMaskChars_, use);
    ApplyProperties();
}
// Both reach the edit element at once, not only at the next application.
void CPelMEditCtrl::SetSelectOnFocus(bool select)
{
    Change(PelMEditDisp::SelectOnFocus, selectOnFocus_, select);
    edit_.SetSelectOnFocus(selectOnFocus_);
}
void CPelMEditCtrl::SetDisableDirectEntry(bool disable)
{
    Change(PelMEditDisp::DisableDirectEntry, disableDirectEntry_, disable);
    edit_.SetEditable(!disableDirectEntry_);
    UpdateFocusPolicy();
}
void CPelMEditCtrl::SetUseAmbientFont(bool use)
{
    Change(PelMEditDisp::UseAmbientFont, useAmbientFont_, use);
    ApplyProperties();
}
void CPelMEditCtrl::SetSelectOnSetText(bool select)
{
    Change(PelMEditDisp::SelectOnSetText, selectOnSetText_, select);
    edit_.SetSelectOnSetText(selectOnSetText_);
}
void CPelMEditCtrl::SetDropPicture(com::ComPtr<IDispatch> picture)
{
    if (!BoundPropertyRequestEdit(PelMEditDisp::DropPicture)) return;
    dropPicture_.Set(std::move(picture));
    BoundPropertyChanged(PelMEditDisp::DropPicture);
    ApplyProperties();
}

void CPelMEditCtrl::SetText(std::string text)
{
    // Counts decoded characters, not bytes: 20000 two-byte characters take 40000 bytes and still
    // pass. SelStart and SelEnd report positions as SHORT, which ends at 32767. The check comes
    // first, so a refused text leaves the old one in place.
    if (pel::DecodeUtf8(text).size() > std::size_t(std::numeric_limits<SHORT>::max()))
        throw com::ComError(DISP_E_OVERFLOW, "The text is longer than 32767 characters.");
    edit_.SetText(text);
    // Announced under the stock id whether the text was set through text or _Text, the same id
    // that typing uses in OnElementChanged.
    BoundPropertyChanged(PelStockDisp::Text);
    FireEvent(PelMEditDisp::Change);
    SetModifiedFlag();
}

void CPelMEditCtrl::SetTrimming(DISPID id, bool& member, bool value)
{
    Change(id, member, value);
    // While the field has the focus the text may be half typed, so trimming waits for OnKillFocus;
    // without the focus the new rule takes effect at once.
    if (!edit_.HasFocus()) TrimBlanks(false);
}
void CPelMEditCtrl::SetRemoveLeadingSpaces(bool remove)
{
    SetTrimming(PelMEditDisp::RemoveLeadingSpaces, removeLeading_, remove);
}
void CPelMEditCtrl::SetRemoveTrailingSpaces(bool remove)
{
    SetTrimming(PelMEditDisp::RemoveTrailingSpaces, removeTrailing_, remove);
}
void CPelMEditCtrl::SetCollapseMultipleSpaces(bool collapse)
{
    SetTrimming(PelMEditDisp::CollapseMultipleSpaces, collapseMultiple_, collapse);
}

SHORT CPelMEditCtrl::SelStart() const
{
    int start = 0;
    edit_.GetSel(&start, nullptr);
    return SHORT(start);
}

SHORT CPelMEditCtrl::SelEnd() const
{
    int end = 0;
    edit_.GetSel(nullptr, &end);
    return SHORT(end);
}

void CPelMEditCtrl::AboutBox() { ShowPelAboutBox(Widget()); }

void CPelMEditCtrl::TrimBlanks(bool focusLost)
{
    const std::string text = edit_.GetText();
    const std::string result = Trimmed(text, removeLeading_, removeTrailing_, collapseMultiple_);
    // Trimming only removes characters, so an equal length proves the text unchanged, and neither
    // an event nor a new text is needed.
    if (result.size() == text.size()) return;
    // The order differs by cause. After a lost focus the handler runs when the trimmed text is
    // already in place; after a property change it runs first and still reads the old text.
    if (!focusLost) FireEvent(PelMEditDisp::Change);
    edit_.SetText(result);
    if (focusLost) FireEvent(PelMEditDisp::Change);
}

IDispatch* CPelMEditCtrl::EditFont()
{
    // The member holds the reference behind the raw pointer that is returned, so the result is
    // good only until the next call of EditFont, which releases it here.
    ambientFont_.Reset();
    com::Variant value;
    if (useAmbientFont_ && GetAmbientProperty(ui::DISPID_AMBIENT_FONT, value) &&
        (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) && value.punkVal &&
        SUCCEEDED(value.punkVal->QueryInterface(IDispatch::Iid, ambientFont_.ReleaseAndGetVoidAddress())))
        return ambientFont_.Get();
    // Reached when ambient fonts are switched off, the container offers none, or what it offers
    // has no IDispatch; the control's own font then serves.
    ambientFont_ = GetFontObject();
    return ambientFont_.Get();
}

void CPelMEditCtrl::ApplyProperties()
{
    const gdi::HPALETTE palette = ui::PaletteFromNumber(std::uint32_t(GetControlPalette()));
    spin_.SetVisible(spinButton_);
    // A hidden button is not configured, so its settings may be out of date. They catch up when it
    // is shown, because SetSpinButton calls this method again.
    if (spinButton_) {
        spin_.SetArrowSize(arrowSize_);
        spin_.SetBackColor(ui::TranslateColor(spinBackColor_));
        spin_.SetForeColor(ui::TranslateColor(spinForeColor_));
        spin_.SetPalette(palette);
        spin_.SetRepeat(initialDelayMs_, repeatRateMs_);
        spin_.SetEnabled(GetEnabled());
    }
    drop_.SetVisible(dropButton_);
    if (dropButton_) {
        drop_.SetArrowSize(arrowSize_);
        drop_.SetArrowDirection(3);
        drop_.SetBackColor(ui::TranslateColor(dropBackColor_));
        drop_.SetForeColor(ui::TranslateColor(dropForeColor_));
        drop_.SetPalette(palette);
        drop_.SetPicture(dropPicture_.Get().Get(), ui::TranslateColor(transparentColor_));
        drop_.SetEnabled(GetEnabled());
    }
    // At design time the element shows the mask itself, which the mask would format away.
    edit_.SetMask(useMaskChars_ && AmbientUserMode() ? &mask_ : nullptr);
    edit_.SetSelectOnFocus(selectOnFocus_);
    edit_.SetEditable(!disableDirectEntry_);
    edit_.SetBackColor(ui::TranslateColor(GetBackColor()));
    edit_.SetForeColor(ui::TranslateColor(GetForeColor()));
    edit_.SetFont(EditFont());
    edit_.SetAlignment(alignment_);
    edit_.SetSelectOnSetText(selectOnSetText_);
    edit_.SetEnabled(GetEnabled());
    edit_.SetVisible(true);
    // Comes after the mask, font and alignment, on which the placing of the text depends.
    edit_.RecalcLayout();
    UpdateFocusPolicy();
    InvalidateControl();
}

void CPelMEditCtrl::Layout()
{
    // Properties can be set or loaded before there is a widget to measure; OnCreate does the
    // layout then.
    if (!Widget()) return;
    Layout({0, 0, Widget()->width(), Widget()->height()});
    InvalidateControl();
}

// Cuts strips from the right, the spin button outermost and the drop button next, and leaves the
// remainder to the edit area. With a client of 100 by 20, border type 3 and both buttons 16 wide,
// the spin button spans 82 to 98, the drop button 66 to 82 and the edit area 2 to 66, each from 2
// to 18 in height.
void CPelMEditCtrl::Layout(const gdi::RECT& client)
{
    const int inset = borderType_ == 0 ? 0 : borderType_ == 1 ? 1 : 2;
    gdi::RECT rest{client.left + inset, client.top + inset, client.right - inset, client.bottom - inset};
    if (spinButton_) {
        spin_.SetRect({rest.right - spinWidth_, rest.top, rest.right, rest.bottom});
        rest.right -= spinWidth_;
    }
    if (dropButton_) {
        drop_.SetRect({rest.right - dropWidth_, rest.top, rest.right, rest.bottom});
        rest.right -= dropWidth_;
    }
    edit_.SetRect(rest);
}

void CPelMEditCtrl::ShowInitialText() { edit_.SetText(AmbientUserMode() ? std::string() : editMask_); }

void CPelMEditCtrl::ReadAmbientLocale()
{
    // Containers may supply the locale in another numeric type, hence the conversion. If there is
    // no value or it does not convert, the mask keeps its locale, at first the user default set in
    // the constructor.
    com::Variant lcid, number;
    if (GetAmbientProperty(ui::DISPID_AMBIENT_LOCALEID, lcid) && SUCCEEDED(com::CoerceTo(VT_I4, lcid, number)))
        mask_.SetLocale(locale::LCID(number.lVal));
}

void CPelMEditCtrl::OnCreate()
{
    // The base class goes first because the lines below need the widget. The hosts are set before
    // the properties are applied and the layout is made, so that the elements already belong to
    // the widget by then.
    CPelInputControl::OnCreate();
    Widget()->setAttribute(Qt::WA_InputMethodEnabled);
    Widget()->setMouseTracking(true); // the text shows the I-beam under a pointer without a button
    edit_.SetHost(Widget());
    drop_.SetHost(Widget());
    spin_.SetHost(Widget());
    ReadAmbientLocale();
    if (!AmbientUserMode()) ShowInitialText();
    ApplyProperties();
    Layout();
}

void CPelMEditCtrl::OnAmbientChanged(DISPID id)
{
    CPelInputControl::OnAmbientChanged(id);
    // DISPID_UNKNOWN means that several ambient properties may have changed at once, so it runs
    // both branches.
    if (id == ui::DISPID_AMBIENT_PALETTE || id == ui::DISPID_AMBIENT_FONT || id == DISPID_UNKNOWN) ApplyProperties();
    if (id == ui::DISPID_AMBIENT_LOCALEID || id == DISPID_UNKNOWN) ReadAmbientLocale();
}

void CPelMEditCtrl::OnEnabledChanged()
{
    edit_.SetEnabled(GetEnabled());
    drop_.SetEnabled(GetEnabled());
    spin_.SetEnabled(GetEnabled());
}

// Named by Qt key codes, whereas OnKeyDown receives virtual key codes. These are the keys a dialog
// would otherwise use to move between its controls.
bool CPelMEditCtrl::ClaimsKey(int key) const
{
    return key == Qt::Key_End || key == Qt::Key_Home || key == Qt::Key_Left || key == Qt::Key_Up ||
           key == Qt::Key_Right || key == Qt::Key_Down;
}

CPelElement* CPelMEditCtrl::PressTarget(int x, int y)
{
    // The buttons are tested for visibility because Layout skips a hidden one and leaves its old
    // rectangle behind. The edit area needs no such test, as ApplyProperties always makes it
    // visible.
    if (edit_.Contains(x, y)) return &edit_;
    if (drop_.IsVisible() && drop_.Contains(x, y)) return &drop_;
    if (spin_.IsVisible() && spin_.Contains(x, y)) return &spin_;
    return nullptr;
}

CPelElement* CPelMEditCtrl::MoveTarget(int x, int y)
{
    // During a press the element holding the capture receives the moves and the release even when
    // the pointer has left it; the position matters only without a capture.
    if (drop_.IsCaptured()) return &drop_;
    if (spin_.IsCaptured()) return &spin_;
    if (edit_.IsCaptured()) return &edit_;
    return PressTarget(x, y);
}

bool CPelMEditCtrl::OnLButtonDown(unsigned flags, int x, int y)
{
    // The click's own focus came before its press (or comes now).
    const bool focusing = std::exchange(focusedByClick_, false) || !HasFocus();
    // Runs after focusing has been worked out, since taking the focus makes HasFocus true.
    if (TakesFocus()) Widget()->setFocus(Qt::MouseFocusReason);
    CPelElement* target = PressTarget(x, y);
    // A press soon after a double click is a triple click: the whole text
    // stays selected.
    const ULONGLONG doubleClick = std::exchange(doubleClickAt_, 0);
    // The time was cleared when it was read, so one double click can serve only one triple click.
    // With an interval of 500 ms, a press 400 ms after the double click selects everything, and
    // one after 600 ms is an ordinary click.
    if (target == &edit_ && doubleClick != 0 &&
        sys::GetTickCount64() - doubleClick <= ULONGLONG(QGuiApplication::styleHints()->mouseDoubleClickInterval())) {
        edit_.SetSel(0, -1, false);
        return true;
    }
    // A click that brings the focus into a value field (a number mask, or
    // spin buttons that step the value) leaves the value selected, as Tab
    // does, so what is typed replaces it ("0.0" and 4 give 4, not 0.04); the
    // next click places the caret. Free text keeps the caret where it was
    // clicked.
    const bool value = (useMaskChars_ && mask_.IsNumeric()) || spinButton_;
    if (target == &edit_ && focusing && HasFocus() && selectOnFocus_ && value) return true;
    // A press on the border hits no element, yet it still counts as handled.
    if (target) target->OnLButtonDown(flags, x, y);
    return true;
}

bool CPelMEditCtrl::OnLButtonDblClk(unsigned flags, int x, int y)
{
    if (TakesFocus()) Widget()->setFocus();
    CPelElement* target = PressTarget(x, y);
    if (target) target->OnLButtonDblClk(flags, x, y);
    // Remembered only for the edit area; a double click on a button resets it to 0, which stands
    // for none.
    doubleClickAt_ = target == &edit_ ? sys::GetTickCount64() : 0;
    return true;
}

bool CPelMEditCtrl::OnLButtonUp(unsigned flags, int x, int y)
{
    // Uses MoveTarget and not PressTarget, so a button pressed and then left by the pointer still
    // learns of the release.
    if (CPelElement* target = MoveTarget(x, y)) target->OnLButtonUp(flags, x, y);
    return true;
}

bool CPelMEditCtrl::OnMouseMove(unsigned flags, int x, int y)
{
    if (CPelElement* target = MoveTarget(x, y)) target->OnMouseMove(flags, x, y);
    return true;
}

bool CPelMEditCtrl::OnKeyDown(unsigned vk, unsigned flags)
{
    // The dialog keeps Tab for moving the focus and Alt for its mnemonics.
    if (vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE || (flags & MK_ALT)) return false;
    // With a spin button shown, Up and Down act as clicks on it: the event carries 0 for up and 1
    // for down, as in OnElementSpun. The text is not changed here, so stepping the value is left
    // to the handler of the event.
    if (spinButton_ && (vk == VK_UP || vk == VK_DOWN)) {
        FireEvent(PelMEditDisp::ClickSpin, {com::Variant(SHORT(vk == VK_UP ? 0 : 1))});
        return true;
    }
    // A key without a virtual key code is consumed without reaching the element.
    if (vk != 0) edit_.OnKeyDown(vk, 1, flags);
    return true;
}

bool CPelMEditCtrl::OnKeyUp(unsigned vk, unsigned flags)
{
    if (vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE || (flags & MK_ALT)) return false;
    edit_.OnKeyUp(vk, 1, flags);
    return true;
}

bool CPelMEditCtrl::OnChar(char32_t ch, unsigned flags)
{
    // Comparing a character with key codes works here because Tab, Return and Escape have the same
    // values, 9, 13 and 27, as their control characters.
    if (ch == VK_TAB || ch == VK_RETURN || ch == VK_ESCAPE || (flags & MK_ALT)) return false;
    edit_.OnChar(ch, 1, flags);
    return true;
}

bool CPelMEditCtrl::OnImeChar(char32_t ch)
{
    edit_.OnImeChar(ch, 0);
    return true;
}

void CPelMEditCtrl::OnSetFocus()
{
    // OnLButtonDown uses this to tell a click that brought the focus from a click in a field that
    // already had it.
    focusedByClick_ = LastFocusReason() == Qt::MouseFocusReason;
    if (AmbientUserMode()) edit_.OnSetFocus();
    InvalidateControl();
}

void CPelMEditCtrl::OnKillFocus()
{
    focusedByClick_ = false;
    if (AmbientUserMode()) {
        // The element gives up the focus first, then the blanks are trimmed, so the Change event
        // from TrimBlanks comes with the final text in place.
        edit_.OnKillFocus();
        TrimBlanks(true);
    }
    InvalidateControl();
}

void CPelMEditCtrl::OnCaptureChanged()
{
    // Each element is told, since the loss of the capture does not say which of them held it.
    edit_.ReleaseCapture(false, true);
    drop_.ReleaseCapture(false, true);
    spin_.ReleaseCapture(false, true);
}

void CPelMEditCtrl::OnElementChanged(CPelElement*)
{
    // At design time the text is just the mask on display, so its changes are not reported as
    // changes of the value.
    if (!AmbientUserMode()) return;
    BoundPropertyChanged(PelStockDisp::Text);
    FireEvent(PelMEditDisp::Change);
}

void CPelMEditCtrl::OnElementClicked(CPelElement*) { FireEvent(PelMEditDisp::ClickDrop); }

void CPelMEditCtrl::OnElementSpun(CPelElement*, bool up) { FireEvent(PelMEditDisp::ClickSpin, {com::Variant(SHORT(up ? 0 : 1))}); }

void CPelMEditCtrl::DoPropExchange(com::PropExchange& px)
{
    // The same calls serve loading and saving. The text itself is not part of the state: a loaded
    // control starts empty, or with its mask at design time.
    dropPicture_.Exchange(px, "DropPicture");
    px.Exchange("DisabledBackColor", disabledBackColor_, OLE_COLOR(0xC0C0C0));
    px.Exchange("BorderColor", borderColor_, OLE_COLOR(0));
    px.Exchange("DropBackColor", dropBackColor_, OLE_COLOR(0xA4A0A0));
    px.Exchange("DropForeColor", dropForeColor_, OLE_COLOR(0));
    px.Exchange("SpinBackColor", spinBackColor_, OLE_COLOR(0xA4A0A0));
    px.Exchange("SpinForeColor", spinForeColor_, OLE_COLOR(0));
    px.Exchange("TransparentColor", transparentColor_, OLE_COLOR(0xFF00FF));
    px.Exchange("BorderType", borderType_, SHORT(3));
    px.Exchange("ArrowSize", arrowSize_, SHORT(0));
    px.Exchange("Alignment", alignment_, SHORT(0));
    px.Exchange("DropWidth", dropWidth_, SHORT(16));
    px.Exchange("SpinWidth", spinWidth_, SHORT(16));
    px.Exchange("InitialDelay", initialDelayMs_, SHORT(200));
    px.Exchange("RepeatRate", repeatRateMs_, SHORT(50));
    // ExchangeBool works on BOOL and the members are bool, so copies go through the exchange and
    // are written back further down, only when loading.
    BOOL drop = dropButton_, spin = spinButton_, selectOnFocus = selectOnFocus_, useMask = useMaskChars_,
         ambient = useAmbientFont_, leading = removeLeading_, trailing = removeTrailing_,
         collapse = collapseMultiple_, disable = disableDirectEntry_, selectOnSet = selectOnSetText_;
    px.ExchangeBool("DropButton", drop, FALSE);
    px.ExchangeBool("SpinButton", spin, FALSE);
    px.ExchangeBool("SelectOnFocus", selectOnFocus, TRUE);
    px.ExchangeBool("UseMaskChars", useMask, TRUE);
    px.Exchange("EditMask", editMask_, std::string());
    px.ExchangeBool("UseAmbientFont", ambient, TRUE);
    // Older states lack the later properties: they keep their defaults.
    const bool loading = px.IsLoading();
    // Saving always writes the whole set; loading asks only for what the stored version has. A
    // state of version 1.4 supplies the three blank settings, but direct entry and selecting on
    // set text take their defaults.
    if (!loading || px.Version() >= com::BagVersion{1, 3}) {
        px.ExchangeBool("RemoveLeadingSpaces", leading, TRUE);
        px.ExchangeBool("RemoveTrailingSpaces", trailing, TRUE);
        px.ExchangeBool("CollapseMultipleSpaces", collapse, TRUE);
    } else {
        leading = trailing = collapse = TRUE;
    }
    if (!loading || px.Version() >= com::BagVersion{1, 5})
        px.ExchangeBool("DisableDirectEntry", disable, FALSE);
    else
        disable = FALSE;
    if (!loading || px.Version() >= com::BagVersion{1, 9})
        px.ExchangeBool("SelectOnSetText", selectOnSet, TRUE);
    else
        selectOnSet = TRUE;
    // When saving, the members are already right and the elements must be left alone.
    if (!loading) return;
    dropButton_ = drop != FALSE;
    spinButton_ = spin != FALSE;
    selectOnFocus_ = selectOnFocus != FALSE;
    useMaskChars_ = useMask != FALSE;
    useAmbientFont_ = ambient != FALSE;
    removeLeading_ = leading != FALSE;
    removeTrailing_ = trailing != FALSE;
    collapseMultiple_ = collapse != FALSE;
    disableDirectEntry_ = disable != FALSE;
    selectOnSetText_ = selectOnSet != FALSE;
    // A stored value out of range is replaced as a set would replace it.
    arrowSize_ = ClampOr(arrowSize_, 0, 1, 0);
    borderType_ = ClampOr(borderType_, 0, 3, 3);
    alignment_ = ClampOr(alignment_, 0, 2, 0);
    dropWidth_ = std::max<SHORT>(dropWidth_, 2);
    spinWidth_ = std::max<SHORT>(spinWidth_, 2);
    initialDelayMs_ = std::max<SHORT>(initialDelayMs_, 10);
    repeatRateMs_ = std::max<SHORT>(repeatRateMs_, 10);
    mask_.SetMask(editMask_);
    // The mask is detached so that ShowInitialText can show the mask string unformatted;
    // ApplyProperties attaches it again where it applies.
    edit_.SetMask(nullptr);
    ShowInitialText();
    ApplyProperties();
    Layout();
}

void CPelMEditCtrl::Draw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect&)
{
    // Places the elements from the bounds of this drawing, not from the widget. The overload
    // without arguments would also call InvalidateControl and so ask for another drawing from
    // within this one.
    if (!AmbientUserMode()) Layout(bounds);
    gdi::CRect rect = bounds;
    // Drawn before the elements, which Layout has placed inside the border by the inset for its
    // type. They use their own rectangles, so nothing done to rect here affects them.
    DrawBorder(dc, rect, borderType_, ui::TranslateColor(borderColor_), 15, true);
    spin_.Draw(dc);
    drop_.Draw(dc);
    edit_.Draw(dc);
}
