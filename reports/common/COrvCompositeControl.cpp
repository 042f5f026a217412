/*
 * Hosts a dialog of child controls inside one control. MakeWidget() builds the window, the dialog
 * in it and a watcher for size changes; OnCreate() then takes the container's back colour and runs
 * the dialog's initialisation. Event handlers connected to the children share a flag, which
 * Close() clears to silence them all at once. The template supplies the natural size, and the
 * background colour is kept for OnDraw().
 */
#include "reports/common/COrvCompositeControl.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/common/ContainerSatellite.h"

#include "VelUtilities/GenErrors.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"
#include "platform/com/DispatchBinding.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/ControlSite.h"

#include <QEvent>
#include <QResizeEvent>
#include <QWidget>

namespace com = platform::com;
namespace gdi = platform::gdi;
namespace ui = platform::ui;

// Passes the window's size changes to the control.
class COrvCompositeControl::SizeWatch : public QObject {
public:
    // The window is the parent and deletes this object, while the control is held only by
    // reference and so must outlive the window.
    SizeWatch(COrvCompositeControl& control, QWidget* window) : QObject(window), control_(control)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            const QSize size = static_cast<QResizeEvent*>(event)->size();
            control_.OnSize(size.width(), size.height());
        }
        // The base returns false, so the window still handles the resize itself.
        return QObject::eventFilter(watched, event);
    }

private:
    COrvCompositeControl& control_;
};

COrvCompositeControl::COrvCompositeControl(REFIID events, unsigned templateId, COrvControlModuleExt& module)
    : COleControl(events), COrvDialogImpl(templateId, module), sinksConnected_(std::make_shared<bool>(false))
{
}

COrvCompositeControl::~COrvCompositeControl() = default;

gdi::SIZE COrvCompositeControl::GetNaturalExtent() const
{
    const auto found = CDialogTemplate::Find(Module().GetResourceInstance(), GetDialogId());
    // Without a template the control still gets a size, a square of the default extent.
    if (!found) return {kDefaultExtentHimetric, kDefaultExtentHimetric};
    return found->SizeInHimetric();
}

HRESULT COrvCompositeControl::SetBackgroundFromAmbient()
{
    // Cleared first, so a failure below leaves no colour from an earlier call.
    brush_.reset();
    com::Variant ambient, colour;
    if (!GetAmbientProperty(ui::DISPID_AMBIENT_BACKCOLOR, ambient)) return DISP_E_MEMBERNOTFOUND;
    if (HRESULT hr = com::CoerceTo(VT_I4, ambient, colour); FAILED(hr)) return hr;
    const auto oleColour = static_cast<ui::OLE_COLOR>(colour.lVal);
    brush_ = ui::TranslateColor(oleColour);
    // The children get the colour as the container gave it, coerced but not translated; only the
    // brush holds the translated value.
    for (ui::ControlSite* site : Sites()) site->SetSiteAmbient(ui::DISPID_AMBIENT_BACKCOLOR, colour);
    return S_OK;
}

std::unique_ptr<QWidget> COrvCompositeControl::MakeWidget(QWidget* parent)
{
    // The satellite of the container's language, unless one is loaded.
    LoadContainerSatellite(*this, Module());

    std::unique_ptr<QWidget> window = COleControl::MakeWidget(parent);
    // If this check throws, the unique_ptr destroys the window on the way out.
    com::CheckHr(CreateIn(window.get()), "the control's dialog cannot be made");
    // Not a leak: the window owns the watcher. It is installed after the dialog is made, so
    // resizes during creation do not reach OnSize().
    new SizeWatch(*this, window.get());
    return window;
}

void COrvCompositeControl::OnCreate()
{
    SetBackgroundFromAmbient(); // without one the dialog keeps no background of its own
    // Only ComError is caught here; other exceptions go on to the caller.
    try {
        OnInitDialog();
    } catch (const com::ComError& error) {
        // The dialog initialisation stops there; the window stays.
        LogError(error.Code(), (std::string("_com_error in dialog initialisation: ") + error.what()).c_str(), nullptr);
    }
}

HRESULT COrvCompositeControl::Close()
{
    // Without a window there is nothing to tear down, so OnDestroy() is skipped. The sinks are
    // disconnected after it, so events raised during OnDestroy() still reach their handlers.
    if (Widget()) {
        OnDestroy();
        DisconnectSinks();
    }
    return COleControl::Close();
}

// Throws when the dialog has no control `id`. The flag is turned on for all handlers connected
// since the last disconnect, as they share it.
void COrvCompositeControl::ConnectSink(std::uint32_t id, DISPID dispid, std::function<void()> handler)
{
    ui::ControlSite* site = Site(id);
    if (!site) throw com::ComError(E_POINTER, "the dialog has no such control");
    *sinksConnected_ = true;
    // The handler holds its own reference to the flag, so checking it stays valid even after the
    // control has replaced or released its own.
    site->Events().On(dispid, [connected = sinksConnected_, handler = std::move(handler)] {
        if (*connected) handler();
    });
}

void COrvCompositeControl::DisconnectSinks()
{
    // Handlers connected before see the old flag and stay silent for good.
    *sinksConnected_ = false;
    // A fresh flag lets sinks be connected again: ConnectSink() sets only this one, and handlers
    // holding the old one do not come back to life.
    sinksConnected_ = std::make_shared<bool>(false);
}

void COrvCompositeControl::OnDraw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect&)
{
    if (brush_) dc.FillSolidRect(bounds, *brush_);
}

// Lists the control's own event point, the property notification point and `extra`, in that order.
// If either lookup fails, its error is returned and `points` is left untouched.
HRESULT COrvCompositeControl::EnumConnectionPointsWith(REFIID events, platform::com::ConnectionPoint& extra,
                                                       IEnumConnectionPoints** points)
{
    namespace com = platform::com;
    com::ComPtr<IConnectionPoint> own, notify;
    HRESULT hr = COleControl::FindConnectionPoint(events, own.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) hr = COleControl::FindConnectionPoint(IPropertyNotifySink::Iid, notify.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    // The downcasts rely on FindConnectionPoint() handing out ConnectionPoint objects; one of
    // another class would make them invalid.
    return com::EnumConnectionPointsOf(
        {static_cast<com::ConnectionPoint*>(own.Get()), static_cast<com::ConnectionPoint*>(notify.Get()), &extra}, points);
}
