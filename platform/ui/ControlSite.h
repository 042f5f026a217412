#pragma once
// Hosts one control inside any widget. The site creates the control from a
// CLSID or ProgID text, gives it its widget inside the site and keeps that
// widget filling the site; answers the control's ambient properties from the
// nearest ancestor that is an AmbientSource (defaults: user mode, the site's
// object name as display name, not the default button) and passes ambient
// changes on; sinks the control's events by DISPID (Events()); forwards
// property changes and edit requests to the nearest ControlHost with the
// site's control id; tells a focus hook when the control gains or loses the
// focus, and hands the focus it is given to a control that takes it.
// Container units are pixels.
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ControlInterfaces.h"
#include "platform/com/DispatchDriver.h"
#include "platform/com/EventSinkMap.h"
#include "platform/com/Variant.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string_view>

namespace platform::ui {

class ControlSite : public QWidget {
    // A type of its own for Qt: findChild<ControlSite*> and qobject_cast
    // would take any widget for a site without it.
    Q_OBJECT

public:
    explicit ControlSite(QWidget* parent = nullptr, int controlId = 0);
    ~ControlSite() override;

    // Creates the control: "{...}" text is a CLSID, anything else a ProgID.
    // A site holds one control; creating again replaces it.
    HRESULT Create(std::string_view classText);
    HRESULT Create(REFCLSID clsid);
    // Hosts a control made elsewhere.
    HRESULT Attach(IUnknown* control);
    // Closes the control and lets it go.
    void Destroy();

    int ControlId() const { return controlId_; }
    // A site made before its place in a dialog is known takes its id later.
    void SetControlId(int controlId) { controlId_ = controlId; }
    IUnknown* Control() const { return control_.Get(); }
    // The control's members by DISPID or name.
    com::DispatchDriver Driver() const;
    // The handlers of the control's events (by DISPID).
    com::EventSinkMap& Events() const { return *events_.Get(); }
    QWidget* ControlWidget() const;

    // Tells the control that ambient `id` changed (DISPID_UNKNOWN: several).
    void AmbientPropertyChanged(DISPID id);
    // Tells every site inside `root` (and `root` itself) that ambient `id` changed.
    static void NotifyAmbientChange(QWidget* root, DISPID id);

    void SetFocusHook(std::function<void(bool gotFocus)> hook) { focusHook_ = std::move(hook); }
    // A container's own answers to the control's IOleControlSite calls:
    // while set, every call of that interface goes to `implementation` (not
    // owned; reset it, or Destroy, before it goes), and the focus hook hears
    // nothing. The site object the control holds keeps its identity and
    // reference count. Null brings back the site's own answers.
    void SetOleControlSite(IOleControlSite* implementation) { oleControlSite_ = implementation; }

    // A value of this site's own for ambient `id` (the fore and back colours
    // and the font a container gives one hosted control): it answers before
    // any ancestor, and the control hears of the change at once.
    void SetSiteAmbient(DISPID id, const com::Variant& value);
    // Drops the site's own value; the ancestors answer again.
    void ClearSiteAmbient(DISPID id);

    // What the site answers for ambient `id`: its own value, else the nearest
    // AmbientSource's answer, else the site's defaults; false when none
    // knows it.
    bool Ambient(DISPID id, VARIANT* value) const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    class SiteObject;
    friend class SiteObject;
    // Whether the host kept the change (ControlHost::OnControlChangeKept).
    bool Changed(DISPID id);
    bool RequestEdit(DISPID id);
    void Focus(bool gotFocus);

    int controlId_;
    com::ComPtr<IUnknown> control_;
    com::ComPtr<com::ComObject<SiteObject>> site_;
    com::ComPtr<com::EventSinkMap> events_;
    DWORD eventsCookie_ = 0;
    DWORD notifyCookie_ = 0;
    IID eventsIid_{};
    std::function<void(bool)> focusHook_;
    IOleControlSite* oleControlSite_ = nullptr;
    std::map<DISPID, com::Variant> siteAmbients_;
};

} // namespace platform::ui
