#pragma once
// A report control for the views' tests, served by class identifier through
// the component runtime: it answers the report contract as the test scripts
// it (title, adornments, which interfaces and commands it has, which calls
// fail, the continue flag it gives) and logs every call it gets, in order.
// The script and the log are process-wide; ScopedReportScript resets them.
#include "VelGridReports/VelGridReports.h"
#include "VelOtherReports/VelOtherReports.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/gdi/CDC.h"
#include "platform/print/CPrintInfo.h"
#include "platform/ui/COleControl.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace shell_testing {

inline constexpr CLSID kTestReportClsid = platform::com::MakeGuid("{7E57AB1E-0001-4000-8000-00E0291C5B71}");
inline constexpr const char* kTestReportClsidText = "{7E57AB1E-0001-4000-8000-00E0291C5B71}";
// A class identifier no control is served under.
inline constexpr const char* kUnknownClsidText = "{7E57AB1E-00FF-4000-8000-00E0291C5B71}";

struct ReportScript {
    std::string title = "Daily Diary";
    std::string adornments;
    bool printed = true;
    bool onScreen = true;
    bool patientOverride = false;
    std::set<int> supported{VELGRIDREPORTSLib::RC_ADD, VELGRIDREPORTSLib::RC_EDIT, VELGRIDREPORTSLib::RC_DELETE,
                            VELGRIDREPORTSLib::RC_SCROLL_PAGE_DOWN};
    std::set<int> enabled{VELGRIDREPORTSLib::RC_ADD, VELGRIDREPORTSLib::RC_EDIT};
    // What PreparePrinting leaves in the continue flag; -1 leaves it as given.
    std::int32_t continueAnswer = 1;
    // Calls (by the log's name) that answer a failure.
    std::map<std::string, HRESULT> failures;
};

struct ReportCalls {
    ReportScript script;
    std::vector<std::string> log;
    int live = 0; // controls not yet destroyed
    // The patient object the last control was given (MetaPatient).
    platform::com::ComPtr<IUnknown> patient;
    class TestReport* last = nullptr;
};

inline ReportCalls& Calls()
{
    static ReportCalls calls;
    return calls;
}

// Every call as one text: "call1|call2|...".
inline std::string CallLog()
{
    std::string text;
    for (const std::string& call : Calls().log) text += (text.empty() ? "" : "|") + call;
    return text;
}

class TestReport : public platform::ui::COleControl,
                   public VELGRIDREPORTSLib::IOrvReport,
                   public VELGRIDREPORTSLib::IOrvReportOnScreen,
                   public VELGRIDREPORTSLib::IOrvReportPrinted,
                   public VELOTHERREPORTSLib::IPatientOverride {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        using namespace platform::com;
        return InterfaceMapOf<TestReport, Via<IDispatch, COleControl>, IWindowedControl, IConnectionPointContainer,
                              IPersistBag, ISpecifyPropertyPages, VELGRIDREPORTSLib::IOrvReport>();
    }
    HRESULT QueryInterfaceFallback(REFIID iid, void** object)
    {
        *object = nullptr;
        if (iid == VELGRIDREPORTSLib::IOrvReportOnScreen::Iid && Calls().script.onScreen)
            *object = static_cast<VELGRIDREPORTSLib::IOrvReportOnScreen*>(this);
        else if (iid == VELGRIDREPORTSLib::IOrvReportPrinted::Iid && Calls().script.printed)
            *object = static_cast<VELGRIDREPORTSLib::IOrvReportPrinted*>(this);
        else if (iid == VELOTHERREPORTSLib::IPatientOverride::Iid && Calls().script.patientOverride)
            *object = static_cast<VELOTHERREPORTSLib::IPatientOverride*>(this);
        if (!*object) return E_NOINTERFACE;
        static_cast<IUnknown*>(*object)->AddRef();
        return S_OK;
    }

    TestReport() : COleControl(kEvents)
    {
        ++Calls().live;
        Calls().last = this;
    }
    ~TestReport()
    {
        --Calls().live;
        if (Calls().last == this) Calls().last = nullptr;
    }

    // Tells the container that property `id` changed.
    void Changed(DISPID id) { BoundPropertyChanged(id); }
    // Raises the user command on the advised report-event sinks.
    void RaiseUserCommand(VELGRIDREPORTSLib::_E_USER_COMMAND command)
    {
        for (const auto& sink : reportEvents_.Sinks<VELGRIDREPORTSLib::IOrvReportEvents>())
            sink->UserCommand(command);
    }
    std::size_t ReportEventSinks() const { return reportEvents_.Count(); }

    // IDispatch, for both ways the control is reached.
    HRESULT GetTypeInfoCount(UINT* count) override { return COleControl::GetTypeInfoCount(count); }
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override
    {
        return COleControl::GetTypeInfo(index, lcid, info);
    }
    HRESULT GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID lcid, DISPID* ids) override
    {
        return COleControl::GetIDsOfNames(iid, names, count, lcid, ids);
    }
    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override
    {
        return COleControl::Invoke(id, iid, lcid, flags, params, result, exception, argError);
    }

    // The report events beside the control's own points.
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override
    {
        if (iid == VELGRIDREPORTSLib::IOrvReportEvents::Iid) {
            if (HRESULT hr = Fails("FindConnectionPoint"); FAILED(hr)) return hr;
            return platform::com::FindConnectionPointIn({&reportEvents_}, iid, point);
        }
        return COleControl::FindConnectionPoint(iid, point);
    }

    // IOrvReport
    HRESULT put_Name(BSTR name) override { return Logged("Name " + platform::com::BstrToUtf8(name)); }
    HRESULT put_MetaPatient(IUnknown* patient) override
    {
        Calls().patient = platform::com::ComPtr<IUnknown>(patient);
        return Logged(std::string("MetaPatient ") + (patient ? "patient" : "none"));
    }
    HRESULT get_Title(BSTR* title) override
    {
        if (HRESULT hr = Fails("Title"); FAILED(hr)) return hr;
        *title = platform::com::AllocBstr(Calls().script.title);
        return S_OK;
    }
    HRESULT get_TitleAdornments(BSTR* adornments) override
    {
        if (HRESULT hr = Fails("TitleAdornments"); FAILED(hr)) return hr;
        *adornments = Calls().script.adornments.empty() ? nullptr : platform::com::AllocBstr(Calls().script.adornments);
        return S_OK;
    }

    // IOrvReportOnScreen
    HRESULT CommandEnabled(VELGRIDREPORTSLib::_E_REPORT_COMMAND command, std::int32_t* enabled) override
    {
        *enabled = Calls().script.enabled.count(command) ? 1 : 0;
        return Fails("CommandEnabled");
    }
    HRESULT CommandSupported(VELGRIDREPORTSLib::_E_REPORT_COMMAND command, std::int32_t* supported) override
    {
        *supported = Calls().script.supported.count(command) ? 1 : 0;
        return Fails("CommandSupported");
    }
    HRESULT GetLegendElements(VELGRIDREPORTSLib::_S_LEGEND_OBJECT**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetReportLegendPages(VELGRIDREPORTSLib::tagCAUUID*) override { return E_NOTIMPL; }
    HRESULT GetReportSettingsPages(VELGRIDREPORTSLib::tagCAUUID*) override { return E_NOTIMPL; }
    HRESULT SendCommand(VELGRIDREPORTSLib::_E_REPORT_COMMAND command) override
    {
        return Logged("SendCommand " + std::to_string(command));
    }
    HRESULT Update(VELGRIDREPORTSLib::_S_REPORT_HINT* hint) override
    {
        return Logged(hint ? "Update " + std::to_string(hint->displayUnitsChanged) + "/" +
                                 std::to_string(hint->metaPatientChanges)
                           : std::string("Update none"));
    }

    // IOrvReportPrinted: the print information is the view's job; the device
    // context says whether it prints.
    HRESULT PreparePrinting(std::int32_t* continuePrinting, std::intptr_t printInfo) override
    {
        const auto* info = reinterpret_cast<platform::print::CPrintInfo*>(printInfo);
        std::string call = "PreparePrinting continue=" + std::to_string(*continuePrinting) +
                           " template=" + std::to_string(info->m_pd.nPrintTemplateId);
        if (Calls().script.continueAnswer >= 0) *continuePrinting = Calls().script.continueAnswer;
        Calls().log.push_back(call);
        return Fails("PreparePrinting");
    }
    HRESULT BeginPrinting(std::intptr_t dc, std::intptr_t) override { return Printing("BeginPrinting", dc); }
    HRESULT PrepareDC(std::intptr_t dc, std::intptr_t) override { return Printing("PrepareDC", dc); }
    HRESULT Print(std::intptr_t dc, std::intptr_t) override { return Printing("Print", dc); }
    HRESULT EndPrinting(std::intptr_t dc, std::intptr_t) override { return Printing("EndPrinting", dc); }

    // IPatientOverride: the record's name and identifier.
    HRESULT OverridePatientInfo(VELOTHERREPORTSLib::_S_PATIENT_INFO* info) override
    {
        return Logged("OverridePatientInfo " + platform::com::BstrToUtf8(info->pszFirstName) + " " +
                      platform::com::BstrToUtf8(info->pszLastName) + " #" + std::to_string(info->orvyPatientID));
    }

protected:
    const platform::com::DispatchTable& DispatchMap() const override
    {
        static const platform::com::DispatchTable table = platform::com::DispatchTableBuilder<TestReport>("TestReport").Build();
        return table;
    }
    void* DispatchSelf() override { return this; }
    void OnDraw(platform::gdi::CDC& dc, const platform::gdi::CRect& bounds, const platform::gdi::CRect&) override
    {
        dc.FillSolidRect(bounds, 0xFFFFFF);
    }

private:
    static constexpr IID kEvents = platform::com::MakeGuid("{7E57AB1E-0002-4000-8000-00E0291C5B71}");

    static HRESULT Fails(const std::string& call)
    {
        const auto found = Calls().script.failures.find(call);
        return found == Calls().script.failures.end() ? S_OK : found->second;
    }
    static HRESULT Logged(const std::string& call)
    {
        Calls().log.push_back(call);
        return Fails(call.substr(0, call.find(' ')));
    }
    static HRESULT Printing(const char* call, std::intptr_t dc)
    {
        const bool printing = reinterpret_cast<platform::gdi::CDC*>(dc)->IsPrinting();
        return Logged(std::string(call) + (printing ? "" : " (screen)"));
    }

    platform::com::ConnectionPoint reportEvents_{static_cast<IConnectionPointContainer*>(this),
                                                VELGRIDREPORTSLib::IOrvReportEvents::Iid};
};

inline HRESULT CreateTestReport(IUnknown* outer, REFIID iid, void** object)
{
    if (outer) return CLASS_E_NOAGGREGATION;
    platform::com::ComObject<TestReport>* report = nullptr;
    HRESULT hr = platform::com::ComObject<TestReport>::Create(&report);
    if (FAILED(hr)) return hr;
    hr = report->QueryInterface(iid, object);
    report->Release();
    return hr;
}

// Serves the test control and starts each test with the default script and an empty log.
class ScopedReportScript {
public:
    explicit ScopedReportScript(const CLSID& clsid = kTestReportClsid)
    {
        platform::com::RegisterBuiltinClass(clsid, CreateTestReport);
        Calls().script = ReportScript{};
        Calls().log.clear();
        Calls().patient = nullptr;
    }
    ~ScopedReportScript()
    {
        Calls().log.clear();
        Calls().patient = nullptr;
    }
    ReportScript* operator->() const { return &Calls().script; }
};

} // namespace shell_testing
