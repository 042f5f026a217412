#pragma once
// The control every graph report is: a control owning one widget, on which
// it shows the report's chart set over its statistics tables, driven by the
// report control contract. The report's model decides what is drawn; the
// control creates the window's parts in order, routes the contract's calls
// and tells its property-notice sinks when the legend (16) or the title
// adornments (4) may have changed. It keeps nothing but its extent.
//
// Its window needs the container's locale and the module's satellite of it:
// without them no window is made. Without the container's palette the
// window stays empty.
#include "reports/common/COrvReportImpl.h"
#include "reports/graph/src/CReportChart.h"
#include "reports/graph/src/CReportCommonGraph.h"
#include "reports/graph/src/CReportOnScreenGraph.h"

#include "VelGraphReports/VelGraphReports.h"
#include "VelUtilities/COrvUIHelper.h"
#include "platform/ui/COleControl.h"

#include <memory>
#include <string>

namespace platform::ui {
class ControlSite;
}

class CGraphReportControl : public platform::ui::COleControl,
                            public COrvReportImpl<CGraphReportControl>,
                            public VELGRIDREPORTSLib::IOrvReportOnScreen,
                            public VELGRIDREPORTSLib::IOrvReportSettings,
                            public VELGRIDREPORTSLib::IOrvReportPrinted,
                            public ILocale {
public:
    static constexpr bool NotAggregatable = true;
    template <class T>
    static const platform::com::InterfaceEntry* GraphInterfaceMap()
    {
        using platform::com::Via;
        return platform::com::InterfaceMapOf<T, Via<IDispatch, platform::ui::COleControl>, IWindowedControl,
                                             IConnectionPointContainer, platform::com::IPersistBag,
                                             ISpecifyPropertyPages, VELGRIDREPORTSLib::IOrvReport,
                                             VELGRIDREPORTSLib::IOrvReportOnScreen,
                                             VELGRIDREPORTSLib::IOrvReportSettings,
                                             VELGRIDREPORTSLib::IOrvReportPrinted, ILocale>();
    }

    CReportCommonGraph& Model() { return *model_; }
    CReportOnScreenGraph& OnScreen() { return onScreen_; }
    CReportChart& Printed() { return *printed_; }
    // The site of the standard statistics table; null before the window's parts exist.
    platform::ui::ControlSite* StandardStatsSite() const { return standardSite_; }

    // IOrvReport (COrvReportImpl) over typed members.
    std::string GetName() const;
    void SetName(std::string name);
    platform::com::ComPtr<IUnknown> GetMetaPatient() const { return model_->GetMetaPatient(); }
    void SetMetaPatient(platform::com::ComPtr<IUnknown> patient);
    std::string GetTitle() const { return model_->GetTitle().value_or(std::string()); }
    std::string GetTitleAdornments() const { return model_->GetTitleAdornments(); }

    // IDispatch of every dispatch base: the control's dispatch table.
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID locale, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override;

    // IOrvReportOnScreen
    HRESULT CommandEnabled(VELGRIDREPORTSLib::_E_REPORT_COMMAND command, std::int32_t* enabled) override;
    HRESULT CommandSupported(VELGRIDREPORTSLib::_E_REPORT_COMMAND command, std::int32_t* supported) override;
    HRESULT GetLegendElements(VELGRIDREPORTSLib::_S_LEGEND_OBJECT** elements, std::int16_t* count) override;
    HRESULT GetReportLegendPages(VELGRIDREPORTSLib::tagCAUUID* pages) override;
    HRESULT GetReportSettingsPages(VELGRIDREPORTSLib::tagCAUUID* pages) override;
    // Help opens the report's topic; every other command does nothing.
    HRESULT SendCommand(VELGRIDREPORTSLib::_E_REPORT_COMMAND command) override;
    // Rebuilds on a full update (a null hint counts as one), changed display
    // units, or a patient change of the kinds that alter the readings.
    HRESULT Update(VELGRIDREPORTSLib::_S_REPORT_HINT* hint) override;

    // IOrvReportSettings: what the report does not support answers E_NOTIMPL.
    HRESULT get_DateRangeList(VELGRIDREPORTSLib::_E_DATE_RANGE** ranges, std::int16_t* count) override;
    HRESULT get_ShownMeasLevel(VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE* level) override;
    HRESULT put_ShownMeasLevel(VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE level) override;
    HRESULT get_DateRangeSubset(VELGRIDREPORTSLib::_E_DATE_RANGE* subset) override;
    HRESULT put_DateRangeSubset(VELGRIDREPORTSLib::_E_DATE_RANGE subset) override;
    HRESULT get_Compare(VELGRIDREPORTSLib::_E_COMPARE_TYPE* compare) override;
    HRESULT put_Compare(VELGRIDREPORTSLib::_E_COMPARE_TYPE compare) override;
    HRESULT GetDateRange(VELGRIDREPORTSLib::_E_DATE_RANGE* range, DATE* start, DATE* end) override;
    // A range the report does not offer is E_INVALIDARG and changes nothing.
    HRESULT PutDateRange(VELGRIDREPORTSLib::_E_DATE_RANGE range, DATE start, DATE end) override;

    // IOrvReportPrinted: the device context is a platform::gdi::CDC*, the
    // print information a platform::print::CPrintInfo*; the printed part
    // takes them. Preparing leaves the job going; PrepareDC does nothing.
    HRESULT BeginPrinting(std::intptr_t dc, std::intptr_t printInfo) override;
    HRESULT EndPrinting(std::intptr_t dc, std::intptr_t printInfo) override;
    HRESULT PreparePrinting(std::int32_t* continuePrinting, std::intptr_t printInfo) override;
    HRESULT Print(std::intptr_t dc, std::intptr_t printInfo) override;
    HRESULT PrepareDC(std::intptr_t dc, std::intptr_t printInfo) override;

    // ILocale: loads the satellite of `locale` unless one is loaded, then
    // the report's name again.
    HRESULT SetLocale(std::uint32_t locale) override;

    const platform::com::DispatchTable& DispatchMap() const override;
    void* DispatchSelf() override { return this; }

protected:
    CGraphReportControl(std::unique_ptr<CReportCommonGraph> model, std::unique_ptr<CReportChart> printed);
    ~CGraphReportControl();

    std::unique_ptr<QWidget> MakeWidget(QWidget* parent) override;
    void OnCreate() override;
    void OnAmbientChanged(DISPID id) override;
    void OnDraw(platform::gdi::CDC& dc, const platform::gdi::CRect& bounds, const platform::gdi::CRect& invalid) override;
    void DoPropExchange(platform::com::PropExchange& px) override;
    unsigned PersistedStock() const override { return 0; }
    // The class of the report's settings page; null when it names none.
    virtual const CLSID* SettingsPage() const { return nullptr; }

private:
    class SizeWatch;
    bool ReadAmbientPalette();
    platform::ui::ControlSite* CreateStats(REFCLSID clsid);
    void CreateStatsTables();
    void Rebuild(VELGRIDREPORTSLib::_S_REPORT_HINT* hint);

    std::unique_ptr<CReportCommonGraph> model_;
    CReportOnScreenGraph onScreen_;
    std::unique_ptr<CReportChart> printed_;
    COrvUIHelper ui_;
    platform::ui::ControlSite* standardSite_ = nullptr; // owned by the widget
    bool created_ = false;
    // The extent in HIMETRIC, following the window's size.
    ULONG extentCx_ = 0;
    ULONG extentCy_ = 0;
};
