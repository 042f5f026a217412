#pragma once
// The frame control's property page: borders, sides, distance and picture
// placement of the frame (or frames) it is given, by dialog control id.
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ControlInterfaces.h"

#include "PelControls/PelControlsIds.h"

#include <memory>
#include <vector>

class QWidget;
class QComboBox;
class QCheckBox;
class QLineEdit;

class CPelFramePropPage : public platform::com::ComObjectRoot, public IPropertyPage {
public:
    static constexpr CLSID Clsid = PelControlsLib::CLSID_PelFramePropPage;
    static constexpr bool NotAggregatable = true;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CPelFramePropPage, IPropertyPage>();
    }
    static HRESULT UpdateRegistry(bool registering);

    CPelFramePropPage();
    ~CPelFramePropPage();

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

    // The page's dialog control `id` (null before Activate).
    QWidget* Item(int id) const;

private:
    // Shows the first object's values; the page is clean afterwards.
    HRESULT Load();
    void MarkDirty();
    bool Validate(std::vector<std::pair<DISPID, long>>& values) const;

    platform::com::ComPtr<IPropertyPageSite> site_;
    std::vector<platform::com::ComPtr<IDispatch>> objects_;
    std::unique_ptr<QWidget> page_;
    bool dirty_ = false;
    bool loading_ = false;
};
