/*
 * Exposes the one-page summary as a control whose per-graph settings are indexed properties,
 * answered by hand ahead of the base's dispatch. A call goes through Invoke to InvokeGraphMember,
 * which unpacks the arguments and either reads the model's settings or passes the value to
 * PutGraphMember; that stores it and, where needed, lays the screen out again. The scroll bar is
 * made after the base's window parts, and its events are passed to the on-screen part.
 */
#include "reports/graph/src/CoOnePageSummaryReport.h"

#include "reports/graph/src/CReportChartOnePageSummary.h"

#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/Registration.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"
#include "platform/com/DispatchBinding.h"
#include "platform/com/Variant.h"
#include "platform/ui/GdiHandleNumbers.h"

#include <QString>
#include <QWidget>

#include <utility>

namespace com = platform::com;
using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;

HRESULT CoOnePageSummaryReport::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(com::ThisComModule(), kOnePageSummaryScript, registering);
}

CoOnePageSummaryReport::CoOnePageSummaryReport()
    : CGraphReportControl(std::make_unique<CReportCommonOnePageSummary>(), std::make_unique<CReportChartOnePageSummary>(),
                          std::make_unique<CReportOnScreenOnePageSummary>())
{
}

CReportCommonOnePageSummary& CoOnePageSummaryReport::Summary()
{
    // The static casts here and in Screen hold because the constructor gives the base exactly
    // these types; changing what it passes means changing both.
    return static_cast<CReportCommonOnePageSummary&>(Model());
}

CReportOnScreenOnePageSummary& CoOnePageSummaryReport::Screen()
{
    return static_cast<CReportOnScreenOnePageSummary&>(OnScreen());
}

HRESULT CoOnePageSummaryReport::QueryInterfaceFallback(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    // The settings interface is a dispatch interface, called only through IDispatch, so the
    // control's own IDispatch can stand for it. GetIDsOfNames and Invoke below then have to know
    // its members.
    if (iid != DIID_IOrvOnePageReportSettings) return E_NOINTERFACE;
    // The cast names the COleControl base first to fix which path to IDispatch is taken.
    auto* dispatch = static_cast<IDispatch*>(static_cast<platform::ui::COleControl*>(this));
    dispatch->AddRef();
    *object = dispatch;
    return S_OK;
}

HRESULT CoOnePageSummaryReport::GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID locale, DISPID* ids)
{
    static const std::pair<const char*, DISPID> kMembers[] = {
        {"GraphType", OrvOnePageReportSettingsDisp::GraphType},
        {"ShownMeasLevel", OrvOnePageReportSettingsDisp::ShownMeasLevel},
        {"dateRange", OrvOnePageReportSettingsDisp::dateRange},
        {"DateRangeSubset", OrvOnePageReportSettingsDisp::DateRangeSubset},
        {"Compare", OrvOnePageReportSettingsDisp::Compare},
    };
    // Only the first name can be a member; further ones would be argument names. A name that is
    // not in the table goes on to the base.
    if (names && ids && count > 0 && names[0]) {
        const QString name = QString::fromUtf16(names[0]);
        for (const auto& [member, id] : kMembers) {
            if (name.compare(QLatin1String(member), Qt::CaseInsensitive) != 0) continue;
            ids[0] = id;
            // The members take no named arguments.
            for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
            // The member's id is still filled in when argument names were passed, but the answer
            // says that not every name was known.
            return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
        }
    }
    return CGraphReportControl::GetIDsOfNames(iid, names, count, locale, ids);
}

HRESULT CoOnePageSummaryReport::Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                       VARIANT* result, EXCEPINFO* exception, UINT* argError)
{
    // Relies on the five ids being consecutive, with GraphType the lowest and Compare the highest.
    // A member added outside that range would go to the base.
    if (id < OrvOnePageReportSettingsDisp::GraphType || id > OrvOnePageReportSettingsDisp::Compare)
        return CGraphReportControl::Invoke(id, iid, locale, flags, params, result, exception, argError);
    return Guarded([&] { return InvokeGraphMember(id, flags, params, result); });
}

HRESULT CoOnePageSummaryReport::InvokeGraphMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result)
{
    if (!params) return E_POINTER;
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    // A write takes the place and the value, a read only the place.
    if (params->cArgs != (put ? 2u : 1u)) return DISP_E_BADPARAMCOUNT;
    // The arguments come last first: the place is the last one.
    com::Variant place, value;
    // Setting GraphType(1) = 2 arrives as rgvarg[0] = 2 and rgvarg[1] = 1, so the place is at
    // cArgs - 1 for reads and writes alike.
    if (FAILED(com::CoerceTo(VT_I4, params->rgvarg[params->cArgs - 1], place))) return DISP_E_TYPEMISMATCH;
    if (put) {
        if (FAILED(com::CoerceTo(VT_I4, params->rgvarg[0], value))) return DISP_E_TYPEMISMATCH;
        PutGraphMember(id, place.lVal, value.lVal);
        return S_OK;
    }
    // Checked only for reads, as a write returns no value and may come without a result.
    if (!result) return E_POINTER;
    const CReportCommonOnePageSummary::GraphSettings& graph = Summary().Graph(place.lVal);
    std::int32_t member = 0;
    switch (id) {
    case OrvOnePageReportSettingsDisp::GraphType: member = graph.type; break;
    case OrvOnePageReportSettingsDisp::ShownMeasLevel: member = graph.level; break;
    case OrvOnePageReportSettingsDisp::dateRange: member = graph.range; break;
    case OrvOnePageReportSettingsDisp::DateRangeSubset: member = graph.dayFilter; break;
    // Invoke lets only the five members through, so what remains here is Compare. The same holds
    // for the default in PutGraphMember.
    default: member = graph.compare; break;
    }
    *result = com::Variant(static_cast<LONG>(member));
    return S_OK;
}

void CoOnePageSummaryReport::PutGraphMember(DISPID id, int place, std::int32_t value)
{
    CReportCommonOnePageSummary& summary = Summary();
    switch (id) {
    case OrvOnePageReportSettingsDisp::GraphType:
        summary.PutGraphType(place, static_cast<_E_GRAPH_TYPE>(value));
        // LayoutAgain comes after the model has the new value, because the layout asks the model
        // and its chart set how much height the graphs need.
        Screen().LayoutAgain();
        // 16 is the notice on which the legend page reads its elements again and takes a new size.
        BoundPropertyChanged(16);
        break;
    case OrvOnePageReportSettingsDisp::ShownMeasLevel:
        summary.PutGraphLevel(place, static_cast<_E_SETTINGS_DATA_TYPE>(value));
        Screen().LayoutAgain();
        break;
    case OrvOnePageReportSettingsDisp::dateRange:
        summary.PutGraphDateRange(place, static_cast<_E_DATE_RANGE>(value));
        break;
    case OrvOnePageReportSettingsDisp::DateRangeSubset:
        summary.PutGraphDayFilter(place, static_cast<_E_DATE_RANGE>(value));
        Screen().LayoutAgain();
        break;
    default:
        summary.PutGraphCompare(place, static_cast<_E_COMPARE_TYPE>(value));
        Screen().LayoutAgain();
        break;
    }
}

HRESULT CoOnePageSummaryReport::PutDateRange(_E_DATE_RANGE range, DATE start, DATE end)
{
    const HRESULT hr = CGraphReportControl::PutDateRange(range, start, end);
    // A range the base refused leaves the layout untouched.
    if (SUCCEEDED(hr)) Screen().LayoutAgain();
    return hr;
}

void CoOnePageSummaryReport::Rebuild(_S_REPORT_HINT* hint)
{
    Summary().SetActive();
    CGraphReportControl::Rebuild(hint);
}

void CoOnePageSummaryReport::OnCreate()
{
    CGraphReportControl::OnCreate();
    // Without the statistics the window's parts were not made: no scroll bar either.
    if (!StandardStatsSite()) return;
    // A bar that cannot be made is logged and the control goes on without it: the charts then take
    // the full width and scroll commands have no effect.
    try {
        CreateScrollBar();
    } catch (const com::ComError& error) {
        LogError(error.Code(), "CoOnePageSummaryReport scroll bar creation", nullptr);
    }
}

void CoOnePageSummaryReport::CreateScrollBar()
{
    auto* bar = new CPelScroll; // the control's window owns it once made
    // The empty rectangle is enough, since the LayoutReport call below gives the bar its place.
    if (!bar->Create(nullptr, "", VelUtilities::WS_CHILD | VelUtilities::WS_VISIBLE, {0, 0, 0, 0}, Widget(),
                     kScrollBarId)) {
        // The error is kept by the bar, so it has to be read before the bar is deleted. A bar that
        // failed to be made has no window to own it and is deleted here.
        const HRESULT hr = bar->CreateError();
        delete bar;
        com::ThrowComError(hr, "the scroll bar cannot be made");
    }
    bar->SetPalette(static_cast<LONG>(platform::ui::HandleNumber(OnScreen().GetPalette())));
    bar->SetBackColor(COrvScheme::GetRGBColor(COrvScheme::CLR_DLG_GRID_HEADER));
    bar->SetScrollType(1);
    // The on-screen part must know the bar before the layout, which narrows the charts by its
    // width and sets its range, position and steps.
    Screen().SetScrollBar(bar);
    Screen().LayoutReport(platform::gdi::CSize{Widget()->width(), Widget()->height()});
    // Last, as the window's parts are all made: the bar's Scroll event moves the charts.
    bar->Events().On(PelControlsLib::PelScrollDisp::Scroll, [this](LONG position) { Screen().OnScroll(position); });
}
