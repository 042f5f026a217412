/*
 * Puts a test double between a report container and a real COM control so that a test can check
 * which calls were made and in what order. The shared record names the real control's class, which
 * has to be set before Create runs, and collects the log lines. Create wraps the new control,
 * QueryInterface decides which interfaces the wrapper answers itself, and the contract methods add
 * a line and then forward to an interface fetched afresh from the real control. The event
 * connection point gets a small wrapper of its own, so that subscribing and unsubscribing land in
 * the same log.
 */
#pragma once
// A report control that is another one seen through a window: served by
// class identifier through the component runtime, it creates the real
// control it stands for and passes every call on to it, writing the calls
// of the report control contract to a log in the order the container makes
// them (the contract's interfaces asked for, their members, the report
// events' advice), and "released" when the container lets it go. Whatever
// else the container asks for it gets from the real control.
#include "VelGridReports/VelGridReports.h"
#include "VelUtilities/ILocale.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/ui/WindowedControl.h"

#include <atomic>
#include <string>
#include <vector>

namespace shell_testing {

// The two constants hold one identifier, as a CLSID and as text, so a change to one has to be made
// to the other.
inline constexpr CLSID kRecordingReportClsid = platform::com::MakeGuid("{7E57AB1E-0003-4000-8000-00E0291C5B71}");
inline constexpr const char* kRecordingReportClsidText = "{7E57AB1E-0003-4000-8000-00E0291C5B71}";

// State shared by the test and the recording controls: the test chooses `real` and reads back what
// the controls leave in the other two members.
struct RecordedReport {
    CLSID real{};                 // the control the next recording report stands for
    // Recording only appends, so the lines of successive controls run on in one list until the
    // list is cleared.
    std::vector<std::string> log; // the contract's calls, in order
    // Set from the IID_IUnknown pointer, so it can be compared for COM identity. It adds no
    // reference and dangles once the real control is gone.
    IUnknown* lastReal = nullptr; // the real control of the last one made (not held)
};

// A local static of an inline function is one object for the whole program, so every source file
// that includes this header sees the same log.
inline RecordedReport& Recorded()
{
    static RecordedReport recorded;
    return recorded;
}

// The vector has no lock, so the recorded calls have to come from one thread at a time.
inline void Record(std::string call) { Recorded().log.push_back(std::move(call)); }

// The report events' connection point of the real control, with its advice written down.
class RecordingEventsPoint : public IConnectionPoint {
public:
    // The count starts at 0, so whoever creates the point has to call AddRef before handing it
    // out.
    explicit RecordingEventsPoint(platform::com::ComPtr<IConnectionPoint> real) : real_(std::move(real)) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        // Other interfaces are refused here instead of being passed to the real point, whose
        // answer would be a pointer that bypasses the recording.
        if (iid != IID_IUnknown && iid != IConnectionPoint::Iid) return E_NOINTERFACE;
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override
    {
        // The new count is kept in a local because the member no longer exists after `delete
        // this`.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetConnectionInterface(IID* iid) override { return real_->GetConnectionInterface(iid); }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override
    {
        return real_->GetConnectionPointContainer(container);
    }
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override
    {
        // Written before the call goes on, so the line is there even when the real point refuses
        // the sink, and it precedes anything logged during the call.
        Record("Advise IOrvReportEvents");
        // The cookie comes from the real point, so Unadvise can hand it back unchanged.
        return real_->Advise(sink, cookie);
    }
    HRESULT Unadvise(DWORD cookie) override
    {
        Record("Unadvise IOrvReportEvents");
        return real_->Unadvise(cookie);
    }
    HRESULT EnumConnections(IEnumConnections** connections) override { return real_->EnumConnections(connections); }

private:
    virtual ~RecordingEventsPoint() = default;
    std::atomic<ULONG> references_{0};
    platform::com::ComPtr<IConnectionPoint> real_;
};

// The bases each bring their own IUnknown methods, and two of them IDispatch as well. One override
// here serves all of them, so there is a single reference count whichever interface a caller
// holds.
class RecordingReport : public IWindowedControl,
                        public IConnectionPointContainer,
                        public VELGRIDREPORTSLib::IOrvReport,
                        public VELGRIDREPORTSLib::IOrvReportOnScreen,
                        public VELGRIDREPORTSLib::IOrvReportSettings,
                        public VELGRIDREPORTSLib::IOrvReportPrinted,
                        public ILocale {
public:
    // Class factory function: makes the real control first and wraps it only if that worked. On
    // failure the error goes back to the caller, and `lastReal` keeps its earlier value.
    static HRESULT Create(IUnknown* outer, REFIID iid, void** object)
    {
        // The wrapper keeps its own identity and count, so it cannot become part of an outer
        // object.
        if (outer) return CLASS_E_NOAGGREGATION;
        platform::com::ComPtr<IUnknown> real;
        const HRESULT made = CoCreateInstance(Recorded().real, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                              real.ReleaseAndGetVoidAddress());
        if (FAILED(made)) return made;
        // Has to come before the move in the next statement, which leaves `real` empty.
        Recorded().lastReal = real.Get();
        auto* report = new RecordingReport(std::move(real));
        // Holds the object during QueryInterface. Asked for IID_IUnknown the count goes 1, 2, 1
        // and the caller owns the last reference; if the query fails, Release brings it to 0,
        // deletes the object and logs "released".
        report->AddRef();
        const HRESULT hr = report->QueryInterface(iid, object);
        report->Release();
        return hr;
    }

    // IUnknown: the contract's interfaces are asked for in the log.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        // IUnknown has to give the same pointer every time, so it is tied to one base. These first
        // branches leave no log line and do not ask the real control, which therefore has to
        // support the interfaces itself.
        if (iid == IID_IUnknown || iid == IWindowedControl::Iid)
            *object = static_cast<IWindowedControl*>(this);
        else if (iid == IConnectionPointContainer::Iid)
            *object = static_cast<IConnectionPointContainer*>(this);
        else if (iid == IDispatch::Iid)
            *object = static_cast<VELGRIDREPORTSLib::IOrvReport*>(this);
        else if (const char* name = ContractName(iid)) {
            // The request is logged before its outcome is known, so interfaces the real control
            // lacks show up in the log too.
            Record(std::string("QueryInterface ") + name);
            // Keeps the wrapper from claiming more than the real control can do: an interface it
            // refuses is refused here as well.
            if (!Answers(iid)) return E_NOINTERFACE;
            // Each cast selects a different base subobject with its own vtable, so the branch has
            // to match the identifier. The final else stands for ILocale.
            if (iid == VELGRIDREPORTSLib::IOrvReport::Iid)
                *object = static_cast<VELGRIDREPORTSLib::IOrvReport*>(this);
            else if (iid == VELGRIDREPORTSLib::IOrvReportOnScreen::Iid)
                *object = static_cast<VELGRIDREPORTSLib::IOrvReportOnScreen*>(this);
            else if (iid == VELGRIDREPORTSLib::IOrvReportSettings::Iid)
                *object = static_cast<VELGRIDREPORTSLib::IOrvReportSettings*>(this);
            else if (iid == VELGRIDREPORTSLib::IOrvReportPrinted::Iid)
                *object = static_cast<VELGRIDREPORTSLib::IOrvReportPrinted*>(this);
            else
                *object = static_cast<ILocale*>(this);
        } else {
            // The caller receives the real control's own pointer, already counted there, so the
            // AddRef below is skipped. Calls made through it do not pass this object.
            return real_->QueryInterface(iid, object);
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override
    {
        const ULONG left = --references_;
        if (left == 0) {
            // Logged before the deletion, so the line precedes the release of the real control
            // that `real_` holds.
            Record("released");
            delete this;
        }
        return left;
    }

    // IWindowedControl
    HRESULT SetClientSite(IUnknown* site) override { return Real<IWindowedControl>()->SetClientSite(site); }
    HRESULT CreateControlWindow(platform::ui::HWND parent, const platform::gdi::RECT* bounds,
                                platform::ui::HWND* window) override
    {
        // Not part of the report contract, but logged so that contract calls can be placed before
        // or after the window's creation.
        Record("create window");
        return Real<IWindowedControl>()->CreateControlWindow(parent, bounds, window);
    }
    HRESULT OnAmbientPropertyChange(DISPID id) override
    {
        return Real<IWindowedControl>()->OnAmbientPropertyChange(id);
    }
    HRESULT GetEventInterface(IID* events) override { return Real<IWindowedControl>()->GetEventInterface(events); }
    HRESULT Close() override
    {
        Record("close window");
        return Real<IWindowedControl>()->Close();
    }
    HRESULT ShowProperties() override { return Real<IWindowedControl>()->ShowProperties(); }

    // IConnectionPointContainer: the report events' point writes its advice down.
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override
    {
        // The enumerator is the real control's, so the points it yields are not wrapped.
        return Real<IConnectionPointContainer>()->EnumConnectionPoints(points);
    }
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override
    {
        const HRESULT hr = Real<IConnectionPointContainer>()->FindConnectionPoint(iid, point);
        // A failure, or a point for some other event interface, goes back exactly as the real
        // control gave it.
        if (FAILED(hr) || iid != VELGRIDREPORTSLib::IOrvReportEvents::Iid) return hr;
        platform::com::ComPtr<IConnectionPoint> real;
        // Attach takes over the reference FindConnectionPoint has just returned without adding
        // another. The wrapper then owns the real point, and the caller gets one reference to the
        // wrapper.
        real.Attach(*point);
        *point = new RecordingEventsPoint(std::move(real));
        (*point)->AddRef();
        return hr;
    }

    // IDispatch of both dispatch interfaces: the real control's.
    HRESULT GetTypeInfoCount(UINT* count) override { return Real<IDispatch>()->GetTypeInfoCount(count); }
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override
    {
        return Real<IDispatch>()->GetTypeInfo(index, lcid, info);
    }
    HRESULT GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID lcid, DISPID* ids) override
    {
        return Real<IDispatch>()->GetIDsOfNames(iid, names, count, lcid, ids);
    }
    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override
    {
        // Runs inside the real control, so a property set through Invoke does not reach the put_
        // methods below and leaves no line from them.
        return Real<IDispatch>()->Invoke(id, iid, lcid, flags, params, result, exception, argError);
    }

    // IOrvReport. The title is read whenever the view paints: not written down.
    HRESULT put_Name(BSTR name) override
    {
        Record("Name " + platform::com::BstrToUtf8(name));
        return Real<VELGRIDREPORTSLib::IOrvReport>()->put_Name(name);
    }
    HRESULT put_MetaPatient(IUnknown* patient) override
    {
        // Logs whether there is a patient, not the pointer, whose value would differ from run to
        // run.
        Record(std::string("MetaPatient ") + (patient ? "patient" : "none"));
        return Real<VELGRIDREPORTSLib::IOrvReport>()->put_MetaPatient(patient);
    }
    HRESULT get_Title(BSTR* title) override { return Real<VELGRIDREPORTSLib::IOrvReport>()->get_Title(title); }
    HRESULT get_TitleAdornments(BSTR* adornments) override
    {
        return Real<VELGRIDREPORTSLib::IOrvReport>()->get_TitleAdornments(adornments);
    }

    // IOrvReportOnScreen
    HRESULT CommandEnabled(VELGRIDREPORTSLib::_E_REPORT_COMMAND command, std::int32_t* enabled) override
    {
        // The enumeration is written as its number: a command of value 3 gives "CommandEnabled 3".
        Record("CommandEnabled " + std::to_string(command));
        return Real<VELGRIDREPORTSLib::IOrvReportOnScreen>()->CommandEnabled(command, enabled);
    }
    HRESULT CommandSupported(VELGRIDREPORTSLib::_E_REPORT_COMMAND command, std::int32_t* supported) override
    {
        Record("CommandSupported " + std::to_string(command));
        return Real<VELGRIDREPORTSLib::IOrvReportOnScreen>()->CommandSupported(command, supported);
    }
    HRESULT GetLegendElements(VELGRIDREPORTSLib::_S_LEGEND_OBJECT** elements, std::int16_t* count) override
    {
        Record("GetLegendElements");
        // The caller's out parameters go straight to the real control, so memory it allocates
        // passes to the caller without being copied here.
        return Real<VELGRIDREPORTSLib::IOrvReportOnScreen>()->GetLegendElements(elements, count);
    }
    HRESULT GetReportLegendPages(VELGRIDREPORTSLib::tagCAUUID* pages) override
    {
        Record("GetReportLegendPages");
        return Real<VELGRIDREPORTSLib::IOrvReportOnScreen>()->GetReportLegendPages(pages);
    }
    HRESULT GetReportSettingsPages(VELGRIDREPORTSLib::tagCAUUID* pages) override
    {
        Record("GetReportSettingsPages");
        return Real<VELGRIDREPORTSLib::IOrvReportOnScreen>()->GetReportSettingsPages(pages);
    }
    HRESULT SendCommand(VELGRIDREPORTSLib::_E_REPORT_COMMAND command) override
    {
        Record("SendCommand " + std::to_string(command));
        return Real<VELGRIDREPORTSLib::IOrvReportOnScreen>()->SendCommand(command);
    }
    HRESULT Update(VELGRIDREPORTSLib::_S_REPORT_HINT* hint) override
    {
        // A hint with displayUnitsChanged 1 and metaPatientChanges 0 gives "Update 1/0". A null
        // hint is logged and passed on as null.
        Record(hint ? "Update " + std::to_string(hint->displayUnitsChanged) + "/" +
                          std::to_string(hint->metaPatientChanges)
                    : std::string("Update null"));
        return Real<VELGRIDREPORTSLib::IOrvReportOnScreen>()->Update(hint);
    }

    // IOrvReportSettings
    HRESULT get_DateRangeList(VELGRIDREPORTSLib::_E_DATE_RANGE** ranges, std::int16_t* count) override
    {
        Record("DateRangeList");
        return Settings()->get_DateRangeList(ranges, count);
    }
    HRESULT get_ShownMeasLevel(VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE* level) override
    {
        // Getters are marked "get" and setters "put" with the value, so a read and a write of the
        // same property stay distinct in the log.
        Record("get ShownMeasLevel");
        return Settings()->get_ShownMeasLevel(level);
    }
    HRESULT put_ShownMeasLevel(VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE level) override
    {
        Record("put ShownMeasLevel " + std::to_string(level));
        return Settings()->put_ShownMeasLevel(level);
    }
    HRESULT get_DateRangeSubset(VELGRIDREPORTSLib::_E_DATE_RANGE* subset) override
    {
        Record("get DateRangeSubset");
        return Settings()->get_DateRangeSubset(subset);
    }
    HRESULT put_DateRangeSubset(VELGRIDREPORTSLib::_E_DATE_RANGE subset) override
    {
        Record("put DateRangeSubset " + std::to_string(subset));
        return Settings()->put_DateRangeSubset(subset);
    }
    HRESULT get_Compare(VELGRIDREPORTSLib::_E_COMPARE_TYPE* compare) override
    {
        Record("get Compare");
        return Settings()->get_Compare(compare);
    }
    HRESULT put_Compare(VELGRIDREPORTSLib::_E_COMPARE_TYPE compare) override
    {
        Record("put Compare " + std::to_string(compare));
        return Settings()->put_Compare(compare);
    }
    HRESULT GetDateRange(VELGRIDREPORTSLib::_E_DATE_RANGE* range, DATE* start, DATE* end) override
    {
        Record("GetDateRange");
        return Settings()->GetDateRange(range, start, end);
    }
    HRESULT PutDateRange(VELGRIDREPORTSLib::_E_DATE_RANGE range, DATE start, DATE end) override
    {
        // The log holds the kind of range but not the start and end dates, which are just
        // forwarded.
        Record("PutDateRange " + std::to_string(range));
        return Settings()->PutDateRange(range, start, end);
    }

    // IOrvReportPrinted
    HRESULT BeginPrinting(std::intptr_t dc, std::intptr_t info) override
    {
        // The two handle arguments are left out of the printing lines, so the log reads the same
        // whatever their values.
        Record("BeginPrinting");
        return Real<VELGRIDREPORTSLib::IOrvReportPrinted>()->BeginPrinting(dc, info);
    }
    HRESULT EndPrinting(std::intptr_t dc, std::intptr_t info) override
    {
        Record("EndPrinting");
        return Real<VELGRIDREPORTSLib::IOrvReportPrinted>()->EndPrinting(dc, info);
    }
    HRESULT PreparePrinting(std::int32_t* continuePrinting, std::intptr_t info) override
    {
        Record("PreparePrinting");
        return Real<VELGRIDREPORTSLib::IOrvReportPrinted>()->PreparePrinting(continuePrinting, info);
    }
    HRESULT Print(std::intptr_t dc, std::intptr_t info) override
    {
        Record("Print");
        return Real<VELGRIDREPORTSLib::IOrvReportPrinted>()->Print(dc, info);
    }
    HRESULT PrepareDC(std::intptr_t dc, std::intptr_t info) override
    {
        Record("PrepareDC");
        return Real<VELGRIDREPORTSLib::IOrvReportPrinted>()->PrepareDC(dc, info);
    }

    // ILocale
    HRESULT SetLocale(std::uint32_t locale) override
    {
        // The locale is written in decimal, so 1033 gives "SetLocale 1033".
        Record("SetLocale " + std::to_string(locale));
        return Real<ILocale>()->SetLocale(locale);
    }

private:
    // Private, as is the destructor: objects come from Create with a count of 0 and go through
    // Release.
    explicit RecordingReport(platform::com::ComPtr<IUnknown> real) : real_(std::move(real)) {}
    virtual ~RecordingReport() = default;

    // Doubles as the test for belonging to the contract, null meaning no. An interface added here
    // also needs its own cast in QueryInterface, or it would fall into the final else and be
    // handed out as an ILocale pointer.
    static const char* ContractName(REFIID iid)
    {
        if (iid == VELGRIDREPORTSLib::IOrvReport::Iid) return "IOrvReport";
        if (iid == VELGRIDREPORTSLib::IOrvReportOnScreen::Iid) return "IOrvReportOnScreen";
        if (iid == VELGRIDREPORTSLib::IOrvReportSettings::Iid) return "IOrvReportSettings";
        if (iid == VELGRIDREPORTSLib::IOrvReportPrinted::Iid) return "IOrvReportPrinted";
        if (iid == ILocale::Iid) return "ILocale";
        return nullptr;
    }
    // Whether the real control answers `iid`.
    bool Answers(REFIID iid) const
    {
        // Receives whichever interface was asked for, though typed IUnknown. It serves just to
        // release the reference again when the function returns.
        platform::com::ComPtr<IUnknown> itf;
        return SUCCEEDED(real_->QueryInterface(iid, itf.ReleaseAndGetVoidAddress()));
    }
    // The real control's interface I (it answers every one this object hands out).
    template <class I>
    platform::com::ComPtr<I> Real() const
    {
        platform::com::ComPtr<I> itf;
        // The result is not checked, so the pointer is empty if the real control refuses.
        // QueryInterface rules that out for the contract's interfaces by calling Answers first.
        real_->QueryInterface(I::Iid, itf.ReleaseAndGetVoidAddress());
        // Callers use the returned pointer as a temporary, which keeps its reference until the
        // forwarded call has finished.
        return itf;
    }
    platform::com::ComPtr<VELGRIDREPORTSLib::IOrvReportSettings> Settings() const
    {
        return Real<VELGRIDREPORTSLib::IOrvReportSettings>();
    }

    std::atomic<ULONG> references_{0};
    // Keeps the real control alive as long as the wrapper, and is the one route by which calls
    // reach it.
    platform::com::ComPtr<IUnknown> real_;
};

} // namespace shell_testing
