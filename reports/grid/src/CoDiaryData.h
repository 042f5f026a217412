#pragma once
// The diary-data report screen: the open patient's diary records in a grid
// over a range of days, with buttons and commands to change them, on the
// report control contract. Its window is template 6000 of the module's
// satellite; its model, grid and on-screen part are CRptCmnDiaryData,
// CDailyDiaryGridWnd and CRptOSDiaryData; CRptPrintedDiaryData prints it.
//
// Every command checks that the part it uses exists and answers E_FAIL
// without it. A command that fails is written to the error log with its
// context and shown as message 0x4F2F0034; nothing is reported as changed.
#include "reports/common/COrvCompositeControl.h"
#include "reports/common/COrvReportImpl.h"
#include "reports/grid/src/CRptCmnDiaryData.h"
#include "reports/grid/src/CRptOSDiaryData.h"
#include "reports/grid/src/CRptPrintedDiaryData.h"
#include "reports/grid/src/RecordDialogEditor.h"

#include "VelGridReports/VelGridReports.h"
#include "VelUtilities/COrvUIHelper.h"
#include "platform/com/ConnectionPoints.h"

#include <functional>
#include <string>

class CDailyDiaryGridWnd;
class CDlgReportDateRangeGroup;

class CoDiaryData : public COrvCompositeControl,
                    public COrvReportImpl<CoDiaryData>,
                    public VELGRIDREPORTSLib::IOrvReportOnScreen,
                    public VELGRIDREPORTSLib::IOrvReportPrinted,
                    public VELGRIDREPORTSLib::IOrvReportSettings,
                    public ILocale {
public:
    static constexpr bool NotAggregatable = true;
    static constexpr CLSID Clsid = VELGRIDREPORTSLib::CLSID_DiaryData;
    static const platform::com::InterfaceEntry* InterfaceMap();
    static HRESULT UpdateRegistry(bool registering);

    CoDiaryData();
    void FinalRelease();

    // The parts of the screen; null before the dialog initialised.
    CDailyDiaryGridWnd* Grid() const { return grid_; }
    CDlgReportDateRangeGroup* RangeGroup() const { return group_; }
    CRptCmnDiaryData& Model() { return model_; }
    CRptOSDiaryData& OnScreen() { return onScreen_; }
    CRptPrintedDiaryData& Printed() { return printed_; }
    bool IsInitialized() const { return initialized_; }

    // IOrvReport (COrvReportImpl) over typed members.
    std::string GetName() const;
    void SetName(std::string name);
    platform::com::ComPtr<IUnknown> GetMetaPatient() const { return model_.GetMetaPatient(); }
    void SetMetaPatient(platform::com::ComPtr<IUnknown> patient);
    std::string GetTitle() const { return model_.GetTitle().value_or(std::string()); }
    std::string GetTitleAdornments() const { return {}; }

    // IDispatch of every dispatch base: the control's dispatch table.
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID locale, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override;

    // IConnectionPointContainer: the control's own points and IOrvReportEvents.
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    // IOrvReportOnScreen
    HRESULT CommandEnabled(VELGRIDREPORTSLib::_E_REPORT_COMMAND command, std::int32_t* enabled) override;
    HRESULT CommandSupported(VELGRIDREPORTSLib::_E_REPORT_COMMAND command, std::int32_t* supported) override;
    HRESULT GetLegendElements(VELGRIDREPORTSLib::_S_LEGEND_OBJECT** elements, std::int16_t* count) override;
    HRESULT GetReportLegendPages(VELGRIDREPORTSLib::tagCAUUID* pages) override;
    HRESULT GetReportSettingsPages(VELGRIDREPORTSLib::tagCAUUID* pages) override;
    HRESULT SendCommand(VELGRIDREPORTSLib::_E_REPORT_COMMAND command) override;
    HRESULT Update(VELGRIDREPORTSLib::_S_REPORT_HINT* hint) override;

    // IOrvReportPrinted: the device context is a platform::gdi::CDC*, the
    // print information a platform::print::CPrintInfo*; the printed-grid
    // cycle. Before the dialog initialised: E_FAIL.
    HRESULT BeginPrinting(std::intptr_t dc, std::intptr_t printInfo) override;
    HRESULT EndPrinting(std::intptr_t dc, std::intptr_t printInfo) override;
    HRESULT PreparePrinting(std::int32_t* continuePrinting, std::intptr_t printInfo) override;
    HRESULT Print(std::intptr_t dc, std::intptr_t printInfo) override;
    HRESULT PrepareDC(std::intptr_t dc, std::intptr_t printInfo) override;

    // IOrvReportSettings: ALL and RANGE; the model's range.
    HRESULT get_DateRangeList(VELGRIDREPORTSLib::_E_DATE_RANGE** ranges, std::int16_t* count) override;
    HRESULT get_ShownMeasLevel(VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE* level) override;
    HRESULT put_ShownMeasLevel(VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE level) override;
    HRESULT get_DateRangeSubset(VELGRIDREPORTSLib::_E_DATE_RANGE* subset) override;
    HRESULT put_DateRangeSubset(VELGRIDREPORTSLib::_E_DATE_RANGE subset) override;
    HRESULT get_Compare(VELGRIDREPORTSLib::_E_COMPARE_TYPE* compare) override;
    HRESULT put_Compare(VELGRIDREPORTSLib::_E_COMPARE_TYPE compare) override;
    HRESULT GetDateRange(VELGRIDREPORTSLib::_E_DATE_RANGE* range, DATE* start, DATE* end) override;
    HRESULT PutDateRange(VELGRIDREPORTSLib::_E_DATE_RANGE range, DATE start, DATE end) override;

    // ILocale: loads the satellite of `locale` unless one is loaded, then
    // the model's name and range for it.
    HRESULT SetLocale(std::uint32_t locale) override;

    const platform::com::DispatchTable& DispatchMap() const override;
    void* DispatchSelf() override { return this; }

protected:
    std::vector<HostedControl> HostedControls() const override;
    void OnInitDialog() override;
    void OnSize(int cx, int cy) override;
    void OnDestroy() override;
    void OnAmbientChanged(DISPID id) override;
    void OnDraw(platform::gdi::CDC& dc, const platform::gdi::CRect& bounds, const platform::gdi::CRect& invalid) override;
    // Enter stays with the window that has the focus: it never presses a
    // default button of the dialog around the screen.
    bool ClaimsKey(int key) const override;

private:
    // Runs a command that may change the patient's data: a change notifies
    // property 1 (MetaPatient); a failure is logged and shown, and counts as
    // no change.
    void RunChange(const char* context, const std::function<bool()>& operation);
    bool OnNotify(unsigned id, unsigned code);
    bool ReadAmbientPalette();
    // Whether the screen's parts exist (a failed initialisation may lack them).
    bool HasParts() const;

    CRptCmnDiaryData model_;
    CRptOSDiaryData onScreen_;
    CRptPrintedDiaryData printed_;
    COrvUIHelper ui_;
    RecordDialogEditor recordDialog_{[this] { return ui_.GetPalette(); }};
    std::int32_t paletteNumber_ = 0;
    bool initialized_ = false;
    CDailyDiaryGridWnd* grid_ = nullptr;       // owned by the dialog widget
    CDlgReportDateRangeGroup* group_ = nullptr; // owned by the dialog widget
    QObject* notifyFilter_ = nullptr;           // owned by the dialog widget
    platform::com::ConnectionPoint reportEvents_;
};
