#pragma once
// How a control site drives a control that owns one widget: the site is
// handed first (it answers IDispatch for ambient properties, IOleControlSite
// and IPropertyNotifySink), then the control makes its widget inside the
// site's. Closing destroys the widget and lets the site go.
#include "platform/com/Unknown.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/UiTypes.h"

struct IWindowedControl : IUnknown {
    BEACON_INTERFACE_ID("{6B1C0E52-3D47-4A8B-9E15-2F7A90C4D311}")
    virtual HRESULT SetClientSite(IUnknown* site) = 0;
    // Creates the control's widget as a child of `parent`, placed at `bounds` (pixels).
    virtual HRESULT CreateControlWindow(platform::ui::HWND parent, const platform::gdi::RECT* bounds,
                                        platform::ui::HWND* window) = 0;
    // The container changed ambient property `id` (DISPID_UNKNOWN: several).
    virtual HRESULT OnAmbientPropertyChange(DISPID id) = 0;
    // The control's event interface, where its sinks advise.
    virtual HRESULT GetEventInterface(IID* events) = 0;
    virtual HRESULT Close() = 0;
    // The Properties verb: the control's property pages in a frame (the
    // container's when its site shows one, else the control's own).
    virtual HRESULT ShowProperties() = 0;

protected:
    ~IWindowedControl() = default;
};
