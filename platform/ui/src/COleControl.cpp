/*
 * Implements the common part of a control that its container drives through COM: it creates a Qt
 * widget on request, answers calls through a dispatch map and keeps its state in a property bag.
 * Input on the widget goes out as events through one connection point; a second one asks sinks
 * before a bound property changes and tells them afterwards. Painting comes back from the widget
 * to OnDraw, through a buffer in user mode. The site supplies ambient properties and hears of
 * focus changes, but may be absent.
 */
#include "platform/ui/COleControl.h"

#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/BufferedPaint.h"
#include "platform/ui/PropertyFrame.h"
#include "platform/ui/WindowHandles.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <cstring>

namespace platform::ui {

COLORREF TranslateColor(OLE_COLOR color)
{
    // The high bit marks a system colour whose index is the low byte: 0x80000008 asks for system
    // colour 8. Without it the value is a plain colour, and 0x010000FF loses its top byte to
    // become 0x000000FF.
    if (color & 0x80000000) return gdi::GetSysColor(static_cast<int>(color & 0xFF));
    return color & 0x00FFFFFF;
}

namespace {

// The stock events' button and shift arguments.
SHORT ButtonBits(Qt::MouseButtons buttons)
{
    // The bits add up, so left and right held together give 1 | 2 = 3.
    SHORT bits = 0;
    if (buttons & Qt::LeftButton) bits |= 1;
    if (buttons & Qt::RightButton) bits |= 2;
    if (buttons & Qt::MiddleButton) bits |= 4;
    return bits;
}
SHORT ShiftBits(Qt::KeyboardModifiers modifiers)
{
    SHORT bits = 0;
    if (modifiers & Qt::ShiftModifier) bits |= 1;
    if (modifiers & Qt::ControlModifier) bits |= 2;
    if (modifiers & Qt::AltModifier) bits |= 4;
    return bits;
}
// The virtual-key code the key events carry: letters and digits are their
// upper-case characters, the rest as listed.
SHORT VirtualKey(int key)
{
    // Qt numbers these keys by their character codes, so Key_A is already 65 and needs no table.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return SHORT(key);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // A key not listed still fires its key events, with code 0.
    default: return 0;
    }
}

} // namespace

// The control's widget: paints through the control and turns mouse, key and
// focus events into its stock events.
class ControlWidget : public QWidget {
public:
    ControlWidget(COleControl& control, QWidget* parent) : QWidget(parent), control_(control)
    {
        setAttribute(Qt::WA_OpaquePaintEvent); // drawing covers the whole control
        setFocusPolicy(control.TakesFocus() ? Qt::StrongFocus : Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter painter(this);
        gdi::CDC dc;
        if (!dc.CreateForPainter(painter, gdi::ScreenDeviceCaps())) return;
        const QRect r = e->rect();
        // QRect's right and bottom are the last pixels inside, while CRect's lie one past them: a
        // strip from 0 that is 10 wide has right() 9 and is passed as 10.
        control_.PaintTo(dc, gdi::CRect(0, 0, width(), height()),
                         gdi::CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        Mouse(DISPID_MOUSEDOWN, ButtonBits(e->button()), e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        Mouse(DISPID_MOUSEUP, ButtonBits(e->button()), e);
        // The click follows the mouse-up, and only when the left button is let go inside the
        // control; dragging out before release gives a mouse-up alone.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            control_.FireEvent(DISPID_CLICK);
    }
    // A move has no button of its own, so the buttons held down are reported instead.
    void mouseMoveEvent(QMouseEvent* e) override { Mouse(DISPID_MOUSEMOVE, ButtonBits(e->buttons()), e); }
    // Qt delivers the second press as this event, so it fires no DISPID_MOUSEDOWN; its release
    // still passes through mouseReleaseEvent.
    void mouseDoubleClickEvent(QMouseEvent*) override { control_.FireEvent(DISPID_DBLCLICK); }
    void keyPressEvent(QKeyEvent* e) override
    {
        SHORT code = VirtualKey(e->key());
        // The code goes by reference, so the local has to live until FireEvent returns.
        control_.FireEvent(DISPID_KEYDOWN, {com::Variant::ByRef(VT_I2, &code), com::Variant(ShiftBits(e->modifiers()))});
        const QString text = e->text();
        // Only a key that yields one character below 0x100 is also a key press: an arrow key has
        // no text and stops at key-down, and so does the euro sign, 0x20AC.
        if (text.size() == 1 && text[0].unicode() < 0x100) {
            SHORT ascii = SHORT(text[0].unicode());
            control_.FireEvent(DISPID_KEYPRESS, {com::Variant::ByRef(VT_I2, &ascii)});
        }
        // An unclaimed key is left ignored, and Qt then offers it to the parent widget.
        e->setAccepted(control_.ClaimsKey(e->key()));
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        SHORT code = VirtualKey(e->key());
        control_.FireEvent(DISPID_KEYUP, {com::Variant::ByRef(VT_I2, &code), com::Variant(ShiftBits(e->modifiers()))});
        e->setAccepted(control_.ClaimsKey(e->key()));
    }
    bool event(QEvent* e) override
    {
        // A claimed key reaches the control before any shortcut of the dialog.
        if (e->type() == QEvent::ShortcutOverride && control_.ClaimsKey(static_cast<QKeyEvent*>(e)->key())) {
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }
    bool focusNextPrevChild(bool next) override
    {
        // Returning false keeps the focus here, and Qt then delivers Tab to keyPressEvent like
        // other keys.
        return control_.ClaimsKey(Qt::Key_Tab) ? false : QWidget::focusNextPrevChild(next);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QWidget::focusInEvent(e);
        control_.NotifyFocus(true);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QWidget::focusOutEvent(e);
        control_.NotifyFocus(false);
    }

private:
    void Mouse(DISPID id, SHORT button, QMouseEvent* e)
    {
        const QPoint p = e->position().toPoint();
        control_.FireEvent(id, {com::Variant(button), com::Variant(ShiftBits(e->modifiers())), com::Variant(LONG(p.x())),
                                com::Variant(LONG(p.y()))});
    }

    // The control owns this widget through widget_ and so outlives it.
    COleControl& control_;
};

COleControl::COleControl(REFIID events) : events_(this, events), notify_(this, IPropertyNotifySink::Iid) {}

COleControl::~COleControl() = default;

void COleControl::FinalRelease()
{
    // The widget goes before the sinks are dropped, so it can no longer paint or fire through a
    // control that is going away.
    Close();
    events_.UnadviseAll();
    notify_.UnadviseAll();
}

HRESULT COleControl::GetTypeInfoCount(UINT* count)
{
    // No type information is offered: the count is 0 and GetTypeInfo refuses every index.
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT COleControl::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT COleControl::GetIDsOfNames(REFIID, OLECHAR** names, UINT count, LCID, DISPID* ids)
{
    return DispatchMap().GetIDsOfNames(names, count, ids);
}

HRESULT COleControl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* exception, UINT* argError)
{
    return DispatchMap().Invoke(DispatchSelf(), id, flags, params, result, exception, argError);
}

HRESULT COleControl::SetClientSite(IUnknown* site)
{
    site_ = site;
    return S_OK;
}

HRESULT COleControl::CreateControlWindow(HWND parent, const gdi::RECT* bounds, HWND* window)
{
    // Cleared first, so each failing return leaves the caller with a zero handle.
    if (window) *window = 0;
    QWidget* parentWidget = WindowFromHandle(parent);
    // A zero parent is allowed and gives a top-level widget; a nonzero one must belong to a known
    // widget.
    if (parent && !parentWidget) return E_INVALIDARG;
    // One widget at a time; Close has to drop the old one before another can be created.
    if (widget_) return E_UNEXPECTED;
    try {
        widget_ = MakeWidget(parentWidget);
        if (bounds) widget_->setGeometry(bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top);
        widget_->setEnabled(enabled_);
        // OnCreate finds the widget with its geometry and enabled state set but not yet shown. If
        // it throws, the widget is discarded and creation can be tried again.
        OnCreate();
        widget_->show();
    } catch (const com::ComError& e) {
        widget_.reset();
        return e.Code();
    } catch (...) {
        widget_.reset();
        return E_FAIL;
    }
    if (window) *window = WindowHandle(widget_.get());
    return S_OK;
}

std::unique_ptr<QWidget> COleControl::MakeWidget(QWidget* parent) { return std::make_unique<ControlWidget>(*this, parent); }

HRESULT COleControl::OnAmbientPropertyChange(DISPID id)
{
    try {
        OnAmbientChanged(id);
    } catch (const com::ComError& e) {
        return e.Code();
    }
    return S_OK;
}

HRESULT COleControl::GetEventInterface(IID* events)
{
    if (!events) return E_POINTER;
    *events = events_.Iid();
    return S_OK;
}

HRESULT COleControl::Close()
{
    // May run more than once, since FinalRelease calls it even after the container did; both
    // resets do nothing when already empty.
    widget_.reset();
    site_.Reset();
    return S_OK;
}

HRESULT COleControl::ShowProperties()
{
    com::ComPtr<IOleControlSite> site;
    // The site gets the first chance to show the properties; the control's own frame opens only if
    // the site lacks the interface or declines.
    if (site_ && SUCCEEDED(site_->QueryInterface(IOleControlSite::Iid, site.ReleaseAndGetVoidAddress())) &&
        SUCCEEDED(site->ShowPropertyFrame()))
        return S_OK;
    com::Variant name, text, locale, number;
    QString caption = "Properties";
    // A display name "Gauge1" gives "Gauge1 Properties"; a missing or empty one leaves plain
    // "Properties".
    if (GetAmbientProperty(DISPID_AMBIENT_DISPLAYNAME, name) && SUCCEEDED(com::CoerceTo(VT_BSTR, name, text)) &&
        SysStringLen(text.bstrVal) > 0)
        caption = QString::fromUtf16(text.bstrVal, int(SysStringLen(text.bstrVal))) + " Properties";
    // Falls back to 1033 when the site gives no locale or one that does not convert to a number.
    const LCID lcid = GetAmbientProperty(DISPID_AMBIENT_LOCALEID, locale) &&
                              SUCCEEDED(com::CoerceTo(VT_I4, locale, number))
                          ? LCID(number.lVal)
                          : 1033;
    try {
        return ShowPropertyFrame(widget_.get(), caption, {static_cast<IDispatch*>(this)}, PropertyPageClsids(), lcid);
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT COleControl::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    return com::EnumConnectionPointsOf({&events_, &notify_}, points);
}

HRESULT COleControl::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    return com::FindConnectionPointIn({&events_, &notify_}, iid, point);
}

// Nothing to exchange at this level. Saving and loading both call it last, after the version and
// the stock properties, so the order is the same either way.
void COleControl::DoPropExchange(com::PropExchange&) {}

HRESULT COleControl::SaveToBag(com::PropertyBag& bag)
{
    try {
        com::PropExchange px = com::PropExchange::Saving(bag);
        px.ExchangeVersion(PersistVersion());
        // The same mask picks the stock properties in both directions, so it should not differ
        // between saving and loading.
        const unsigned stock = PersistedStock();
        if (stock & STOCK_BACKCOLOR) px.Exchange("BackColor", backColor_, backColor_);
        if (stock & STOCK_FORECOLOR) px.Exchange("ForeColor", foreColor_, foreColor_);
        if (stock & STOCK_ENABLED) {
            BOOL enabled = enabled_;
            px.ExchangeBool("Enabled", enabled, TRUE);
        }
        if (stock & STOCK_CAPTION) px.Exchange("Caption", caption_, caption_);
        DoPropExchange(px);
        // Cleared only once everything is written; an exception leaves the control marked as
        // modified.
        modified_ = false;
    } catch (const com::ComError& e) {
        return e.Code();
    }
    return S_OK;
}

HRESULT COleControl::LoadFromBag(const com::PropertyBag& bag)
{
    try {
        com::PropExchange px = com::PropExchange::Loading(bag);
        // Kept before DoPropExchange runs, so that the exchange can depend on the version that was
        // stored.
        loadedVersion_ = px.ExchangeVersion(PersistVersion());
        const unsigned stock = PersistedStock();
        if (stock & STOCK_BACKCOLOR) px.Exchange("BackColor", backColor_, defaultBackColor_);
        if (stock & STOCK_FORECOLOR) px.Exchange("ForeColor", foreColor_, OLE_COLOR(0x80000008));
        if (stock & STOCK_ENABLED) {
            BOOL enabled = enabled_;
            px.ExchangeBool("Enabled", enabled, TRUE);
            // The fields are set directly rather than through SetEnabled and its like, so loading
            // asks no sink for permission, sends no change notices and does not mark the control
            // as modified.
            enabled_ = enabled != FALSE;
            if (widget_) widget_->setEnabled(enabled_);
        }
        if (stock & STOCK_CAPTION) px.Exchange("Caption", caption_, std::string());
        DoPropExchange(px);
        modified_ = false;
    } catch (const com::ComError& e) {
        return e.Code();
    }
    InvalidateControl();
    return S_OK;
}

HRESULT COleControl::GetPages(CAUUID* pages)
{
    if (!pages) return E_POINTER;
    const std::vector<CLSID> clsids = PropertyPageClsids();
    // An empty result is set up before anything can fail, so the early returns never leave a count
    // without an array.
    pages->cElems = 0;
    pages->pElems = nullptr;
    if (clsids.empty()) return S_OK;
    // The array passes to the caller, who frees it with CoTaskMemFree. Two pages take 2 * 16 = 32
    // bytes.
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(clsids.size() * sizeof(GUID)));
    if (!pages->pElems) return E_OUTOFMEMORY;
    std::memcpy(pages->pElems, clsids.data(), clsids.size() * sizeof(GUID));
    pages->cElems = ULONG(clsids.size());
    return S_OK;
}

void COleControl::SetBackColor(OLE_COLOR color)
{
    // A sink may refuse, and then the old value stays and no notice goes out. The other stock
    // setters follow the same pattern; none compares old and new, so setting an equal value still
    // asks and notifies.
    if (!BoundPropertyRequestEdit(DISPID_BACKCOLOR)) return;
    backColor_ = color;
    BoundPropertyChanged(DISPID_BACKCOLOR);
}

void COleControl::SetForeColor(OLE_COLOR color)
{
    if (!BoundPropertyRequestEdit(DISPID_FORECOLOR)) return;
    foreColor_ = color;
    BoundPropertyChanged(DISPID_FORECOLOR);
}

void COleControl::SetEnabled(bool enabled)
{
    if (!BoundPropertyRequestEdit(DISPID_ENABLED)) return;
    enabled_ = enabled;
    if (widget_) widget_->setEnabled(enabled);
    // Runs when field and widget already agree on the new state, and before the sinks hear of it.
    OnEnabledChanged();
    BoundPropertyChanged(DISPID_ENABLED);
}

LONG COleControl::GetHwnd() const { return LONG(WindowHandle(widget_.get())); }

void COleControl::SetCaption(std::string caption)
{
    if (!BoundPropertyRequestEdit(DISPID_CAPTION)) return;
    caption_ = std::move(caption);
    BoundPropertyChanged(DISPID_CAPTION);
}

bool COleControl::GetAmbientProperty(DISPID id, com::Variant& value) const
{
    if (!site_) return false;
    com::ComPtr<IDispatch> ambients;
    if (FAILED(site_->QueryInterface(IDispatch::Iid, ambients.ReleaseAndGetVoidAddress()))) return false;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Cleared so that no earlier content is taken for the answer; the returns above leave the
    // caller's value untouched.
    value.Clear();
    return SUCCEEDED(ambients->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr));
}

bool COleControl::AmbientUserMode() const
{
    com::Variant mode;
    com::Variant flag;
    // Without a site, or when the answer is missing or no boolean, the control takes itself to be
    // running rather than being designed.
    if (!GetAmbientProperty(-709, mode) || FAILED(com::CoerceTo(VT_BOOL, mode, flag))) return true;
    return flag.boolVal != VARIANT_FALSE;
}

// Only S_OK lets the change go on; S_FALSE, though a success code, counts as a refusal.
bool COleControl::BoundPropertyRequestEdit(DISPID id) { return com::FireOnRequestEdit(notify_, id) == S_OK; }

bool COleControl::BoundPropertyChanged(DISPID id)
{
    // Set before the sinks are told, so one that looks at the control finds it modified already.
    // The repaint comes after them and covers whatever they changed in turn.
    modified_ = true;
    const HRESULT kept = com::FireOnChanged(notify_, id);
    InvalidateControl();
    return kept == S_OK;
}

void COleControl::InvalidateControl()
{
    // update() only queues a repaint, so several changes in a row end in one paint.
    if (widget_) widget_->update();
}

void COleControl::FireEvent(DISPID id, std::vector<com::Variant> args) { com::FireEvent(events_, id, std::move(args)); }

QWidget* COleControl::Widget() const { return widget_.get(); }

void COleControl::UpdateFocusPolicy()
{
    // The widget reads TakesFocus once when built, so this has to be called whenever the answer
    // changes later.
    if (widget_) widget_->setFocusPolicy(TakesFocus() ? Qt::StrongFocus : Qt::NoFocus);
}

void COleControl::PaintTo(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect& invalid)
{
    if (!AmbientUserMode()) {
        OnDraw(dc, bounds, invalid);
        return;
    }
    // OnDraw gets the same bounds and invalid rectangle as in the direct case and need not know
    // which device it draws on.
    PaintBuffered(dc, bounds, [&](gdi::CDC& memory) { OnDraw(memory, bounds, invalid); });
}

void COleControl::NotifyFocus(bool gotFocus)
{
    if (!site_) return;
    com::ComPtr<IOleControlSite> site;
    if (SUCCEEDED(site_->QueryInterface(IOleControlSite::Iid, site.ReleaseAndGetVoidAddress())))
        site->OnFocus(gotFocus ? TRUE : FALSE);
}

} // namespace platform::ui
