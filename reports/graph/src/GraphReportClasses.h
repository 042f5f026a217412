/*
 * Builds five COM report controls from one template, where the template arguments are the only
 * difference between them. Each alias fixes a class identifier, a registrar script number, a
 * model, a printed report and a settings page. On construction the model and the printed report go
 * to the base control, which carries the shared behaviour. The static members need no instance, so
 * a class can be registered before any control of it exists.
 */
#pragma once
// The module's report controls: the family's control over each report's
// model, with its class identifier and registrar script.
#include "reports/graph/src/CGraphReportControl.h"
#include "reports/graph/src/CReportChartAverageDay.h"
#include "reports/graph/src/CReportChartAverageWeek.h"
#include "reports/graph/src/CReportChartHypo.h"
#include "reports/graph/src/CReportChartTargetRange.h"
#include "reports/graph/src/CReportChartTrend.h"
#include "reports/graph/src/CReportCommonAverageDay.h"
#include "reports/graph/src/CReportCommonAverageWeek.h"
#include "reports/graph/src/CReportCommonHypoMeasurements.h"
#include "reports/graph/src/CReportCommonTargetRange.h"
#include "reports/graph/src/CReportCommonTrend.h"
#include "reports/graph/src/GraphResources.h"

#include "VelUtilities/Registration.h"
#include "platform/com/ComObject.h"

// Id and Page are references, so their arguments must be objects of static storage duration. Each
// distinct set of arguments is a class of its own, with its own Clsid and interface map.
template <const CLSID& Id, unsigned Script, class ReportModel, class PrintedReport, const CLSID& Page>
class CGraphReport : public CGraphReportControl {
public:
    static constexpr CLSID Clsid = Id;
    static const platform::com::InterfaceEntry* InterfaceMap() { return GraphInterfaceMap<CGraphReport>(); }
    // Script is a resource number in this module, such as 128 for the trend report; the flag
    // decides between registering and unregistering with that same script.
    static HRESULT UpdateRegistry(bool registering)
    {
        return CRegistration::UpdateRegistry(platform::com::ThisComModule(), Script, registering);
    }

    // Each control gets its own pair and hands ownership to the base; both types must therefore be
    // default constructible.
    CGraphReport() : CGraphReportControl(std::make_unique<ReportModel>(), std::make_unique<PrintedReport>()) {}

protected:
    const CLSID* SettingsPage() const override { return &Page; }
};

using CoTrendReport = CGraphReport<VELGRAPHREPORTSLib::CLSID_CoTrendReport, kTrendScript, CReportCommonTrend,
                                   CReportChartTrend, VELGRAPHREPORTSLib::CLSID_CoReportTrendPropertyPage>;
using CoAverageWeekReport =
    CGraphReport<VELGRAPHREPORTSLib::CLSID_CoAverageWeekReport, kAverageWeekScript, CReportCommonAverageWeek,
                 CReportChartAverageWeek, VELGRAPHREPORTSLib::CLSID_CoReportAvgWeekPropertyPage>;
using CoAverageDayReport =
    CGraphReport<VELGRAPHREPORTSLib::CLSID_CoAverageDayReport, kAverageDayScript, CReportCommonAverageDay,
                 CReportChartAverageDay, VELGRAPHREPORTSLib::CLSID_CoReportAvgDayPropertyPage>;
using CoTargetRangeReport =
    CGraphReport<VELGRAPHREPORTSLib::CLSID_CoTargetRangeReport, kTargetRangeScript, CReportCommonTargetRange,
                 CReportChartTargetRange, VELGRAPHREPORTSLib::CLSID_CoReportTargetRangePropertyPage>;
using CoHypoMeasurementsReport =
    CGraphReport<VELGRAPHREPORTSLib::CLSID_CoHypoMeasurementsReport, kHypoMeasurementsScript,
                 CReportCommonHypoMeasurements, CReportChartHypo,
                 VELGRAPHREPORTSLib::CLSID_CoReportTimeRangeOnlyPropertyPage>;
