#pragma once
// IOrvReport of a report control over its typed members, and IDispatch for
// both of the control's IDispatch bases (the control's own and the report
// interface's) from the control's dispatch table. `Derived` is a
// platform::ui::COleControl with
//   void SetName(std::string), void SetMetaPatient(ComPtr<IUnknown>),
//   std::string GetTitle() const, std::string GetTitleAdornments() const;
// a member that throws ComError answers its code, and no other exception
// crosses the interface.
#include "VelGridReports/VelGridReports.h"
#include "reports/common/ControlCallResult.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/DispatchTable.h"
#include "platform/ui/COleControl.h"

#include <new>
#include <string>

template <class Derived>
class COrvReportImpl : public VELGRIDREPORTSLib::IOrvReport {
public:
    HRESULT GetTypeInfoCount(UINT* count) override { return Control().platform::ui::COleControl::GetTypeInfoCount(count); }
    HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override
    {
        return Control().platform::ui::COleControl::GetTypeInfo(index, locale, info);
    }
    HRESULT GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID locale, DISPID* ids) override
    {
        return Control().platform::ui::COleControl::GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override
    {
        return Control().platform::ui::COleControl::Invoke(id, iid, locale, flags, params, result, exception,
                                                            argError);
    }

    HRESULT put_Name(BSTR name) override
    {
        return Guarded([&] {
            Control().SetName(platform::com::BstrToUtf8(name));
            return S_OK;
        });
    }
    HRESULT put_MetaPatient(IUnknown* patient) override
    {
        return Guarded([&] {
            Control().SetMetaPatient(platform::com::ComPtr<IUnknown>(patient));
            return S_OK;
        });
    }
    HRESULT get_Title(BSTR* title) override { return Text(title, [this] { return Control().GetTitle(); }); }
    HRESULT get_TitleAdornments(BSTR* adornments) override
    {
        return Text(adornments, [this] { return Control().GetTitleAdornments(); });
    }

protected:
    ~COrvReportImpl() = default;

    // The dispatch table of the report members, by their dispatch ids.
    static const platform::com::DispatchTable& ReportDispatchTable(const char* source)
    {
        using T = Derived;
        using namespace VELGRIDREPORTSLib;
        static const platform::com::DispatchTable table =
            platform::com::DispatchTableBuilder<T>(source)
                .Property(OrvReportDisp::MetaPatient, "MetaPatient", &T::GetMetaPatient, &T::SetMetaPatient)
                .Property(OrvReportDisp::Name, "Name", &T::GetName, &T::SetName)
                .ReadOnly(OrvReportDisp::Title, "Title", &T::GetTitle)
                .ReadOnly(OrvReportDisp::TitleAdornments, "TitleAdornments", &T::GetTitleAdornments)
                .Build();
        return table;
    }

    // No property pages: a null array and a count of 0.
    static HRESULT NoPages(VELGRIDREPORTSLib::tagCAUUID* pages)
    {
        if (!pages) return E_POINTER;
        pages->cElems = 0;
        pages->pElems = nullptr;
        return S_OK;
    }
    // One property page, `page`, in task memory; E_OUTOFMEMORY (and no pages) when it cannot be had.
    static HRESULT OnePage(REFCLSID page, VELGRIDREPORTSLib::tagCAUUID* pages)
    {
        if (!pages) return E_POINTER;
        pages->cElems = 0;
        pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
        if (!pages->pElems) return E_OUTOFMEMORY;
        pages->pElems[0] = page;
        pages->cElems = 1;
        return S_OK;
    }
    // Runs `body` and answers its result, or the code of what it threw.
    template <class F>
    static HRESULT Guarded(F body)
    {
        return reports::ControlCallResult(body);
    }

private:
    Derived& Control() { return static_cast<Derived&>(*this); }

    template <class F>
    static HRESULT Text(BSTR* out, F read)
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        return Guarded([&] {
            *out = platform::com::AllocBstr(read());
            return *out ? S_OK : E_OUTOFMEMORY;
        });
    }
};
