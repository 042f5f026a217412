#pragma once
// The logbook report screen: for every day of the chosen range one grid row
// of the day's readings and doses by meal time block (template 6001 holding
// only the grid), on the report control contract; it prints the same days
// (CReportPrintedLogbook). The range is chosen on
// the range-only settings page it names. It answers 0xCFAF0005 until it is
// ready: the report members once its dialog is set up or a locale was set,
// the on-screen members once its dialog is set up.
#include "reports/common/COrvCompositeControl.h"
#include "reports/common/COrvReportImpl.h"
#include "reports/grid/src/CReportCommonLogbook.h"
#include "reports/grid/src/CReportOnScreenLogbook.h"
#include "reports/grid/src/CReportPrintedLogbook.h"
#include "reports/grid/src/PrintedGridControl.h"

#include "VelGridReports/VelGridReports.h"
#include "VelUtilities/COrvUIHelper.h"
#include "platform/com/ConnectionPoints.h"

#include <string>

class CoReportLogbook : public COrvCompositeControl,
                        public COrvReportImpl<CoReportLogbook>,
                        public VELGRIDREPORTSLib::IOrvReportOnScreen,
                        public PrintedGridControl<CoReportLogbook>,
                        public VELGRIDREPORTSLib::IOrvReportSettings,
                        public ILocale {
public:
    static constexpr bool NotAggregatable = true;
    static constexpr CLSID Clsid = VELGRIDREPORTSLib::CLSID_CoReportLogbook;
    static const platform::com::InterfaceEntry* InterfaceMap();
    static HRESULT UpdateRegistry(bool registering);

    CoReportLogbook();
    void FinalRelease();

    CReportCommonLogbook& Model() { return model_; }
    CReportOnScreenLogbook& OnScreen() { return onScreen_; }
    // IOrvReportPrinted (PrintedGridControl): the printed logbook, once the dialog is set up.
    CPrintedGridReport& PrintedPart() { return printed_; }
    bool IsPrintReady() const { return screenReady_; }
    bool IsScreenReady() const { return screenReady_; }
    bool IsReportReady() const { return reportReady_; }

    // IOrvReport (COrvReportImpl) over typed members; each throws 0xCFAF0005 before the report is ready.
    std::string GetName() const;
    void SetName(std::string name);
    platform::com::ComPtr<IUnknown> GetMetaPatient() const { return model_.GetMetaPatient(); }
    void SetMetaPatient(platform::com::ComPtr<IUnknown> patient);
    std::string GetTitle() const;
    std::string GetTitleAdornments() const;

    // IDispatch of every dispatch base: the control's dispatch table.
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID locale, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override;

    // IConnectionPointContainer: the control's own points and IOrvReportEvents.
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    // IOrvReportOnScreen: the four scroll commands, none ever enabled; help.
    HRESULT CommandEnabled(VELGRIDREPORTSLib::_E_REPORT_COMMAND command, std::int32_t* enabled) override;
    HRESULT CommandSupported(VELGRIDREPORTSLib::_E_REPORT_COMMAND command, std::int32_t* supported) override;
    HRESULT GetLegendElements(VELGRIDREPORTSLib::_S_LEGEND_OBJECT** elements, std::int16_t* count) override;
    HRESULT GetReportLegendPages(VELGRIDREPORTSLib::tagCAUUID* pages) override;
    HRESULT GetReportSettingsPages(VELGRIDREPORTSLib::tagCAUUID* pages) override;
    HRESULT SendCommand(VELGRIDREPORTSLib::_E_REPORT_COMMAND command) override;
    // Rebuilds on a plain refresh (a null hint or nothing flagged), changed
    // display units, or a patient change of the kinds the logbook shows.
    HRESULT Update(VELGRIDREPORTSLib::_S_REPORT_HINT* hint) override;

    // IOrvReportSettings: the past 7, 14, 30 days and a range of days.
    HRESULT get_DateRangeList(VELGRIDREPORTSLib::_E_DATE_RANGE** ranges, std::int16_t* count) override;
    HRESULT get_ShownMeasLevel(VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE* level) override;
    HRESULT put_ShownMeasLevel(VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE level) override;
    HRESULT get_DateRangeSubset(VELGRIDREPORTSLib::_E_DATE_RANGE* subset) override;
    HRESULT put_DateRangeSubset(VELGRIDREPORTSLib::_E_DATE_RANGE subset) override;
    HRESULT get_Compare(VELGRIDREPORTSLib::_E_COMPARE_TYPE* compare) override;
    HRESULT put_Compare(VELGRIDREPORTSLib::_E_COMPARE_TYPE compare) override;
    HRESULT GetDateRange(VELGRIDREPORTSLib::_E_DATE_RANGE* range, DATE* start, DATE* end) override;
    // A range the logbook does not offer (a stand-in's stored zeros among
    // them) is E_INVALIDARG and changes nothing; otherwise the days are
    // rebuilt and properties 10 and 4 (the title's dates) notified.
    HRESULT PutDateRange(VELGRIDREPORTSLib::_E_DATE_RANGE range, DATE start, DATE end) override;

    // ILocale: loads the satellite of `locale` unless one is loaded, the
    // model's texts for it, and makes the report ready.
    HRESULT SetLocale(std::uint32_t locale) override;

    const platform::com::DispatchTable& DispatchMap() const override;
    void* DispatchSelf() override { return this; }

protected:
    std::vector<HostedControl> HostedControls() const override { return {}; }
    void OnInitDialog() override;
    void OnSize(int cx, int cy) override;
    void OnDestroy() override;
    void OnAmbientChanged(DISPID id) override;
    // The grid covers the window: nothing is painted beneath it.
    void OnDraw(platform::gdi::CDC&, const platform::gdi::CRect&, const platform::gdi::CRect&) override {}

private:
    void RequireReportReady() const;
    bool ReadAmbientPalette();
    void Rebuild();

    CReportCommonLogbook model_;
    CReportOnScreenLogbook onScreen_;
    CReportPrintedLogbook printed_;
    COrvUIHelper ui_;
    bool screenReady_ = false;
    bool reportReady_ = false;
    platform::com::ConnectionPoint reportEvents_;
};
