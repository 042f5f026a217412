#pragma once
// The main program's control site: it answers the hosted control's
// IOleControlSite itself. It tells the container when the control gains or
// loses the keyboard focus (NM_SETFOCUS, NM_KILLFOCUS with the control's id,
// sent at once to the container, the parent of the control's window),
// converts HIMETRIC to container pixels and back through the screen's
// HIMETRIC mapping, and declines the optional services (E_NOTIMPL). UI thread only.
#include "platform/ui/ControlSite.h"

class COrvOleControlSite : public platform::ui::ControlSite {
public:
    COrvOleControlSite(QWidget* container, int controlId);
    ~COrvOleControlSite() override;

    // The site's answers, as the control reaches them.
    IOleControlSite* GetOleControlSite() { return &m_xOleControlSite; }

private:
    // The nested implementation. The control holds the site object, which
    // counts the references; this one lives as long as the site widget.
    class XOleControlSite : public IOleControlSite {
    public:
        explicit XOleControlSite(COrvOleControlSite& outer) : outer_(outer) {}
        HRESULT QueryInterface(REFIID iid, void** object) override;
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
        HRESULT OnControlInfoChanged() override { return S_OK; }
        HRESULT LockInPlaceActive(BOOL) override { return E_NOTIMPL; }
        HRESULT GetExtendedControl(IDispatch** control) override;
        HRESULT TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) override;
        HRESULT TranslateAccelerator(MSG*, DWORD) override { return E_NOTIMPL; }
        HRESULT OnFocus(BOOL gotFocus) override;
        HRESULT ShowPropertyFrame() override { return E_NOTIMPL; }

    private:
        COrvOleControlSite& outer_;
    };

    void NotifyFocus(bool gotFocus);

    XOleControlSite m_xOleControlSite{*this};
};
