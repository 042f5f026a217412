#pragma once
// The base of every control: a COM object owning one widget. It answers its
// members by DISPID (the derived class's dispatch table, which takes the
// stock members from StockMembers), fires its events and property notices
// through connection points, keeps itself in a property bag, asks its site
// for ambient properties, and paints through OnDraw: into an off-screen
// bitmap copied in one go in user mode, straight into the target in design
// mode.
#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/ControlInterfaces.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/PropExchange.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/WindowedControl.h"

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace platform::ui {

using OLE_COLOR = ULONG;

inline constexpr DISPID DISPID_BACKCOLOR = -501;
inline constexpr DISPID DISPID_FORECOLOR = -513;
inline constexpr DISPID DISPID_ENABLED = -514;
inline constexpr DISPID DISPID_HWND = -515;
inline constexpr DISPID DISPID_CAPTION = -518;
inline constexpr DISPID DISPID_ABOUTBOX = -552;
inline constexpr DISPID DISPID_CLICK = -600;
inline constexpr DISPID DISPID_DBLCLICK = -601;
inline constexpr DISPID DISPID_KEYDOWN = -602;
inline constexpr DISPID DISPID_KEYPRESS = -603;
inline constexpr DISPID DISPID_KEYUP = -604;
inline constexpr DISPID DISPID_MOUSEDOWN = -605;
inline constexpr DISPID DISPID_MOUSEMOVE = -606;
inline constexpr DISPID DISPID_MOUSEUP = -607;

// Stock properties a control offers (StockMembers).
enum StockProperty : unsigned {
    STOCK_BACKCOLOR = 0x1,
    STOCK_FORECOLOR = 0x2,
    STOCK_ENABLED = 0x4,
    STOCK_HWND = 0x8,
    STOCK_CAPTION = 0x10,
};

// An OLE_COLOR as a drawing colour: system colours (0x80000000 | index)
// become their RGB value, everything else keeps its low three bytes.
COLORREF TranslateColor(OLE_COLOR color);

class COleControl : public com::ComObjectRoot,
                    public IDispatch,
                    public IWindowedControl,
                    public IConnectionPointContainer,
                    public com::IPersistBag,
                    public ISpecifyPropertyPages {
public:
    // The interface map of control class T (each control class answers it as its InterfaceMap).
    template <class T>
    static const com::InterfaceEntry* ControlInterfaceMap()
    {
        return com::InterfaceMapOf<T, IDispatch, IWindowedControl, IConnectionPointContainer, com::IPersistBag,
                                   ISpecifyPropertyPages>();
    }
    void FinalRelease();

    // IDispatch over the derived class's table.
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID, OLECHAR** names, UINT count, LCID, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                   UINT* argError) override;

    // IWindowedControl
    HRESULT SetClientSite(IUnknown* site) override;
    HRESULT CreateControlWindow(HWND parent, const gdi::RECT* bounds, HWND* window) override;
    HRESULT OnAmbientPropertyChange(DISPID id) override;
    HRESULT GetEventInterface(IID* events) override;
    HRESULT Close() override;
    HRESULT ShowProperties() override;

    // IConnectionPointContainer: the events and property notices.
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    // IPersistBag: the stock properties, then the derived class's.
    HRESULT SaveToBag(com::PropertyBag& bag) override;
    HRESULT LoadFromBag(const com::PropertyBag& bag) override;

    // ISpecifyPropertyPages
    HRESULT GetPages(CAUUID* pages) override;

    // Stock properties.
    OLE_COLOR GetBackColor() const { return backColor_; }
    void SetBackColor(OLE_COLOR color);
    OLE_COLOR GetForeColor() const { return foreColor_; }
    void SetForeColor(OLE_COLOR color);
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    LONG GetHwnd() const;
    std::string GetCaption() const { return caption_; }
    void SetCaption(std::string caption);

    // Adds the stock properties named by `stock` to a derived class's table.
    template <class T>
    static void StockMembers(com::DispatchTableBuilder<T>& b, unsigned stock)
    {
        if (stock & STOCK_BACKCOLOR)
            b.Property(DISPID_BACKCOLOR, "BackColor", static_cast<OLE_COLOR (T::*)() const>(&T::GetBackColor),
                       static_cast<void (T::*)(OLE_COLOR)>(&T::SetBackColor));
        if (stock & STOCK_FORECOLOR)
            b.Property(DISPID_FORECOLOR, "ForeColor", static_cast<OLE_COLOR (T::*)() const>(&T::GetForeColor),
                       static_cast<void (T::*)(OLE_COLOR)>(&T::SetForeColor));
        if (stock & STOCK_ENABLED)
            b.Property(DISPID_ENABLED, "Enabled", static_cast<bool (T::*)() const>(&T::GetEnabled),
                       static_cast<void (T::*)(bool)>(&T::SetEnabled));
        if (stock & STOCK_HWND) b.ReadOnly(DISPID_HWND, "hWnd", static_cast<LONG (T::*)() const>(&T::GetHwnd));
        if (stock & STOCK_CAPTION)
            b.Property(DISPID_CAPTION, "Caption", static_cast<std::string (T::*)() const>(&T::GetCaption),
                       static_cast<void (T::*)(std::string)>(&T::SetCaption));
    }

    // Ambient property `id` of the container; false when it does not answer.
    bool GetAmbientProperty(DISPID id, com::Variant& value) const;
    // Run time (true) or design time; true when the container does not say.
    bool AmbientUserMode() const;

    // Asks the property-notice sinks whether `id` may change (false: vetoed).
    bool BoundPropertyRequestEdit(DISPID id);
    // Tells the property-notice sinks that `id` changed, marks the control
    // modified and repaints it; false when a container could not keep the
    // change (its store was refused).
    bool BoundPropertyChanged(DISPID id);
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }
    bool IsModified() const { return modified_; }
    void InvalidateControl();

    // Calls event `id` on every advised sink (arguments in natural order).
    void FireEvent(DISPID id, std::vector<com::Variant> args = {});

    // The control's widget; null before CreateControlWindow and after Close.
    QWidget* Widget() const;

    // Paints the whole control into `dc` as the widget does: through a
    // memory bitmap in user mode, directly in design mode.
    void PaintTo(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect& invalid);

protected:
    explicit COleControl(REFIID events);
    ~COleControl();

    virtual const com::DispatchTable& DispatchMap() const = 0;
    // The derived object as its table's members expect it (`return this;` in the derived class).
    virtual void* DispatchSelf() = 0;
    // Draws the control into `dc` at `bounds` (the window's client area).
    virtual void OnDraw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect& invalid) = 0;
    // Persistent properties beyond the stock ones.
    virtual void DoPropExchange(com::PropExchange& px);
    // The widget exists; the control reads its ambients here.
    virtual void OnCreate() {}
    virtual void OnAmbientChanged(DISPID) {}
    virtual void OnEnabledChanged() {}
    // The stock properties the control keeps in its bag (StockProperty bits).
    virtual unsigned PersistedStock() const { return STOCK_BACKCOLOR | STOCK_FORECOLOR | STOCK_ENABLED; }
    // Keys (Qt key codes) the control handles itself, which the dialog around
    // it must not take (Tab, Return, Escape, arrows).
    virtual bool ClaimsKey(int /*key*/) const { return false; }
    // Whether the widget can take the keyboard focus.
    virtual bool TakesFocus() const { return false; }
    // Gives the widget the focus policy TakesFocus answers now: a control
    // whose answer changes with its properties calls it after a change.
    void UpdateFocusPolicy();
    // The control's property pages in the order they are shown.
    virtual std::vector<CLSID> PropertyPageClsids() const { return {}; }
    // The widget class made for the control (an override may make its own).
    virtual std::unique_ptr<QWidget> MakeWidget(QWidget* parent);

    IUnknown* ClientSite() const { return site_.Get(); }
    // The back colour of a new control, and of one loaded from a bag without it.
    void SetInitialBackColor(OLE_COLOR color) { backColor_ = defaultBackColor_ = color; }
    // The persistence format the control writes; a loaded bag's own is LoadedVersion().
    virtual com::BagVersion PersistVersion() const { return {1, 0}; }

public:
    com::BagVersion LoadedVersion() const { return loadedVersion_; }

private:

    friend class ControlWidget;
    void NotifyFocus(bool gotFocus);

    com::ConnectionPoint events_;
    com::ConnectionPoint notify_;
    com::ComPtr<IUnknown> site_;
    std::unique_ptr<QWidget> widget_;
    OLE_COLOR backColor_ = 0x80000005; // window colour
    OLE_COLOR defaultBackColor_ = 0x80000005;
    com::BagVersion loadedVersion_;
    OLE_COLOR foreColor_ = 0x80000008; // window text colour
    bool enabled_ = true;
    std::string caption_;
    bool modified_ = false;
};

} // namespace platform::ui
