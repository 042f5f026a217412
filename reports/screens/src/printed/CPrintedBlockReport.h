#pragma once
// What the two print-only reports share: a windowed control that shows
// nothing, keeps a model and a printed report of blocks, and drives the
// host's print cycle through IOrvReportPrinted. The host may give it a
// patient record not saved yet (IPatientOverride), printed in the header
// and the address block instead of the stored one. The window must exist
// before printing: it loads the satellite and initialises the model.
#include "reports/screens/src/printed/CReportCommonBlockList.h"
#include "reports/screens/src/printed/CRptPrintedBlockList.h"

#include "reports/common/COrvReportImpl.h"

#include "VelGridReports/VelGridReports.h"
#include "VelOtherReports/IPatientOverride.h"
#include "platform/ui/COleControl.h"

#include <memory>

class CPrintedBlockReport : public platform::ui::COleControl,
                            public COrvReportImpl<CPrintedBlockReport>,
                            public VELGRIDREPORTSLib::IOrvReportPrinted,
                            public VELOTHERREPORTSLib::IPatientOverride,
                            public ILocale {
public:
    static constexpr bool NotAggregatable = true;
    template <class T>
    static const platform::com::InterfaceEntry* PrintedInterfaceMap()
    {
        using platform::com::Via;
        return platform::com::InterfaceMapOf<T, Via<IDispatch, platform::ui::COleControl>, IWindowedControl,
                                             IConnectionPointContainer, platform::com::IPersistBag,
                                             ISpecifyPropertyPages, VELGRIDREPORTSLib::IOrvReport,
                                             VELGRIDREPORTSLib::IOrvReportPrinted,
                                             VELOTHERREPORTSLib::IPatientOverride, ILocale>();
    }

    // The printed report (for tests of its blocks and pages).
    CRptPrintedBlockList& Printed() { return *printed_; }
    CReportCommonBlockList& Model() { return model_; }

    std::string GetName() const;
    void SetName(std::string name);
    platform::com::ComPtr<IUnknown> GetMetaPatient() const { return model_.GetMetaPatient(); }
    void SetMetaPatient(platform::com::ComPtr<IUnknown> patient);
    std::string GetTitle() const { return model_.GetTitle().value_or(std::string()); }
    std::string GetTitleAdornments() const { return model_.GetTitleAdornments(); }

    // IOrvReport: COrvReportImpl over the typed members above.

    // IOrvReportPrinted: the device context is a platform::gdi::CDC*, the
    // print information a platform::print::CPrintInfo*. Before the window
    // exists: 0xCFAF0005.
    HRESULT BeginPrinting(std::intptr_t dc, std::intptr_t printInfo) override;
    HRESULT EndPrinting(std::intptr_t dc, std::intptr_t printInfo) override;
    HRESULT PreparePrinting(std::int32_t* continuePrinting, std::intptr_t printInfo) override;
    HRESULT Print(std::intptr_t dc, std::intptr_t printInfo) override;
    HRESULT PrepareDC(std::intptr_t dc, std::intptr_t printInfo) override;

    // IPatientOverride: a copy of `info` is printed from now on; the caller keeps its record.
    HRESULT OverridePatientInfo(VELOTHERREPORTSLib::_S_PATIENT_INFO* info) override;

    // ILocale: the satellite of `locale` unless one is loaded, then the report's name again.
    HRESULT SetLocale(std::uint32_t locale) override;

    const platform::com::DispatchTable& DispatchMap() const override;
    void* DispatchSelf() override { return this; }

protected:
    CPrintedBlockReport(std::uint32_t nameId, std::unique_ptr<CRptPrintedBlockList> printed);

    // The satellite of the container's locale before the window exists.
    std::unique_ptr<QWidget> MakeWidget(QWidget* parent) override;
    // The model and the printed report are initialised (a failure is only logged).
    void OnCreate() override;
    // Nothing: the report shows nothing on screen.
    void OnDraw(platform::gdi::CDC&, const platform::gdi::CRect&, const platform::gdi::CRect&) override {}

private:
    CReportCommonBlockList model_;
    std::unique_ptr<CRptPrintedBlockList> printed_;
    bool ready_ = false; // the window was made
};
