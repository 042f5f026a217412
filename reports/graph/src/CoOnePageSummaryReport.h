#pragma once
// The one-page summary report control: the family's control over the
// summary's model and its scrolling on-screen part. It adds the per-graph
// settings (IOrvOnePageReportSettings, reached through the control's
// IDispatch: each member takes the place 0 to 2 first; another place is
// E_INVALIDARG and changes nothing) and the scroll bar at the right of its
// window. The report becomes active at the host's first update: settings
// put before it are only stored.
#include "reports/graph/src/CGraphReportControl.h"
#include "reports/graph/src/CReportCommonOnePageSummary.h"
#include "reports/graph/src/CReportOnScreenOnePageSummary.h"
#include "reports/graph/src/GraphResources.h"

#include "VelGraphReports/VelGraphReports.h"

class CoOnePageSummaryReport : public CGraphReportControl {
public:
    static constexpr CLSID Clsid = VELGRAPHREPORTSLib::CLSID_CoOnePageSummaryReport;
    // The scroll bar's control id on the report's window.
    static constexpr int kScrollBarId = 181;

    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return GraphInterfaceMap<CoOnePageSummaryReport>();
    }
    static HRESULT UpdateRegistry(bool registering);

    CoOnePageSummaryReport();

    // IOrvOnePageReportSettings answers as the control's IDispatch.
    HRESULT QueryInterfaceFallback(REFIID iid, void** object);

    // The per-graph members' names (case ignored) give their DISPIDs, the
    // rest as every report's.
    HRESULT GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID locale, DISPID* ids) override;
    // The per-graph members by their DISPIDs (11 to 15), the rest as every
    // report's.
    HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override;

    // The base's, then the report laid out again.
    HRESULT PutDateRange(VELGRIDREPORTSLib::_E_DATE_RANGE range, DATE start, DATE end) override;

protected:
    const CLSID* SettingsPage() const override { return &VELGRAPHREPORTSLib::CLSID_CoReportOnePageSummaryPropertyPage; }
    void OnCreate() override;
    // Makes the report active before the base's rebuild.
    void Rebuild(VELGRIDREPORTSLib::_S_REPORT_HINT* hint) override;

private:
    CReportCommonOnePageSummary& Summary();
    CReportOnScreenOnePageSummary& Screen();
    void CreateScrollBar();
    // Gets (into `result`) or puts one per-graph member.
    HRESULT InvokeGraphMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);
    void PutGraphMember(DISPID id, int place, std::int32_t value);
};
