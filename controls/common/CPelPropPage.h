#pragma once
// A control's property page built from a table: each dialog control id
// shows one property of the first object and applies it to every object.
// Edits hold texts or numbers, drop lists an index, check boxes a flag. A
// field without a DISPID is shown disabled and exchanges nothing.
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ControlInterfaces.h"
#include "platform/com/Variant.h"

#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class QWidget;

class CPelPropPage : public platform::com::ComObjectRoot, public IPropertyPage {
public:
    enum class Kind { Text, Short, Long, List, Check };
    struct Field {
        int id;
        DISPID dispid; // DISPID_UNKNOWN: shown disabled, not exchanged
        Kind kind;
        const char* label;
        std::vector<const char*> entries = {}; // the drop list's texts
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

    // The page's dialog control `id` (null before Activate).
    QWidget* Item(int id) const;

protected:
    // `templateId` names the page widget; `title` is its tab caption.
    CPelPropPage(int templateId, const char16_t* title, std::span<const Field> fields);
    ~CPelPropPage();

private:
    HRESULT Load();
    void MarkDirty();
    bool Validate(std::vector<std::pair<const Field*, platform::com::Variant>>& values) const;

    int templateId_;
    const char16_t* title_;
    std::span<const Field> fields_;
    platform::com::ComPtr<IPropertyPageSite> site_;
    std::vector<platform::com::ComPtr<IDispatch>> objects_;
    std::unique_ptr<QWidget> page_;
    bool dirty_ = false;
    bool loading_ = false;
};

// The page class T: its registration and interface map.
#define PEL_PROPPAGE_CLASS(T, clsid)                                                                            \
    static constexpr CLSID Clsid = clsid;                                                                      \
    static constexpr bool NotAggregatable = true;                                                              \
    static const platform::com::InterfaceEntry* InterfaceMap()                                                 \
    {                                                                                                          \
        return platform::com::InterfaceMapOf<T, IPropertyPage>();                                             \
    }                                                                                                          \
    static HRESULT UpdateRegistry(bool registering);
