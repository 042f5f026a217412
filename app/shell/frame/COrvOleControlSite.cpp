#include "app/shell/frame/COrvOleControlSite.h"

#include "platform/gdi/CDC.h"
#include "platform/ui/Notifications.h"

#include <cmath>

using platform::gdi::CDC;
using platform::gdi::POINT;

COrvOleControlSite::COrvOleControlSite(QWidget* container, int controlId) : ControlSite(container, controlId)
{
    SetOleControlSite(&m_xOleControlSite);
}

COrvOleControlSite::~COrvOleControlSite()
{
    // The control may still tell its site about focus while it closes; let
    // it go while the nested implementation is alive.
    Destroy();
    SetOleControlSite(nullptr);
}

void COrvOleControlSite::NotifyFocus(bool gotFocus)
{
    QWidget* window = ControlWidget();
    platform::ui::SendNotify(parentWidget(), window ? window : this, unsigned(ControlId()),
                             gotFocus ? platform::ui::NM_SETFOCUS : platform::ui::NM_KILLFOCUS);
}

HRESULT COrvOleControlSite::XOleControlSite::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (iid == IUnknown::Iid || iid == IOleControlSite::Iid) {
        *object = static_cast<IOleControlSite*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT COrvOleControlSite::XOleControlSite::GetExtendedControl(IDispatch** control)
{
    if (control) *control = nullptr;
    return E_NOTIMPL;
}

HRESULT COrvOleControlSite::XOleControlSite::TransformCoords(POINTL* himetric, POINTF* container, DWORD flags)
{
    if (!himetric || !container) return E_POINTER;
    const bool toContainer = flags & XFORMCOORDS_HIMETRICTOCONTAINER;
    if (!toContainer && !(flags & XFORMCOORDS_CONTAINERTOHIMETRIC)) return E_INVALIDARG;
    if (!(flags & (XFORMCOORDS_SIZE | XFORMCOORDS_POSITION))) return E_INVALIDARG;

    // The control's window is on the screen: its context maps HIMETRIC with
    // the screen's pixels per inch, the y axis pointing up.
    CDC dc;
    if (!dc.CreateIC(platform::gdi::ScreenDeviceCaps())) return E_FAIL;
    dc.SetMapMode(platform::gdi::MM_HIMETRIC);
    POINT points[2] = {{0, 0}, {0, 0}};
    if (toContainer) {
        points[1] = {himetric->x, himetric->y};
        dc.LPtoDP(points, 2);
    } else {
        points[1] = {LONG(std::trunc(container->x)), LONG(std::trunc(container->y))};
        dc.DPtoLP(points, 2);
    }
    // A size comes out positive although the HIMETRIC axis points up.
    const bool size = flags & XFORMCOORDS_SIZE;
    const LONG x = size ? points[1].x - points[0].x : points[1].x;
    const LONG y = size ? points[0].y - points[1].y : points[1].y;
    if (toContainer) {
        container->x = float(x);
        container->y = float(y);
    } else {
        himetric->x = x;
        himetric->y = y;
    }
    return S_OK;
}

HRESULT COrvOleControlSite::XOleControlSite::OnFocus(BOOL gotFocus)
{
    outer_.NotifyFocus(gotFocus != FALSE);
    return S_OK;
}
