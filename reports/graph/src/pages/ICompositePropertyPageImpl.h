#pragma once
// The property-page side of the module's settings pages: IPropertyPage over a
// dialog of the module's satellite (CCompositePageDialog) whose template
// gives the page's size. The page frame's site must speak a language the
// module has a satellite for; the page keeps the objects it is given (one
// reference each), tells the site when it turns dirty or clean, and listens
// to the first object's property notices while its window exists. What the
// dialog holds and what Apply writes is the derived page's. UI thread only.
#include "reports/common/COrvDialogImpl.h"
#include "reports/graph/src/pages/CCompositePageDialog.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/ControlInterfaces.h"

#include <cstdint>
#include <memory>
#include <vector>

class ICompositePropertyPageImpl : public platform::com::ComObjectRoot,
                                   public IPropertyPage,
                                   public IPropertyNotifySink,
                                   protected COrvDialogImpl {
public:
    // A control of the template that only marks where something goes.
    struct Placeholder {
        unsigned id;
        platform::gdi::RECT dialogUnits;
    };

    HRESULT SetPageSite(IPropertyPageSite* site) override;
    HRESULT Activate(HWND parent, const platform::gdi::RECT* bounds, BOOL modal) override;
    HRESULT Deactivate() override;
    HRESULT GetPageInfo(PROPPAGEINFO* info) override;
    HRESULT SetObjects(ULONG count, IUnknown** objects) override;
    HRESULT Show(UINT command) override;
    HRESULT Move(const platform::gdi::RECT* bounds) override;
    HRESULT IsPageDirty() override;
    HRESULT Apply() override;
    HRESULT Help(const OLECHAR* helpFolder) override;
    HRESULT TranslateAccelerator(MSG* message) override;

    HRESULT OnChanged(DISPID dispid) override;
    HRESULT OnRequestEdit(DISPID) override { return S_OK; }

    void FinalRelease();

    // The page's window; null while it is not active.
    CCompositePageDialog* Dialog() const { return dialog_.get(); }

protected:
    // `templateId`: the dialog of the satellite; `placeholders`: where its parts go.
    ICompositePropertyPageImpl(unsigned templateId, std::vector<Placeholder> placeholders);
    ~ICompositePropertyPageImpl();

    // The dialog's own set-up once its window exists.
    virtual void OnInitDialog() = 0;
    // The window is going.
    virtual void OnDestroyDialog() {}
    // A child of the dialog notified it.
    virtual void OnNotify(unsigned id, unsigned code) = 0;
    // The dialog received the focus.
    virtual void OnDialogFocus() {}
    // Property `dispid` of the first object changed.
    virtual void OnObjectChanged(DISPID dispid) = 0;
    // Writes the page's changes to the objects; a ComError stops it.
    virtual void ApplyChanges() = 0;

    // Sets the dirty flag; the site hears of a change (and only of a change).
    void SetDirty(bool dirty);
    const std::vector<platform::com::ComPtr<IUnknown>>& Objects() const { return objects_; }
    // The top-left corner of a placeholder in the dialog, in pixels.
    QPoint PlaceholderCorner(unsigned id) const;

    // The page's resource numbers (0: none).
    std::uint32_t m_titleId = 0;
    std::uint32_t m_helpFileId = 0;
    std::uint32_t m_docStringId = 0;
    std::uint32_t m_helpContext = 0;

private:
    std::vector<HostedControl> HostedControls() const override { return {}; }

    std::vector<Placeholder> placeholders_;
    platform::com::ComPtr<IPropertyPageSite> site_;
    std::vector<platform::com::ComPtr<IUnknown>> objects_;
    std::unique_ptr<CCompositePageDialog> dialog_;
    bool dirty_ = false;
};
