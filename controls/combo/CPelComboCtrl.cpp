/*
 * Runs a drop-down list box out of two parts: a button element drawn inside the control and a
 * CWndList window that holds the entries and the selection. Setters whose value the parts need
 * pass it on directly, through ConfigureParts or through Layout. A click ends in Drop, and the
 * list answers with two registered messages, one for a choice and one for its closing, which
 * OnWindowMessage handles. Keys reach this control first and are handed on while the list is down,
 * because the list window takes no focus.
 */
#include "controls/combo/CPelComboCtrl.h"

#include "controls/common/ControlDefaults.h"
#include "controls/module/PelControlsModule.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/MouseCapture.h"

#include <QApplication>
#include <QWidget>

using namespace platform;
using namespace PelControlsLib;

// The list object exists from here on, so the methods use list_ without a null check, but its
// window is made later in OnCreate. The button gets no host yet, since there is no widget.
CPelComboCtrl::CPelComboCtrl()
    : CPelInputControl(DIID__DPelComboEvents), button_(this, nullptr), list_(std::make_unique<CWndList>())
{
    SetInitialBackColor(0xFFFFFF);
    SetForeColor(0);
    ConfigureParts();
    // Comes last, so that setting the initial colours does not leave a new control marked as
    // changed.
    SetModifiedFlag(false);
}

CPelComboCtrl::~CPelComboCtrl() = default;

HRESULT CPelComboCtrl::UpdateRegistry(bool registering) { return PelUpdateRegistry(kPelComboScript, registering); }

// The table is built on the first call and shared by all instances. It holds member pointers of
// this class, so it must be used with the pointer that DispatchSelf returns.
const com::DispatchTable& CPelComboCtrl::DispatchMap() const
{
    static const com::DispatchTable table = [] {
        using F = CPelComboCtrl;
        com::DispatchTableBuilder<F> b("PelCombo");
        b.Property(PelComboDisp::TransparentColor, "TransparentColor", &F::GetTransparentColor,
                   &F::SetTransparentColor)
            .Property(PelComboDisp::ButtonWidth, "ButtonWidth", &F::GetButtonWidth, &F::SetButtonWidth)
            .Property(PelComboDisp::BorderType, "BorderType", &F::GetBorderType, &F::SetBorderType)
            .Property(PelComboDisp::BorderColor, "BorderColor", &F::GetBorderColor, &F::SetBorderColor)
            .Property(PelComboDisp::ButtonBackColor, "ButtonBackColor", &F::GetButtonBackColor,
                      &F::SetButtonBackColor)
            .Property(PelComboDisp::ButtonForeColor, "ButtonForeColor", &F::GetButtonForeColor,
                      &F::SetButtonForeColor)
            .Property(PelComboDisp::ArrowSize, "ArrowSize", &F::GetArrowSize, &F::SetArrowSize)
            .Property(PelComboDisp::Style, "Style", &F::GetStyle, &F::SetStyle)
            .Property(PelComboDisp::ButtonPicture, "ButtonPicture", &F::GetButtonPicture, &F::SetButtonPicture)
            .Property(PelComboDisp::UseAmbientFont, "UseAmbientFont", &F::GetUseAmbientFont, &F::SetUseAmbientFont)
            .Property(PelComboDisp::MaxListHeight, "MaxListHeight", &F::GetMaxListHeight, &F::SetMaxListHeight)
            .Property(PelComboDisp::IntegralHeight, "IntegralHeight", &F::GetIntegralHeight, &F::SetIntegralHeight)
            .Property(PelComboDisp::Sorted, "Sorted", &F::GetSorted, &F::SetSorted)
            .Method(PelComboDisp::GetCount, "GetCount", &F::GetCount)
            .Method(PelComboDisp::Clear, "Clear", &F::Clear)
            .Method(PelComboDisp::AddItem, "AddItem", &F::AddItem)
            .Method(PelComboDisp::RemoveItem, "RemoveItem", &F::RemoveItem)
            .Method(PelComboDisp::GetItemData, "GetItemData", &F::GetItemData)
            .Method(PelComboDisp::SetItemData, "SetItemData", &F::SetItemData)
            .Method(PelComboDisp::GetSelectedIndex, "GetSelectedIndex", &F::GetSelectedIndex)
            .Method(PelComboDisp::SelectItem, "SelectItem", &F::SelectItem)
            .Method(PelComboDisp::GetSelectedText, "GetSelectedText", &F::GetSelectedText)
            .Method(PelStockDisp::AboutBox, "AboutBox", &F::AboutBox);
        StockMembers(b, ui::STOCK_BACKCOLOR | ui::STOCK_FORECOLOR | ui::STOCK_ENABLED | ui::STOCK_HWND);
        FontMember(b);
        return b.Build();
    }();
    return table;
}

// The parts are refilled from the stored field, not from the argument, so they follow whatever
// Change left there.
void CPelComboCtrl::SetTransparentColor(OLE_COLOR color)
{
    Change(PelComboDisp::TransparentColor, transparentColor_, color);
    ConfigureParts();
}
// The button is anchored at the right edge, so a new width moves its left edge.
void CPelComboCtrl::SetButtonWidth(SHORT width)
{
    Change(PelComboDisp::ButtonWidth, buttonWidth_, width);
    Layout();
}
// The kind of border decides how far the button is inset, hence the new layout.
void CPelComboCtrl::SetBorderType(SHORT type)
{
    Change(PelComboDisp::BorderType, borderType_, ClampOr(type, 0, 3, 3));
    Layout();
}
void CPelComboCtrl::SetBorderColor(OLE_COLOR color) { Change(PelComboDisp::BorderColor, borderColor_, color); }
void CPelComboCtrl::SetButtonBackColor(OLE_COLOR color)
{
    Change(PelComboDisp::ButtonBackColor, buttonBackColor_, color);
    ConfigureParts();
}
void CPelComboCtrl::SetButtonForeColor(OLE_COLOR color)
{
    Change(PelComboDisp::ButtonForeColor, buttonForeColor_, color);
    ConfigureParts();
}
// Sizes other than 0 and 1 fall back to 0, so 2 is stored as 0.
void CPelComboCtrl::SetArrowSize(SHORT size)
{
    Change(PelComboDisp::ArrowSize, arrowSize_, ClampOr(size, 0, 1, 0));
    ConfigureParts();
}
void CPelComboCtrl::SetStyle(SHORT style) { Change(PelComboDisp::Style, style_, style); }
// The edit may be refused, and then nothing changes. The change is announced only after the new
// picture is stored, so a listener that reads the property back gets the new one.
void CPelComboCtrl::SetButtonPicture(com::ComPtr<IDispatch> picture)
{
    if (!BoundPropertyRequestEdit(PelComboDisp::ButtonPicture)) return;
    buttonPicture_.Set(std::move(picture));
    BoundPropertyChanged(PelComboDisp::ButtonPicture);
    ConfigureParts();
}
void CPelComboCtrl::SetUseAmbientFont(bool use)
{
    Change(PelComboDisp::UseAmbientFont, useAmbientFont_, use);
    ConfigureParts();
}
// A negative height becomes 0. The list then still opens one row high, because
// CWndList::RecalcLayout does not go below one row.
void CPelComboCtrl::SetMaxListHeight(SHORT heightPx)
{
    Change(PelComboDisp::MaxListHeight, maxListHeight_, heightPx < 0 ? SHORT(0) : heightPx);
    list_->SetMaxListHeight(maxListHeight_);
}
void CPelComboCtrl::SetIntegralHeight(bool integral)
{
    Change(PelComboDisp::IntegralHeight, integralHeight_, integral);
    list_->SetIntegralHeight(integral);
}
void CPelComboCtrl::SetSorted(bool sorted)
{
    Change(PelComboDisp::Sorted, sorted_, sorted);
    list_->SetSorted(sorted);
}

// A selection made by the program fires no SelChange. The list ignores an index out of range and
// keeps the old selection.
void CPelComboCtrl::SelectItem(LONG index)
{
    list_->SelectItem(int(index));
    InvalidateControl();
}

void CPelComboCtrl::AboutBox() { ShowPelAboutBox(Widget()); }

// Copies the settings that the button and the list need from the control's own state. It first
// runs in the constructor, before any window exists, and passes on the whole set each time instead
// of tracking what changed.
void CPelComboCtrl::ConfigureParts()
{
    button_.SetArrowSize(arrowSize_);
    button_.SetArrowDirection(3);
    button_.SetBackColor(ui::TranslateColor(buttonBackColor_));
    button_.SetForeColor(ui::TranslateColor(buttonForeColor_));
    button_.SetPicture(buttonPicture_.Get().Get(), ui::TranslateColor(transparentColor_));
    button_.SetEnabled(GetEnabled());
    button_.SetVisible(true);
    list_->SetBackColor(ui::TranslateColor(GetBackColor()));
    list_->SetForeColor(ui::TranslateColor(GetForeColor()));
    list_->EnableWindow(GetEnabled());
    // The list derives its row height from this font, so a new font also changes how many rows
    // fit.
    list_->SetListFont(GetFont(useAmbientFont_).GetFontHandle());
    list_->SetMaxListHeight(maxListHeight_);
    list_->SetIntegralHeight(integralHeight_);
    // Turning sorting on reorders the entries already there; if it was on before, the list does
    // not sort again.
    list_->SetSorted(sorted_);
    list_->SetScrollBackColor(ui::TranslateColor(buttonBackColor_));
    list_->SetScrollForeColor(ui::TranslateColor(buttonForeColor_));
}

// The widget exists by now, so the button can get its host and the list its owner. The closing
// ConfigureParts and Layout make up for settings that arrived before there was a window.
void CPelComboCtrl::OnCreate()
{
    CPelInputControl::OnCreate();
    button_.SetHost(Widget());
    // At design time there is no list window. The flag keeps a repeated OnCreate from creating it
    // twice.
    if (AmbientUserMode() && !listCreated_) {
        list_->Create(Widget()->window(), Hwnd());
        listCreated_ = true;
        com::Variant lcid, number;
        // If the ambient locale is missing or does not convert to a number, the list keeps the
        // locale it has.
        if (GetAmbientProperty(ui::DISPID_AMBIENT_LOCALEID, lcid) && SUCCEEDED(com::CoerceTo(VT_I4, lcid, number)))
            list_->SetLocale(unsigned(number.lVal));
    }
    ConfigureParts();
    Layout();
}

// Places the button at the right, inside the border. A control 120 wide and 22 high with border 3
// and button width 16 has an inset of 2, so the button gets left 102, top 2, right 118 and bottom
// 20. Setters and loading may call this before the widget exists; OnCreate then does the work.
void CPelComboCtrl::Layout()
{
    if (!Widget()) return;
    const int inset = borderType_ == 0 ? 0 : borderType_ == 1 ? 1 : 2;
    const int right = Widget()->width() - inset;
    button_.SetRect({right - buttonWidth_, inset, right, Widget()->height() - inset});
}

// While the list is closed only the arrows are claimed, so Tab, Enter and Escape keep their
// meaning in the dialog. While it is open, Enter has to choose and Escape has to close, so every
// key is claimed.
bool CPelComboCtrl::ClaimsKey(int key) const
{
    if (list_->isVisible()) return true;
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

// Does nothing at design time or before the list window exists. The parts are refreshed first
// because some changes do not reach the list when they happen: OnEnabledChanged, for one, tells
// only the button.
void CPelComboCtrl::Drop()
{
    if (!AmbientUserMode() || !listCreated_) return;
    ConfigureParts();
    list_->DropDown();
    // While the list is down every key is its own, Escape and Enter included,
    // whatever the dialog's keyboard rules keep for themselves.
    ui::SetWantsAllKeys(Widget(), Dropped());
}

// Takes the focus first, because an open list gets its keys through this control. A press on the
// button goes to the element and opens the list by way of OnElementClicked; a press elsewhere
// opens it directly.
bool CPelComboCtrl::OnLButtonDown(unsigned flags, int x, int y)
{
    Widget()->setFocus();
    if (button_.IsCaptured() || button_.Contains(x, y))
        button_.OnLButtonDown(flags, x, y);
    else
        Drop();
    return true;
}

// The capture test passes on a release outside the button too, so that a press dragged off the
// button still comes to its end.
bool CPelComboCtrl::OnLButtonUp(unsigned flags, int x, int y)
{
    if (button_.IsCaptured() || button_.Contains(x, y)) button_.OnLButtonUp(flags, x, y);
    return true;
}

bool CPelComboCtrl::OnMouseMove(unsigned flags, int x, int y)
{
    if (button_.IsCaptured() || button_.Contains(x, y)) button_.OnMouseMove(flags, x, y);
    return true;
}

void CPelComboCtrl::OnElementClicked(CPelElement*)
{
    Drop();
    InvalidateControl();
}

// An open list handles the key itself and reports a new selection by message. Otherwise the
// selection moves in place and the event is fired here, because the list's Select and Page methods
// notify nobody. Down on the last of three entries leaves index 2 as it was, so no event fires.
bool CPelComboCtrl::OnKeyDown(unsigned vk, unsigned)
{
    if (!AmbientUserMode()) return false;
    if (Dropped()) {
        list_->OnKeyDown(vk);
        return false;
    }
    const int before = list_->GetSelectedIndex();
    switch (vk) {
    case VK_PRIOR: list_->PageUp(); break;
    case VK_NEXT: list_->PageDown(); break;
    case VK_END: list_->SelectLast(); break;
    case VK_HOME: list_->SelectFirst(); break;
    case VK_LEFT:
    case VK_UP: list_->SelectPrevious(); break;
    case VK_RIGHT:
    case VK_DOWN: list_->SelectNext(); break;
    default: return false;
    }
    const int after = list_->GetSelectedIndex();
    if (after != before) {
        InvalidateControl();
        FireEvent(PelComboDisp::SelChange, {com::Variant(LONG(after))});
    }
    return false;
}

void CPelComboCtrl::OnKillFocus()
{
    // The list showing without activation may still move the activation; that is no loss of focus.
    if (Dropped() && QApplication::activeWindow() != list_.get()) list_->CloseUp();
    InvalidateControl();
}

bool CPelComboCtrl::OnWindowMessage(unsigned message, ui::WPARAM wParam, ui::LPARAM, ui::LRESULT& result)
{
    if (message == CWndList::ChosenMessage()) {
        InvalidateControl();
        // The list stored the index before it sent the message, so a handler that asks for the
        // selection gets the new entry.
        FireEvent(PelComboDisp::SelChange, {com::Variant(LONG(wParam))});
        result = 0;
        return true;
    }
    if (message == CWndList::ClosedMessage()) {
        // Takes back what Drop set; otherwise the dialog would go on missing its own keys after
        // the list has closed.
        ui::SetWantsAllKeys(Widget(), false);
        if (ui::GetCapture() == Hwnd()) ui::ReleaseCapture();
        InvalidateControl();
        result = 0;
        return true;
    }
    return false;
}

// Loads or saves the settings under their property names. The defaults repeat the field
// initialisers in the class; change both together, or a control loaded without a stored value will
// differ from a new one.
void CPelComboCtrl::DoPropExchange(com::PropExchange& px)
{
    px.Exchange("TransparentColor", transparentColor_, OLE_COLOR(0xFF00FF));
    px.Exchange("BorderColor", borderColor_, OLE_COLOR(0));
    px.Exchange("ButtonBackColor", buttonBackColor_, OLE_COLOR(0xA4A0A0));
    px.Exchange("ButtonForeColor", buttonForeColor_, OLE_COLOR(0));
    buttonPicture_.Exchange(px, "ButtonPicture");
    px.Exchange("ButtonWidth", buttonWidth_, SHORT(16));
    px.Exchange("BorderType", borderType_, SHORT(3));
    px.Exchange("ArrowSize", arrowSize_, SHORT(0));
    px.Exchange("Style", style_, SHORT(1));
    // ExchangeBool works on BOOL, so the three flags travel through copies and are written back
    // afterwards, when saving as well as when loading.
    BOOL ambient = useAmbientFont_, integral = integralHeight_, sorted = sorted_;
    px.ExchangeBool("UseAmbientFont", ambient, TRUE);
    px.Exchange("MaxListHeight", maxListHeight_, SHORT(100));
    px.ExchangeBool("IntegralHeight", integral, TRUE);
    px.ExchangeBool("Sorted", sorted, FALSE);
    useAmbientFont_ = ambient != FALSE;
    integralHeight_ = integral != FALSE;
    sorted_ = sorted != FALSE;
    // Loading writes the fields directly, past the setters, so the parts and the button's place
    // are brought up to date here.
    if (px.IsLoading()) {
        ConfigureParts();
        Layout();
    }
}

// Repaints the whole control whatever part is invalid. The button draws itself where Layout last
// put it, and at design time Layout runs again before each drawing.
void CPelComboCtrl::Draw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect&)
{
    if (!AmbientUserMode()) Layout();
    gdi::CRect rect = bounds;
    DrawBorder(dc, rect, borderType_, ui::TranslateColor(borderColor_), 15, true);
    button_.Draw(dc);
    gdi::CRect text = rect;
    text.right -= buttonWidth_;
    dc.FillSolidRect(text, (GetEnabled() ? ui::TranslateColor(GetBackColor()) : COLORREF(0xC0C0C0)) | 0x02000000);
    text.DeflateRect(1, 1);
    COLORREF color = GetEnabled() ? ui::TranslateColor(GetForeColor()) : COLORREF(0x808080);
    // The focus colours show only while the list is closed; an open list marks the current row
    // itself.
    if (AmbientUserMode() && HasFocus() && !Dropped()) {
        dc.FillSolidRect(text, 0x00800000 | 0x02000000);
        dc.DrawFocusRect(text);
        color = 0x00FFFFFF;
    }
    text.left += 1;
    // With nothing selected the text is empty and only the background shows.
    DrawText(dc, text, list_->GetSelectedText(), 1, true, color, &GetFont(useAmbientFont_));
}
