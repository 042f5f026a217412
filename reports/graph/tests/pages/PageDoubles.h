/*
 * Lets a settings page run against a site and a report held in memory. A page reads and writes the
 * report through IOrvReportSettings or, when onePage is set, can also reach three places through
 * late-bound Invoke. A put stores its value before logging it, so a test can check both the state
 * left behind and the order of the calls, and a later get returns the stored value. Puts do not
 * notify anyone: a test calls Fire itself once the page has advised its sink.
 */
#pragma once
// Doubles for the settings pages' tests: a page site that records what the
// page tells it, and a report that answers its settings from plain members
// and writes every put and command into a log ("ShownMeasLevel 1",
// "GraphType 0=2", "PutDateRange 5"), with a property-notice connection
// point the test fires through. As a one-page summary it also answers the
// per-place settings (first argument: the place).
#include "VelGraphReports/VelGraphReports.h"
#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/ControlInterfaces.h"
#include "platform/com/Variant.h"

#include <array>
#include <string>
#include <vector>

namespace page_testing {

class TestPageSite : public platform::com::ComObjectRoot, public IPropertyPageSite {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<TestPageSite, IPropertyPageSite>();
    }
    HRESULT OnStatusChange(DWORD flags) override
    {
        // Keeps repeated flags too, so a test can count the page's reports as well as see their
        // order.
        statuses.push_back(flags);
        return S_OK;
    }
    HRESULT GetLocaleID(LCID* lcid) override
    {
        if (!lcid) return E_POINTER;
        *lcid = locale;
        return S_OK;
    }
    HRESULT GetPageContainer(IUnknown** container) override
    {
        *container = nullptr;
        // The out pointer is cleared although the call fails, as COM expects of a failing method
        // with an interface result.
        return E_NOTIMPL;
    }
    HRESULT TranslateAccelerator(MSG*) override { return E_NOTIMPL; }

    LCID locale = 1033;
    std::vector<DWORD> statuses;
};

class FakeReport : public platform::com::ComObjectRoot,
                   public VELGRIDREPORTSLib::IOrvReportSettings,
                   public VELGRIDREPORTSLib::IOrvReportOnScreen,
                   public IConnectionPointContainer {
public:
    // The fields stand in the order of dispatch identifiers 11 to 15, which Member maps onto them.
    struct Place {
        long type, level, range, filter, compare;
    };

    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        // IDispatch is mapped by way of IOrvReportSettings, the same base that
        // QueryInterfaceFallback casts through.
        return platform::com::InterfaceMapOf<FakeReport, VELGRIDREPORTSLib::IOrvReportSettings,
                                             VELGRIDREPORTSLib::IOrvReportOnScreen, IConnectionPointContainer,
                                             platform::com::Via<IDispatch, VELGRIDREPORTSLib::IOrvReportSettings>>();
    }
    HRESULT QueryInterfaceFallback(REFIID iid, void** object)
    {
        *object = nullptr;
        // With onePage false the report refuses this interface, which is how a page can tell a
        // single report from a summary. The flag has to be set before the page asks.
        if (!onePage || iid != VELGRAPHREPORTSLib::DIID_IOrvOnePageReportSettings) return E_NOINTERFACE;
        // A dispinterface has no methods beyond those of IDispatch, so the report's own IDispatch
        // pointer can answer for it. The inner cast picks the base it is taken from.
        auto* dispatch = static_cast<IDispatch*>(static_cast<VELGRIDREPORTSLib::IOrvReportSettings*>(this));
        dispatch->AddRef();
        *object = dispatch;
        return S_OK;
    }
    // Releases the sinks still advised when the report itself goes.
    void FinalRelease() { notify_.UnadviseAll(); }

    // Tells the advised pages that `dispid` changed.
    void Fire(DISPID dispid) { platform::com::FireOnChanged(notify_, dispid); }
    // Shows whether a page has advised its sink and whether it has withdrawn it again.
    size_t Listeners() const { return notify_.Count(); }

    // IDispatch: the per-place settings only.
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Handles get and put of the five per-place settings. Arguments are read as lVal without
    // conversion, so callers must pass them as VT_I4, and a put needs two of them.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT*) override
    {
        if (!onePage || id < 11 || id > 15 || !params || params->cArgs < 1) return DISP_E_MEMBERNOTFOUND;
        // Automation passes arguments in reverse, so the first one, the place, is last in the
        // array. Setting GraphType of place 0 to 2 arrives as rgvarg[1] = 0 and rgvarg[0] = 2 and
        // is logged as "GraphType 0=2".
        const long place = params->rgvarg[params->cArgs - 1].lVal;
        if (place < 0 || place > 2) return E_INVALIDARG;
        // A reference into the place, so that the put below writes the stored setting and the get
        // reads it.
        long& member = Member(places[place], id);
        if (flags & DISPATCH_PROPERTYPUT) {
            member = params->rgvarg[0].lVal;
            log.push_back(std::string(kNames[id - 11]) + " " + std::to_string(place) + "=" + std::to_string(member));
            return S_OK;
        }
        *result = platform::com::Variant(LONG(member));
        return S_OK;
    }

    // IOrvReportSettings
    HRESULT get_DateRangeList(VELGRIDREPORTSLib::_E_DATE_RANGE** list, std::int16_t* count) override
    {
        *list = static_cast<VELGRIDREPORTSLib::_E_DATE_RANGE*>(
            CoTaskMemAlloc(sizeof(VELGRIDREPORTSLib::_E_DATE_RANGE) * offered.size()));
        // The array passes to the caller, who frees it with CoTaskMemFree. The default offer
        // yields six entries.
        for (size_t i = 0; i < offered.size(); ++i) (*list)[i] = offered[i];
        *count = static_cast<std::int16_t>(offered.size());
        return S_OK;
    }
    HRESULT get_ShownMeasLevel(VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE* value) override
    {
        *value = level;
        return S_OK;
    }
    HRESULT put_ShownMeasLevel(VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE value) override
    {
        level = value;
        // Logged without a place, unlike the entries from Invoke: "ShownMeasLevel 1" came through
        // this interface, "ShownMeasLevel 0=1" through the per-place settings.
        log.push_back("ShownMeasLevel " + std::to_string(value));
        return S_OK;
    }
    HRESULT get_DateRangeSubset(VELGRIDREPORTSLib::_E_DATE_RANGE* value) override
    {
        *value = subset;
        return S_OK;
    }
    HRESULT put_DateRangeSubset(VELGRIDREPORTSLib::_E_DATE_RANGE value) override
    {
        subset = value;
        log.push_back("DateRangeSubset " + std::to_string(value));
        return S_OK;
    }
    HRESULT get_Compare(VELGRIDREPORTSLib::_E_COMPARE_TYPE* value) override
    {
        *value = compare;
        return S_OK;
    }
    HRESULT put_Compare(VELGRIDREPORTSLib::_E_COMPARE_TYPE value) override
    {
        compare = value;
        log.push_back("Compare " + std::to_string(value));
        return S_OK;
    }
    HRESULT GetDateRange(VELGRIDREPORTSLib::_E_DATE_RANGE* r, DATE* s, DATE* e) override
    {
        *r = range;
        *s = start;
        *e = end;
        return S_OK;
    }
    HRESULT PutDateRange(VELGRIDREPORTSLib::_E_DATE_RANGE r, DATE s, DATE e) override
    {
        range = r;
        start = s;
        end = e;
        // Only the range enters the log; a test that cares about the dates reads start and end.
        log.push_back("PutDateRange " + std::to_string(r));
        return S_OK;
    }

    // IOrvReportOnScreen: commands only.
    HRESULT CommandEnabled(VELGRIDREPORTSLib::_E_REPORT_COMMAND, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT CommandSupported(VELGRIDREPORTSLib::_E_REPORT_COMMAND, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetLegendElements(VELGRIDREPORTSLib::_S_LEGEND_OBJECT**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetReportLegendPages(VELGRIDREPORTSLib::tagCAUUID*) override { return E_NOTIMPL; }
    HRESULT GetReportSettingsPages(VELGRIDREPORTSLib::tagCAUUID* pages) override
    {
        // Without a settings page the report acts as one that has none to offer. Otherwise it
        // returns a single identifier in memory the caller must free with CoTaskMemFree.
        if (!settingsPage) return E_NOTIMPL;
        pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
        pages->pElems[0] = *settingsPage;
        pages->cElems = 1;
        return S_OK;
    }
    HRESULT SendCommand(VELGRIDREPORTSLib::_E_REPORT_COMMAND command) override
    {
        // A command is only recorded; it changes none of the settings.
        log.push_back("SendCommand " + std::to_string(command));
        return S_OK;
    }
    HRESULT Update(VELGRIDREPORTSLib::_S_REPORT_HINT*) override { return S_OK; }

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override
    {
        return platform::com::EnumConnectionPointsOf({&notify_}, points);
    }
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override
    {
        return platform::com::FindConnectionPointIn({&notify_}, iid, point);
    }

    bool onePage = false;
    // Not owned: the identifier pointed to must outlive the report's use of it.
    const CLSID* settingsPage = nullptr;
    std::vector<VELGRIDREPORTSLib::_E_DATE_RANGE> offered{
        VELGRIDREPORTSLib::DATERANGE_PAST_24_HR,  VELGRIDREPORTSLib::DATERANGE_PAST_48_HR,
        VELGRIDREPORTSLib::DATERANGE_PAST_7_DAYS, VELGRIDREPORTSLib::DATERANGE_PAST_14_DAYS,
        VELGRIDREPORTSLib::DATERANGE_PAST_30_DAYS, VELGRIDREPORTSLib::DATERANGE_RANGE};
    VELGRIDREPORTSLib::_E_DATE_RANGE range = VELGRIDREPORTSLib::DATERANGE_RANGE;
    DATE start = 46000.0;
    // The fraction of a DATE is the time of day, and 86399 of 86400 seconds is 23:59:59. With
    // start at midnight of day 46000, the default range covers eleven whole days.
    DATE end = 46010.0 + 86399.0 / 86400.0;
    VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE level = VELGRIDREPORTSLib::SDT_INDIVIDUAL;
    VELGRIDREPORTSLib::_E_DATE_RANGE subset = static_cast<VELGRIDREPORTSLib::_E_DATE_RANGE>(7);
    VELGRIDREPORTSLib::_E_COMPARE_TYPE compare = static_cast<VELGRIDREPORTSLib::_E_COMPARE_TYPE>(0);
    // Values follow the field order of Place: place 1 has type 2, level 1, range 4, filter 7 and
    // compare 0.
    std::array<Place, 3> places{{{1, 0, 4, 7, 0}, {2, 1, 4, 7, 0}, {4, 0, 4, 7, 0}}};
    std::vector<std::string> log;

private:
    // Indexed by dispatch identifier minus 11, so the order must match the switch in Member, and a
    // further setting also needs the range check in Invoke widened.
    static constexpr const char* kNames[] = {"GraphType", "ShownMeasLevel", "dateRange", "DateRangeSubset", "Compare"};
    static long& Member(Place& place, DISPID id)
    {
        switch (id) {
        case 11: return place.type;
        case 12: return place.level;
        case 13: return place.range;
        case 14: return place.filter;
        // Stands for 15: Invoke has already turned away identifiers outside 11 to 15.
        default: return place.compare;
        }
    }

    // The report's single connection point, which both container methods offer and Fire sends
    // through.
    platform::com::ConnectionPoint notify_{this, IPropertyNotifySink::Iid};
};

} // namespace page_testing
