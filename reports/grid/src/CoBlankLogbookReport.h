#pragma once
// The blank logbook: a print-only report control that prints four weeks of
// empty logbook rows, day names only, for the patient to fill in by hand.
// Its window is a plain child window; its report members answer 0xCFAF0005
// until the window exists.
#include "reports/common/COrvReportImpl.h"
#include "reports/grid/src/CReportCommonBlankLogbook.h"
#include "reports/grid/src/CReportPrintedLogbookBlank.h"
#include "reports/grid/src/PrintedGridControl.h"

#include "VelGridReports/VelGridReports.h"
#include "platform/ui/COleControl.h"

#include <memory>
#include <string>

class CoBlankLogbookReport : public platform::ui::COleControl,
                             public COrvReportImpl<CoBlankLogbookReport>,
                             public PrintedGridControl<CoBlankLogbookReport>,
                             public ILocale {
public:
    static constexpr bool NotAggregatable = true;
    static constexpr CLSID Clsid = VELGRIDREPORTSLib::CLSID_CoBlankLogbookReport;
    static const platform::com::InterfaceEntry* InterfaceMap();
    static HRESULT UpdateRegistry(bool registering);

    CoBlankLogbookReport();

    CReportCommonBlankLogbook& Model() { return model_; }
    bool IsReady() const { return ready_; }
    // IOrvReportPrinted (PrintedGridControl): the printed blank logbook, once the window exists.
    CPrintedGridReport& PrintedPart() { return printed_; }
    bool IsPrintReady() const { return ready_; }

    // IOrvReport (COrvReportImpl) over typed members; each throws 0xCFAF0005 before the window exists.
    std::string GetName() const;
    void SetName(std::string name);
    platform::com::ComPtr<IUnknown> GetMetaPatient() const { return model_.GetMetaPatient(); }
    void SetMetaPatient(platform::com::ComPtr<IUnknown> patient);
    // The report's name.
    std::string GetTitle() const;
    // None: the blank logbook has no range.
    std::string GetTitleAdornments() const;

    // IDispatch of every dispatch base: the control's dispatch table.
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID locale, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override;

    // ILocale: loads the satellite of `locale` unless one is loaded.
    HRESULT SetLocale(std::uint32_t locale) override;

    const platform::com::DispatchTable& DispatchMap() const override;
    void* DispatchSelf() override { return this; }

protected:
    std::unique_ptr<QWidget> MakeWidget(QWidget* parent) override;
    void OnCreate() override;
    void OnDraw(platform::gdi::CDC&, const platform::gdi::CRect&, const platform::gdi::CRect&) override {}

private:
    void RequireReady() const;

    CReportCommonBlankLogbook model_;
    CReportPrintedLogbookBlank printed_;
    bool ready_ = false;
};
