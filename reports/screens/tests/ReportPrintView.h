#pragma once
// A view that prints the report control it is given through
// IOrvReportPrinted, as the program's report views do, and answers the
// locale (US English) to the controls inside it. For tests and benchmarks.
#include "VelGridReports/VelGridReports.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/print/CPrintInfo.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/CView.h"

#include <cstdint>

class ReportPrintView : public platform::ui::CView, public platform::ui::AmbientSource {
public:
    platform::com::ComPtr<VELGRIDREPORTSLib::IOrvReportPrinted> report;

    bool AmbientProperty(DISPID id, VARIANT* value) override
    {
        if (id != platform::ui::DISPID_AMBIENT_LOCALEID) return false;
        static_cast<platform::com::Variant&>(*value) = platform::com::Variant(LONG(1033));
        return true;
    }

protected:
    void OnDraw(platform::gdi::CDC*) override {}
    bool OnPreparePrinting(platform::print::CPrintInfo* info) override
    {
        std::int32_t go = 1;
        return SUCCEEDED(report->PreparePrinting(&go, Address(info))) && go;
    }
    void OnBeginPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override
    {
        platform::com::CheckHr(report->BeginPrinting(Address(dc), Address(info)));
    }
    void OnPrint(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override
    {
        platform::com::CheckHr(report->Print(Address(dc), Address(info)));
    }
    void OnEndPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override
    {
        platform::com::CheckHr(report->EndPrinting(Address(dc), Address(info)));
    }

private:
    template <class T>
    static std::intptr_t Address(T* object)
    {
        return reinterpret_cast<std::intptr_t>(object);
    }
};
