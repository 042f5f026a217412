#include "app/shell/screens/ReportControlSettings.h"

#include "VelGraphReports/VelGraphReports.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchBinding.h"
#include "platform/com/DispatchDriver.h"

using namespace VELGRIDREPORTSLib;
using namespace VELGRAPHREPORTSLib;
using platform::com::ComPtr;

namespace {

// Positions in the settings numbers.
constexpr std::size_t c_range = 0, c_start = 1, c_end = 7, c_level = 13, c_compare = 14, c_subset = 15,
                      c_firstGraph = 16, c_perGraph = 5;
// The per-graph members in the order of their numbers.
constexpr DISPID c_graphMembers[c_perGraph] = {
    OrvOnePageReportSettingsDisp::GraphType, OrvOnePageReportSettingsDisp::ShownMeasLevel,
    OrvOnePageReportSettingsDisp::dateRange, OrvOnePageReportSettingsDisp::DateRangeSubset,
    OrvOnePageReportSettingsDisp::Compare};

bool NotImplemented(HRESULT hr) { return hr == E_NOTIMPL || hr == DISP_E_MEMBERNOTFOUND; }

// False for a member the control does not implement; raises any other failure.
bool Done(HRESULT hr)
{
    if (SUCCEEDED(hr)) return true;
    if (NotImplemented(hr)) return false;
    platform::com::ThrowComError(hr);
}

template <class Call>
void Tolerating(Call call)
{
    try {
        call();
    } catch (const platform::com::ComError& e) {
        if (!NotImplemented(e.Code())) throw;
    }
}

std::uint32_t Number(std::int32_t value) { return static_cast<std::uint32_t>(value); }
template <class E>
E Enum(std::uint32_t number)
{
    return static_cast<E>(static_cast<std::int32_t>(number));
}

ComPtr<IDispatch> OnePageSettings(IUnknown* control)
{
    ComPtr<IDispatch> graphs;
    control->QueryInterface(DIID_IOrvOnePageReportSettings, graphs.ReleaseAndGetVoidAddress());
    return graphs;
}

} // namespace

SettingsNumbers ReadControlSettings(IUnknown* control)
{
    if (!control) platform::com::ThrowComError(E_POINTER);
    SettingsNumbers n{};
    ComPtr<IOrvReportSettings> settings;
    if (SUCCEEDED(control->QueryInterface(&settings))) {
        _E_DATE_RANGE range = DATERANGE_NONE;
        DATE start = 0, end = 0;
        if (Done(settings->GetDateRange(&range, &start, &end))) {
            n[c_range] = Number(range);
            SplitSettingsDate(start, &n[c_start]);
            SplitSettingsDate(end, &n[c_end]);
        }
        _E_SETTINGS_DATA_TYPE level = SDT_INDIVIDUAL;
        if (Done(settings->get_ShownMeasLevel(&level))) n[c_level] = Number(level);
        _E_COMPARE_TYPE compare = CT_BEFOREMEALS_V_AFTERMEALS;
        if (Done(settings->get_Compare(&compare))) n[c_compare] = Number(compare);
        _E_DATE_RANGE subset = DATERANGE_NONE;
        if (Done(settings->get_DateRangeSubset(&subset))) n[c_subset] = Number(subset);
    }
    if (ComPtr<IDispatch> graphs = OnePageSettings(control)) {
        const platform::com::DispatchDriver driver(graphs);
        for (std::int32_t graph = OPG_ONE; graph <= OPG_THREE; ++graph)
            for (std::size_t k = 0; k < c_perGraph; ++k)
                Tolerating([&] {
                    platform::com::Variant value =
                        driver.Invoke(c_graphMembers[k], DISPATCH_PROPERTYGET, {platform::com::Variant(graph)});
                    platform::com::Variant number;
                    platform::com::CheckHr(platform::com::CoerceTo(VT_I4, value, number));
                    n[c_firstGraph + c_perGraph * graph + k] = Number(number.lVal);
                });
    }
    return n;
}

bool WriteControlSettings(IUnknown* control, const SettingsNumbers& n)
{
    if (!control) platform::com::ThrowComError(E_POINTER);
    ComPtr<IOrvReportSettings> settings;
    if (FAILED(control->QueryInterface(&settings))) return true;
    const auto start = BuildSettingsDate(&n[c_start]);
    const auto end = BuildSettingsDate(&n[c_end]);
    if (!start || !end) return false;
    Done(settings->PutDateRange(Enum<_E_DATE_RANGE>(n[c_range]), *start, *end));
    Done(settings->put_ShownMeasLevel(Enum<_E_SETTINGS_DATA_TYPE>(n[c_level])));
    Done(settings->put_Compare(Enum<_E_COMPARE_TYPE>(n[c_compare])));
    Done(settings->put_DateRangeSubset(Enum<_E_DATE_RANGE>(n[c_subset])));
    if (ComPtr<IDispatch> graphs = OnePageSettings(control)) {
        const platform::com::DispatchDriver driver(graphs);
        for (std::int32_t graph = OPG_ONE; graph <= OPG_THREE; ++graph)
            for (std::size_t k = 0; k < c_perGraph; ++k)
                Tolerating([&] {
                    const auto value = static_cast<std::int32_t>(n[c_firstGraph + c_perGraph * graph + k]);
                    driver.Invoke(c_graphMembers[k], DISPATCH_PROPERTYPUT,
                                  {platform::com::Variant(graph), platform::com::Variant(value)});
                });
    }
    return true;
}
