/*
 * Wraps each page in one template that adds the statics of a component class: its CLSID, its
 * interface map and its registry update. The wrapper derives from the page, so the page's own
 * overrides stay in force, and the aliases at the end tie each identifier to its script and page.
 * The trend and average-week pages differ only in the flag they give their shared base.
 */
#pragma once
// The module's settings pages as component classes: each page over its class
// identifier and registrar script (the pages are created by class identifier
// only: their scripts write no ProgID under the class key).
#include "reports/graph/src/GraphResources.h"
#include "reports/graph/src/pages/CReportAverageDayPage.h"
#include "reports/graph/src/pages/CReportOnePageSummaryPage.h"
#include "reports/graph/src/pages/CReportShowLevelPage.h"
#include "reports/graph/src/pages/CReportTargetRangePage.h"
#include "reports/graph/src/pages/CReportTimeRangeOnlyPage.h"

#include "VelGraphReports/VelGraphReports.h"
#include "VelUtilities/Registration.h"
#include "platform/com/ComModule.h"

// Id is a reference argument, so it has to name a constant with static storage, not a temporary.
// Each combination of arguments is a type of its own with its own statics.
template <const CLSID& Id, unsigned Script, class Page>
class CGraphSettingsPage : public Page {
public:
    // Copied at compile time, so the constant behind Id must have a value the compiler can see.
    static constexpr CLSID Clsid = Id;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        // Only these two interfaces are listed; a page that implements a further one needs it
        // entered here as well.
        return platform::com::InterfaceMapOf<CGraphSettingsPage, IPropertyPage, IPropertyNotifySink>();
    }
    static HRESULT UpdateRegistry(bool registering)
    {
        return CRegistration::UpdateRegistry(platform::com::ThisComModule(), Script, registering);
    }

    // Hands its arguments on to the page. With none it uses the page's default constructor, which
    // the two classes below provide by fixing their flag.
    template <class... A>
    explicit CGraphSettingsPage(A&&... args) : Page(std::forward<A>(args)...)
    {
    }
};

// The trend's page hands the range to its shown-level dialog; the average week's does not.
class CReportTrendPage : public CReportShowLevelPage {
public:
    // With true the base calls PassDates at set-up, after a user's pick and after a reload.
    CReportTrendPage() : CReportShowLevelPage(true) {}
};
class CReportAverageWeekPage : public CReportShowLevelPage {
public:
    // With false those three calls are skipped, and the base never calls PutDates.
    CReportAverageWeekPage() : CReportShowLevelPage(false) {}
};

using CoReportTrendPropertyPage =
    CGraphSettingsPage<VELGRAPHREPORTSLib::CLSID_CoReportTrendPropertyPage, kTrendPageScript, CReportTrendPage>;
using CoReportAvgDayPropertyPage =
    CGraphSettingsPage<VELGRAPHREPORTSLib::CLSID_CoReportAvgDayPropertyPage, kAverageDayPageScript, CReportAverageDayPage>;
using CoReportAvgWeekPropertyPage = CGraphSettingsPage<VELGRAPHREPORTSLib::CLSID_CoReportAvgWeekPropertyPage,
                                                       kAverageWeekPageScript, CReportAverageWeekPage>;
using CoReportTargetRangePropertyPage = CGraphSettingsPage<VELGRAPHREPORTSLib::CLSID_CoReportTargetRangePropertyPage,
                                                           kTargetRangePageScript, CReportTargetRangePage>;
using CoReportTimeRangeOnlyPropertyPage =
    CGraphSettingsPage<VELGRAPHREPORTSLib::CLSID_CoReportTimeRangeOnlyPropertyPage, kTimeRangeOnlyPageScript,
                       CReportTimeRangeOnlyPage>;
using CoReportOnePageSummaryPropertyPage =
    CGraphSettingsPage<VELGRAPHREPORTSLib::CLSID_CoReportOnePageSummaryPropertyPage, kOnePageSummaryPageScript,
                       CReportOnePageSummaryPage>;
