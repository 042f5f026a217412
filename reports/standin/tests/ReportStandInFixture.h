#pragma once
// The stand-in module registered into a temporary registry, and hosts for its
// controls: a control site inside a container that may answer the ambient
// locale, a sink of the report events that records the user commands, and
// a view that prints a control as the report views do.
#include "VelGridReports/VelGridReports.h"
#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"
#include "platform/gdi/CDC.h"
#include "platform/print/CPrintInfo.h"
#include "platform/print/PrintJob.h"
#include "platform/sys/Library.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/CView.h"
#include "platform/ui/ControlSite.h"

#include "testing/PdfReader.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace standin_testing {

inline std::string ModulePath() { return std::string(std::getenv("BEACON_BIN_DIR")) + "/VelReportStandIn.so"; }

// The module's exported entry point `name` (the module stays loaded).
inline void* EntryPoint(const char* name)
{
    static platform::sys::Library module;
    if (!module.IsLoaded() && module.Load(ModulePath()) != 0) return nullptr;
    return module.Symbol(name);
}

// A container that answers the ambient locale when it has one.
class Container : public QWidget, public platform::ui::AmbientSource {
public:
    explicit Container(LONG locale = 0) : locale_(locale) { resize(640, 480); }
    bool AmbientProperty(DISPID id, VARIANT* value) override
    {
        if (id != platform::ui::DISPID_AMBIENT_LOCALEID || locale_ == 0) return false;
        static_cast<platform::com::Variant&>(*value) = platform::com::Variant(locale_);
        return true;
    }

private:
    LONG locale_;
};

// Records the user commands raised to it.
class CommandSink : public platform::com::ComObjectRoot, public VELGRIDREPORTSLib::IOrvReportEvents {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CommandSink, VELGRIDREPORTSLib::IOrvReportEvents>();
    }
    HRESULT UserCommand(VELGRIDREPORTSLib::_E_USER_COMMAND command) override
    {
        commands.push_back(command);
        return S_OK;
    }
    std::vector<int> commands;
};

// A view that hands each step of the print cycle to the report.
class ReportView : public platform::ui::CView {
public:
    explicit ReportView(platform::com::ComPtr<VELGRIDREPORTSLib::IOrvReportPrinted> report) : report_(std::move(report)) {}
    HRESULT failed = S_OK;

    bool OnPreparePrinting(platform::print::CPrintInfo* info) override
    {
        std::int32_t go = 0;
        return Check(report_->PreparePrinting(&go, Value(info))) && go != 0;
    }
    void OnBeginPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override { Check(report_->BeginPrinting(Value(dc), Value(info))); }
    void OnPrepareDC(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override
    {
        if (info) Check(report_->PrepareDC(Value(dc), Value(info)));
    }
    void OnPrint(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override { Check(report_->Print(Value(dc), Value(info))); }
    void OnEndPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override { Check(report_->EndPrinting(Value(dc), Value(info))); }
    void OnDraw(platform::gdi::CDC*) override {}

private:
    template <class T>
    static std::intptr_t Value(T* p)
    {
        return reinterpret_cast<std::intptr_t>(p);
    }
    bool Check(HRESULT hr)
    {
        if (FAILED(hr) && SUCCEEDED(failed)) failed = hr;
        return SUCCEEDED(hr);
    }
    platform::com::ComPtr<VELGRIDREPORTSLib::IOrvReportPrinted> report_;
};

// The words a reader finds on the pages `report` prints through the print
// cycle into a PDF file (pdftotext).
inline std::string PrintedText(platform::com::ComPtr<VELGRIDREPORTSLib::IOrvReportPrinted> report)
{
    beacon::testing::TempDir dir;
    const std::string pdf = dir.File("printed.pdf");
    platform::print::CPrintInfo info;
    info.PrintToPdf(pdf.c_str());
    ReportView view(std::move(report));
    platform::print::RunPrintJob(view, info);
    return beacon::testing::CommandOutput("pdftotext '" + pdf + "' - 2>/dev/null");
}

class ReportStandInFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto registerServer = reinterpret_cast<DllRegisterServerFn>(EntryPoint("DllRegisterServer"));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }

    // A site in `container` holding a new control of `clsid` (class identifier text).
    platform::ui::ControlSite& Host(const std::string& clsid, HRESULT* result = nullptr)
    {
        auto* site = new platform::ui::ControlSite(&container);
        site->resize(container.size());
        const HRESULT hr = site->Create(clsid);
        if (result) *result = hr;
        else EXPECT_EQ(hr, S_OK) << clsid;
        return *site;
    }
    template <class I>
    static platform::com::ComPtr<I> As(const platform::ui::ControlSite& site)
    {
        platform::com::ComPtr<I> itf;
        if (site.Control()) site.Control()->QueryInterface(I::Iid, itf.ReleaseAndGetVoidAddress());
        return itf;
    }
    static std::string Title(const platform::ui::ControlSite& site)
    {
        auto report = As<VELGRIDREPORTSLib::IOrvReport>(site);
        if (!report) return "(no report)";
        BSTR title = nullptr;
        const HRESULT hr = report->get_Title(&title);
        std::string text = SUCCEEDED(hr) ? platform::com::BstrToUtf8(title) : "(failed)";
        SysFreeString(title);
        return text;
    }

    // Widgets need the application first.
    const bool application = (beacon_testing::EnsureWidgetApplication(), true);
    beacon::testing::TempRegistry registry;
    Container container;
};

} // namespace standin_testing
