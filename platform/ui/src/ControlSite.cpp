/*
 * Hosts one windowed COM control inside a Qt widget. Attach asks the control for its event
 * interface, hands it a site object, connects the event and property-notice sinks and has it
 * create its window; Destroy undoes this and also cleans up after an attach that failed halfway.
 * The control calls back through the site object, which reaches the widget by a plain pointer that
 * Destroy clears. Ambient values come from the site's own table, then from the nearest ambient
 * source above, then from built-in defaults.
 */
#include "platform/ui/ControlSite.h"

#include "platform/com/Activation.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/ControlInterfaces.h"
#include "platform/com/Guid.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/ControlHost.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowedControl.h"

#include <QResizeEvent>

#include <optional>
#include <string>

namespace platform::ui {

namespace {
// HIMETRIC per inch over pixels per inch of the screen.
constexpr double kHimetricPerPixel = 2540.0 / 96.0;
} // namespace

// The COM face of the site: ambient properties by IDispatch, the control
// site, and the property-notice sink. It outlives the widget when the control
// still holds it; then it answers nothing.
class ControlSite::SiteObject : public com::ComObjectRoot,
                                public IDispatch,
                                public IOleControlSite,
                                public IPropertyNotifySink {
public:
    static constexpr bool NotAggregatable = true;
    static const com::InterfaceEntry* InterfaceMap()
    {
        return com::InterfaceMapOf<SiteObject, IDispatch, IOleControlSite, IPropertyNotifySink>();
    }
    // Holds no reference: Attach sets it and Destroy nulls it, so each use has to test it first.
    ControlSite* owner = nullptr;

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info) *info = nullptr;
        return DISP_E_BADINDEX;
    }
    // Ambient properties are reached by DISPID alone; no name is resolved.
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        // Ambients can be read but not set or called; flags that combine a method call with a
        // property get still pass.
        if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
        if (!result) return E_POINTER;
        return owner && owner->Ambient(id, result) ? S_OK : DISP_E_MEMBERNOTFOUND;
    }

    HRESULT OnControlInfoChanged() override
    {
        if (IOleControlSite* own = Own()) return own->OnControlInfoChanged();
        return S_OK;
    }
    HRESULT LockInPlaceActive(BOOL lock) override
    {
        if (IOleControlSite* own = Own()) return own->LockInPlaceActive(lock);
        return S_OK;
    }
    HRESULT GetExtendedControl(IDispatch** control) override
    {
        if (IOleControlSite* own = Own()) return own->GetExtendedControl(control);
        if (control) *control = nullptr;
        return E_NOTIMPL;
    }
    HRESULT TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) override
    {
        if (IOleControlSite* own = Own()) return own->TransformCoords(himetric, container, flags);
        if (!himetric || !container) return E_POINTER;
        if (flags & XFORMCOORDS_HIMETRICTOCONTAINER) {
            // One pixel is 2540 / 96, about 26.46 HIMETRIC, so 2540 HIMETRIC become 96 pixels. The
            // fraction is kept, since the container side is in floats.
            container->x = float(himetric->x / kHimetricPerPixel);
            container->y = float(himetric->y / kHimetricPerPixel);
        } else if (flags & XFORMCOORDS_CONTAINERTOHIMETRIC) {
            // The cast cuts toward zero, so half a unit is added away from zero first: 10 pixels
            // are 264.58, then 265.08, then 265, and -10 pixels give -265.
            himetric->x = LONG(container->x * kHimetricPerPixel + (container->x < 0 ? -0.5 : 0.5));
            himetric->y = LONG(container->y * kHimetricPerPixel + (container->y < 0 ? -0.5 : 0.5));
        } else {
            return E_INVALIDARG;
        }
        return S_OK;
    }
    HRESULT TranslateAccelerator(MSG* message, DWORD modifiers) override
    {
        if (IOleControlSite* own = Own()) return own->TranslateAccelerator(message, modifiers);
        // S_FALSE tells the control that the site did not use the key, so the control goes on
        // handling it.
        return S_FALSE;
    }
    HRESULT OnFocus(BOOL gotFocus) override
    {
        // A container's own site takes the notice over completely; the widget's focus hook does
        // not run in that case.
        if (IOleControlSite* own = Own()) return own->OnFocus(gotFocus);
        if (owner) owner->Focus(gotFocus != FALSE);
        return S_OK;
    }
    HRESULT ShowPropertyFrame() override
    {
        if (IOleControlSite* own = Own()) return own->ShowPropertyFrame();
        return E_NOTIMPL;
    }

    // S_FALSE: the host could not keep the change.
    HRESULT OnChanged(DISPID id) override { return !owner || owner->Changed(id) ? S_OK : S_FALSE; }
    // Asked before the change, unlike OnChanged: S_FALSE forbids the edit. Without an owner nobody
    // objects, so it is allowed.
    HRESULT OnRequestEdit(DISPID id) override { return !owner || owner->RequestEdit(id) ? S_OK : S_FALSE; }

private:
    // The container's own IOleControlSite, when its site class gave one.
    IOleControlSite* Own() const { return owner ? owner->oleControlSite_ : nullptr; }
};

ControlSite::ControlSite(QWidget* parent, int controlId) : QWidget(parent), controlId_(controlId) {}

// Runs before QWidget's destructor deletes the children, so the control is closed while its host
// widget still exists.
ControlSite::~ControlSite() { Destroy(); }

// Text starting with '{' is read as a class id and gives CO_E_CLASSSTRING when malformed; other
// text, the empty one included, is looked up as a ProgID.
HRESULT ControlSite::Create(std::string_view classText)
{
    CLSID clsid{};
    const std::string text(classText);
    if (!text.empty() && text.front() == '{') {
        const std::optional<GUID> parsed = com::ParseGuid(text);
        if (!parsed) return CO_E_CLASSSTRING;
        clsid = *parsed;
    } else {
        HRESULT hr = com::ClsidFromProgId(text, clsid);
        if (FAILED(hr)) return hr;
    }
    return Create(clsid);
}

HRESULT ControlSite::Create(REFCLSID clsid)
{
    com::ComPtr<IUnknown> control;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, control.ReleaseAndGetVoidAddress());
    if (FAILED(hr)) return hr;
    return Attach(control.Get());
}

// Replaces the hosted control. A null argument leaves the old one in place, but past that check
// the old one is gone even if the new one turns out not to be an IWindowedControl.
HRESULT ControlSite::Attach(IUnknown* control)
{
    if (!control) return E_POINTER;
    Destroy();
    com::ComPtr<IWindowedControl> windowed;
    HRESULT hr = control->QueryInterface(IWindowedControl::Iid, windowed.ReleaseAndGetVoidAddress());
    if (FAILED(hr)) return hr;
    hr = windowed->GetEventInterface(&eventsIid_);
    if (FAILED(hr)) return hr;

    com::ComObject<SiteObject>* site = nullptr;
    hr = com::ComObject<SiteObject>::Create(&site);
    if (FAILED(hr)) return hr;
    site_.Attach(site);
    site_->owner = this;
    events_ = com::EventSinkMap::Create(eventsIid_);

    // Stored before the site is set, so that on a failure from here on Destroy can reach the
    // control to disconnect the sinks and close it.
    control_ = control;
    // The site comes before sinks and window, so the control can already read ambient properties
    // while it creates its window.
    hr = windowed->SetClientSite(static_cast<IDispatch*>(site_.Get()));
    // A control without connection points fires nothing: it is hosted without sinks.
    com::ComPtr<IConnectionPointContainer> points;
    const bool firesEvents =
        SUCCEEDED(control->QueryInterface(IConnectionPointContainer::Iid, points.ReleaseAndGetVoidAddress()));
    if (SUCCEEDED(hr) && firesEvents) hr = com::AdviseSink(control, events_.Get(), eventsIid_, &eventsCookie_);
    if (SUCCEEDED(hr) && firesEvents)
        hr = com::AdviseSink(control, static_cast<IPropertyNotifySink*>(site_.Get()), IPropertyNotifySink::Iid,
                             &notifyCookie_);
    if (SUCCEEDED(hr)) {
        // The window starts at the widget's present size; resizeEvent keeps the two equal from
        // then on.
        const gdi::RECT bounds{0, 0, width(), height()};
        HWND window = 0;
        hr = windowed->CreateControlWindow(WindowHandle(this), &bounds, &window);
    }
    if (FAILED(hr)) {
        Destroy();
        return hr;
    }
    // Focusing the site focuses the control, where the keys are taken and
    // the focus is drawn; the site itself never holds it.
    if (QWidget* own = ControlWidget(); own && own->focusPolicy() != Qt::NoFocus) setFocusProxy(own);
    return hr;
}

// May be called repeatedly: cookies, control and site are cleared, so a second call finds nothing
// left to disconnect.
void ControlSite::Destroy()
{
    if (control_) {
        // A zero cookie means that this sink was not connected. Both sinks go before Close, so
        // what the control fires while closing no longer reaches them.
        if (eventsCookie_) com::UnadviseSink(control_.Get(), eventsIid_, eventsCookie_);
        if (notifyCookie_) com::UnadviseSink(control_.Get(), IPropertyNotifySink::Iid, notifyCookie_);
        com::ComPtr<IWindowedControl> windowed;
        if (SUCCEEDED(control_->QueryInterface(IWindowedControl::Iid, windowed.ReleaseAndGetVoidAddress())))
            windowed->Close();
    }
    eventsCookie_ = notifyCookie_ = 0;
    setFocusProxy(nullptr);
    control_.Reset();
    // The control may still hold a reference to the site object, which must not lead back to this
    // widget any more.
    if (site_) site_->owner = nullptr;
    site_.Reset();
    // An existing map is kept; a site that has had none yet gets one for IID_NULL, so events_ is
    // set with or without a control.
    if (!events_) events_ = com::EventSinkMap::Create(IID_NULL);
}

com::DispatchDriver ControlSite::Driver() const { return com::DispatchDriver(control_.Get()); }

// The first direct child is taken for the control's window, so no other child widget may be added
// to the site before it.
QWidget* ControlSite::ControlWidget() const
{
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return children.isEmpty() ? nullptr : children.front();
}

void ControlSite::AmbientPropertyChanged(DISPID id)
{
    com::ComPtr<IWindowedControl> windowed;
    if (control_ && SUCCEEDED(control_->QueryInterface(IWindowedControl::Iid, windowed.ReleaseAndGetVoidAddress())))
        windowed->OnAmbientPropertyChange(id);
}

void ControlSite::NotifyAmbientChange(QWidget* root, DISPID id)
{
    if (!root) return;
    // findChildren leaves out the root itself, hence the separate test. The search below goes
    // through all levels.
    if (auto* site = dynamic_cast<ControlSite*>(root)) site->AmbientPropertyChanged(id);
    // Sites are found by type (the class has no meta-object of its own).
    for (QWidget* child : root->findChildren<QWidget*>())
        if (auto* site = dynamic_cast<ControlSite*>(child)) site->AmbientPropertyChanged(id);
}

void ControlSite::SetSiteAmbient(DISPID id, const com::Variant& value)
{
    siteAmbients_[id] = value;
    // Told after the value is stored, because the control may read it back through Ambient during
    // this call.
    AmbientPropertyChanged(id);
}

void ControlSite::ClearSiteAmbient(DISPID id)
{
    // erase gives the number of entries removed, so the control is told only when there was a
    // value to drop.
    if (siteAmbients_.erase(id)) AmbientPropertyChanged(id);
}

// The value pointer must not be null; Invoke checks it beforehand. False becomes
// DISP_E_MEMBERNOTFOUND there.
bool ControlSite::Ambient(DISPID id, VARIANT* value) const
{
    if (auto own = siteAmbients_.find(id); own != siteAmbients_.end()) {
        static_cast<com::Variant&>(*value) = own->second;
        return true;
    }
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* source = dynamic_cast<AmbientSource*>(w)) {
            if (source->AmbientProperty(id, value)) return true;
            // The nearest source decides alone: if it does not know the id, sources further up are
            // not asked and the defaults below apply.
            break;
        }
    }
    switch (id) {
    case DISPID_AMBIENT_USERMODE:
        static_cast<com::Variant&>(*value) = com::Variant(true);
        return true;
    case DISPID_AMBIENT_DISPLAYASDEFAULT:
        static_cast<com::Variant&>(*value) = com::Variant(false);
        return true;
    case DISPID_AMBIENT_DISPLAYNAME:
        static_cast<com::Variant&>(*value) = com::Variant(objectName().toStdString());
        return true;
    default: return false;
    }
}

void ControlSite::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (QWidget* w = ControlWidget()) w->setGeometry(0, 0, width(), height());
}

// Reports the change to the nearest ControlHost above under this site's control id; with no such
// host the change counts as kept.
bool ControlSite::Changed(DISPID id)
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* host = dynamic_cast<ControlHost*>(w)) return host->OnControlChangeKept(controlId_, id);
    return true;
}

// Walks up the same way for permission to edit; with no host above, the edit is allowed.
bool ControlSite::RequestEdit(DISPID id)
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* host = dynamic_cast<ControlHost*>(w)) return host->OnControlRequestEdit(controlId_, id);
    return true;
}

void ControlSite::Focus(bool gotFocus)
{
    if (focusHook_) focusHook_(gotFocus);
}

} // namespace platform::ui
