#pragma once
// Stand-ins for the report controls, created by class identifier through the
// component runtime as the views create the real ones. Each class identifier
// of the screen tables is served by a stand-in of one kind: with both
// settings interfaces (the one-page summary), with IOrvReportSettings alone
// (the graph reports), with IOrvReportSettings whose levels, comparison and
// day filter are not implemented (the grid reports), with the per-graph
// settings alone, or with neither (the report screens). Every stand-in keeps
// what was put into it, so tests can read its settings back.
#include "VelGraphReports/VelGraphReports.h"
#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"

#include <array>
#include <string>

namespace shell_testing {

enum class StandInKind { Both, SettingsOnly, GridSettings, GraphsOnly, None };

// What a stand-in holds; equal holdings mean equal settings.
struct ReportState {
    VELGRIDREPORTSLib::_E_DATE_RANGE range = VELGRIDREPORTSLib::DATERANGE_PAST_14_DAYS;
    DATE start = 37257.0; // 2002-01-01
    DATE end = 37271.5;   // 2002-01-15 12:00
    std::int32_t level = 0, compare = 0, subset = 7;
    std::array<std::array<std::int32_t, 5>, 3> graphs{{{1, 0, 4, 7, 0}, {2, 1, 4, 7, 0}, {4, 0, 4, 7, 0}}};
    friend bool operator==(const ReportState&, const ReportState&) = default;
};

class StandInReport : public platform::com::ComObjectRoot,
                      public VELGRIDREPORTSLib::IOrvReport,
                      public VELGRIDREPORTSLib::IOrvReportSettings {
public:
    using IOrvReport::QueryInterface;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<StandInReport, VELGRIDREPORTSLib::IOrvReport,
                                             platform::com::Via<IDispatch, VELGRIDREPORTSLib::IOrvReport>>();
    }
    // The settings interfaces as the kind has them; the per-graph settings
    // are reached through the control's dispatch interface.
    HRESULT QueryInterfaceFallback(REFIID iid, void** object)
    {
        *object = nullptr;
        if (iid == VELGRIDREPORTSLib::IOrvReportSettings::Iid && HasSettings())
            *object = static_cast<VELGRIDREPORTSLib::IOrvReportSettings*>(this);
        else if (iid == VELGRAPHREPORTSLib::DIID_IOrvOnePageReportSettings && HasGraphs())
            *object = static_cast<IDispatch*>(static_cast<VELGRIDREPORTSLib::IOrvReport*>(this));
        if (!*object) return E_NOINTERFACE;
        static_cast<IUnknown*>(*object)->AddRef();
        return S_OK;
    }

    StandInKind kind = StandInKind::None;
    ReportState state;
    std::string name;       // the last name put
    HRESULT failure = S_OK; // what GetDateRange and PutDateRange answer when set

    // IDispatch: the per-graph settings by DISPID, the place first.
    HRESULT GetTypeInfoCount(UINT* count) override { return *count = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        if (!HasGraphs() || id < 11 || id > 15) return DISP_E_MEMBERNOTFOUND;
        const bool put = flags & DISPATCH_PROPERTYPUT;
        if (params->cArgs != (put ? 2u : 1u)) return DISP_E_BADPARAMCOUNT;
        const VARIANT& place = params->rgvarg[put ? 1 : 0];
        if (place.vt != VT_I4 || place.lVal < 0 || place.lVal > 2) return E_INVALIDARG;
        std::int32_t& member = state.graphs[place.lVal][id - 11];
        if (put) {
            if (params->rgvarg[0].vt != VT_I4) return DISP_E_TYPEMISMATCH;
            member = params->rgvarg[0].lVal;
        } else {
            *result = platform::com::Variant(static_cast<LONG>(member));
        }
        return S_OK;
    }

    // IOrvReport
    HRESULT put_Name(BSTR text) override { return name = platform::com::BstrToUtf8(text), S_OK; }
    HRESULT put_MetaPatient(IUnknown*) override { return S_OK; }
    HRESULT get_Title(BSTR* title) override { return *title = nullptr, S_OK; }
    HRESULT get_TitleAdornments(BSTR* adornments) override { return *adornments = nullptr, S_OK; }

    // IOrvReportSettings
    HRESULT get_DateRangeList(VELGRIDREPORTSLib::_E_DATE_RANGE**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT get_ShownMeasLevel(VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE* v) override { return Get(state.level, v); }
    HRESULT put_ShownMeasLevel(VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE v) override { return Put(state.level, v); }
    HRESULT get_DateRangeSubset(VELGRIDREPORTSLib::_E_DATE_RANGE* v) override { return Get(state.subset, v); }
    HRESULT put_DateRangeSubset(VELGRIDREPORTSLib::_E_DATE_RANGE v) override { return Put(state.subset, v); }
    HRESULT get_Compare(VELGRIDREPORTSLib::_E_COMPARE_TYPE* v) override { return Get(state.compare, v); }
    HRESULT put_Compare(VELGRIDREPORTSLib::_E_COMPARE_TYPE v) override { return Put(state.compare, v); }
    HRESULT GetDateRange(VELGRIDREPORTSLib::_E_DATE_RANGE* range, DATE* start, DATE* end) override
    {
        if (FAILED(failure)) return failure;
        *range = state.range;
        *start = state.start;
        *end = state.end;
        return S_OK;
    }
    HRESULT PutDateRange(VELGRIDREPORTSLib::_E_DATE_RANGE range, DATE start, DATE end) override
    {
        if (FAILED(failure)) return failure;
        state.range = range;
        state.start = start;
        state.end = end;
        return S_OK;
    }

private:
    bool HasSettings() const { return kind != StandInKind::GraphsOnly && kind != StandInKind::None; }
    bool HasGraphs() const { return kind == StandInKind::Both || kind == StandInKind::GraphsOnly; }
    template <class E>
    HRESULT Get(std::int32_t member, E* out) const
    {
        if (kind == StandInKind::GridSettings) return E_NOTIMPL;
        *out = static_cast<E>(member);
        return S_OK;
    }
    template <class E>
    HRESULT Put(std::int32_t& member, E value)
    {
        if (kind == StandInKind::GridSettings) return E_NOTIMPL;
        member = value;
        return S_OK;
    }
};

// Serves `clsid` with stand-ins of `kind` for the rest of the process.
template <StandInKind kind>
HRESULT CreateStandIn(IUnknown* outer, REFIID iid, void** object)
{
    if (outer) return CLASS_E_NOAGGREGATION;
    platform::com::ComObject<StandInReport>* report = nullptr;
    HRESULT hr = platform::com::ComObject<StandInReport>::Create(&report);
    if (FAILED(hr)) return hr;
    report->kind = kind;
    hr = report->QueryInterface(iid, object);
    report->Release();
    return hr;
}

// A stand-in of the control that `clsid` names, through the component runtime.
inline platform::com::ComPtr<VELGRIDREPORTSLib::IOrvReport> CreateReport(const char* clsid)
{
    platform::com::ComPtr<VELGRIDREPORTSLib::IOrvReport> report;
    const auto id = platform::com::ParseGuid(clsid);
    if (id) report.CreateInstance(*id);
    return report;
}

inline StandInReport& StandIn(const platform::com::ComPtr<VELGRIDREPORTSLib::IOrvReport>& report)
{
    return *static_cast<StandInReport*>(report.Get());
}

} // namespace shell_testing
