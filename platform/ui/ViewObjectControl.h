#pragma once
// A control that also draws into a device context its container gives
// (IViewObject): a printer page, a PDF file, an image. The drawing goes
// through the same OnDraw as the control's window, straight into the given
// context (no off-screen bitmap), whether or not the window exists; OnDraw
// tells screen from printer by the context's device (TECHNOLOGY). The class
// map of a control built on it lists IViewObject (ViewControlInterfaceMap).
#include "platform/com/ComError.h"
#include "platform/com/ViewObject.h"
#include "platform/ui/COleControl.h"

#include <new>

namespace platform::ui {

class ViewObjectControl : public COleControl, public IViewObject {
public:
    template <class T>
    static const com::InterfaceEntry* ViewControlInterfaceMap()
    {
        return com::InterfaceMapOf<T, IDispatch, IWindowedControl, IConnectionPointContainer, com::IPersistBag,
                                   ISpecifyPropertyPages, IViewObject>();
    }

    // Only DVASPECT_CONTENT is drawn (else DV_E_DVASPECT); a null context or
    // bounds is E_INVALIDARG; a ComError thrown by OnDraw answers its code.
    HRESULT Draw(DWORD aspect, LONG, void*, void*, gdi::HDC, gdi::HDC drawDC, const gdi::RECT* bounds,
                 const gdi::RECT*, BOOL (*)(std::uintptr_t), std::uintptr_t) override
    {
        if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        if (!drawDC || !bounds) return E_INVALIDARG;
        const gdi::CRect area(*bounds);
        try {
            OnDraw(*drawDC, area, area);
        } catch (const com::ComError& e) {
            return e.Code();
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
        return S_OK;
    }

protected:
    explicit ViewObjectControl(REFIID events) : COleControl(events) {}
};

} // namespace platform::ui
