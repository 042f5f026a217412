#pragma once
// IOrvReportPrinted of a grid report control over its printed part (a
// CPrintedGridReport): the device context is a platform::gdi::CDC*, the
// print information a platform::print::CPrintInfo*, both of the view's
// print job. `Derived` has
//   CPrintedGridReport& PrintedPart(), bool IsPrintReady() const;
// before the control is print-ready each step answers 0xCFAF0005 (after
// setting PreparePrinting's continue flag); a step that throws ComError
// answers its code.
#include "reports/grid/src/CPrintedGridReport.h"
#include "reports/grid/src/GridResources.h"

#include "VelGridReports/VelGridReports.h"
#include "reports/common/ControlCallResult.h"
#include "platform/com/ComError.h"
#include "platform/print/CPrintInfo.h"

#include <new>

template <class Derived>
class PrintedGridControl : public VELGRIDREPORTSLib::IOrvReportPrinted {
public:
    HRESULT PreparePrinting(std::int32_t* continuePrinting, std::intptr_t printInfo) override
    {
        if (!continuePrinting) return E_POINTER;
        *continuePrinting = 1;
        return Step([&](CPrintedGridReport& part) { return part.PrepareGridPrinting(InfoOf(printInfo)); });
    }
    HRESULT BeginPrinting(std::intptr_t dc, std::intptr_t printInfo) override
    {
        return Step([&](CPrintedGridReport& part) { return part.BeginGridPrinting(DcOf(dc), InfoOf(printInfo)); });
    }
    HRESULT PrepareDC(std::intptr_t dc, std::intptr_t printInfo) override
    {
        return Step([&](CPrintedGridReport& part) { return part.PrepareGridDC(DcOf(dc), InfoOf(printInfo)); });
    }
    HRESULT Print(std::intptr_t dc, std::intptr_t printInfo) override
    {
        return Step([&](CPrintedGridReport& part) { return part.PrintGridPage(DcOf(dc), InfoOf(printInfo)); });
    }
    HRESULT EndPrinting(std::intptr_t dc, std::intptr_t printInfo) override
    {
        return Step([&](CPrintedGridReport& part) { return part.EndGridPrinting(DcOf(dc), InfoOf(printInfo)); });
    }

protected:
    ~PrintedGridControl() = default;

private:
    static platform::gdi::CDC* DcOf(std::intptr_t dc) { return reinterpret_cast<platform::gdi::CDC*>(dc); }
    static platform::print::CPrintInfo* InfoOf(std::intptr_t info)
    {
        return reinterpret_cast<platform::print::CPrintInfo*>(info);
    }
    template <class F>
    HRESULT Step(F step)
    {
        Derived& control = static_cast<Derived&>(*this);
        if (!control.IsPrintReady()) return E_RPT_NOT_READY;
        return reports::ControlCallResult([&] { return HRESULT(step(control.PrintedPart())); });
    }
};
