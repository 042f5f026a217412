#pragma once
// What the two statistics controls share: the stock BackColor, ForeColor
// and Font (a font object of the control's own, "MS Sans Serif" 9 pt
// normal, which platform/gdi draws in its sans-serif face), the
// container's ambient colours and font followed as they change, the palette
// the host hands over, the locale call, and one drawing for the window and
// the printer: on the screen in the control's font and colours, on a
// printer in 9-point fonts of the control font's face, black on white, with
// the table's frame. The derived control names its table, the subject of
// its log lines and its interfaces.
//
// Failures are written to the error log as "<subject> <what failed>." with
// their HRESULT; a failed drawing is logged and the drawing reports success.
#include "reports/statistics/src/CStatsTable.h"

#include "VelStatistics/VelStatistics.h"
#include "VelUtilities/ILocale.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/oleobjects/OleFont.h"
#include "platform/ui/ViewObjectControl.h"

#include <new>
#include <string>

class CStatsControl : public platform::ui::ViewObjectControl, public ILocale {
public:
    static constexpr platform::ui::OLE_COLOR kDefaultBackColor = 0x02FFFFFF; // palette-relative white
    static constexpr platform::ui::OLE_COLOR kDefaultForeColor = 0x02000000; // palette-relative black

    // The interfaces of control class T with its own interface `Default`
    // first: Default, ILocale, IStkProp (the control's IDispatch), IDispatch,
    // the control base's and IViewObject.
    template <class T, class Default>
    static const platform::com::InterfaceEntry* StatsInterfaceMap()
    {
        using platform::com::InterfaceEntry;
        static const InterfaceEntry map[] = {
            {&Default::Iid, [](void* p) -> void* { return static_cast<Default*>(static_cast<T*>(p)); }},
            {&ILocale::Iid, [](void* p) -> void* { return static_cast<ILocale*>(static_cast<T*>(p)); }},
            {&VELSTATISTICSLib::DIID_IStkProp, [](void* p) -> void* { return AsDispatch(static_cast<T*>(p)); }},
            {&IDispatch::Iid, [](void* p) -> void* { return AsDispatch(static_cast<T*>(p)); }},
            {&IWindowedControl::Iid, [](void* p) -> void* { return static_cast<IWindowedControl*>(static_cast<T*>(p)); }},
            {&IConnectionPointContainer::Iid,
             [](void* p) -> void* { return static_cast<IConnectionPointContainer*>(static_cast<T*>(p)); }},
            {&platform::com::IPersistBag::Iid,
             [](void* p) -> void* { return static_cast<platform::com::IPersistBag*>(static_cast<T*>(p)); }},
            {&ISpecifyPropertyPages::Iid,
             [](void* p) -> void* { return static_cast<ISpecifyPropertyPages*>(static_cast<T*>(p)); }},
            {&IViewObject::Iid, [](void* p) -> void* { return static_cast<IViewObject*>(static_cast<T*>(p)); }},
            {nullptr, nullptr}};
        return map;
    }

    // The stock Font: the control's font object (as IFontDisp). Putting one
    // takes a copy of it; anything that is no font is DISP_E_TYPEMISMATCH.
    platform::com::ComPtr<IDispatch> GetFontObject() const;
    void SetFontObject(platform::com::ComPtr<IDispatch> font);
    platform::gdi::HPALETTE GetPalette() const { return palette_; }

    // ILocale: loads the module's satellite of `lcid` (every call); when it
    // cannot be loaded E_GEN_RESOURCE_LOAD_FAILED and nothing else changes.
    // Then the table reloads its texts for it.
    HRESULT SetLocale(std::uint32_t lcid) override;

    const CStatsTable& Table() const { return table_; }

    const platform::com::DispatchTable& DispatchMap() const override;
    void* DispatchSelf() override { return this; }

protected:
    CStatsControl(REFIID events, CStatsTable& table, std::string subject);

    // Writes "<subject> <what>" to the error log with `code`.
    void Log(HRESULT code, const std::string& what) const;
    // Runs `setUp` (a table's SetData) and redraws; a failure is logged
    // "<subject> unable to set up the data." and its HRESULT answered, and
    // the table shows that its numbers cannot be shown rather than a part
    // of them or the ones before.
    template <class F>
    HRESULT SetUpData(F setUp)
    {
        const HRESULT result = Guard(setUp);
        if (FAILED(result)) {
            Log(result, "unable to set up the data.");
            table_.ClearData();
        }
        InvalidateControl();
        return result;
    }
    // The table's value cells emptied and the notice shown in its place; redraws.
    HRESULT ShowUnavailable()
    {
        table_.ClearData();
        InvalidateControl();
        return S_OK;
    }
    HRESULT StorePalette(platform::gdi::HPALETTE palette)
    {
        palette_ = palette;
        return S_OK;
    }

    // The window exists: the measurement object is made (a failure is
    // logged; the calls that need it then answer E_POINTER) and the
    // container's ambient colours and font are taken.
    void OnCreate() override;
    void OnAmbientChanged(DISPID id) override;
    void OnDraw(platform::gdi::CDC& dc, const platform::gdi::CRect& bounds,
                const platform::gdi::CRect& invalid) override;
    // Nothing is kept in a property bag.
    unsigned PersistedStock() const override { return 0; }

private:
    // The HRESULT of what `body` throws (ComError, out of memory), else S_OK.
    template <class F>
    static HRESULT Guard(F body)
    {
        try {
            body();
        } catch (const platform::com::ComError& e) {
            return e.Code();
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    static IDispatch* AsDispatch(CStatsControl* control) { return static_cast<platform::ui::COleControl*>(control); }
    void TakeAmbients(DISPID id);
    void DrawTable(platform::gdi::CDC& dc, const platform::gdi::CRect& bounds, bool printing);

    CStatsTable& table_;
    std::string subject_;
    platform::com::ComPtr<IFont> font_;
    platform::gdi::HPALETTE palette_ = nullptr;
};
