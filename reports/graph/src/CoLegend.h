#pragma once
// The legend page: shows the legend elements its report's chart set drew, in
// a legend elements control inside a frame, with a margin all round. The
// page takes the legend's size plus its margins; when the report tells that
// its legend may have changed (notice 16) the page reads the legend again
// and turns dirty, so that the frame asks for its new size. It changes
// nothing on the report. UI thread only.
#include "reports/graph/src/CDlgLegendElements.h"
#include "reports/graph/src/pages/ICompositePropertyPageImpl.h"

#include "VelGraphReports/VelGraphReports.h"

#include <memory>

class CoLegend : public ICompositePropertyPageImpl {
public:
    static constexpr CLSID Clsid = VELGRAPHREPORTSLib::CLSID_CoLegend;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CoLegend, IPropertyPage, IPropertyNotifySink>();
    }
    static HRESULT UpdateRegistry(bool registering);

    CoLegend();
    ~CoLegend();

    // The family's page information with the size of the legend and its
    // margins (0 x 0 while the legend has no size); places the legend's
    // dialog inside the page. The page is clean afterwards.
    HRESULT GetPageInfo(PROPPAGEINFO* info) override;
    // The legend changes nothing: S_OK.
    HRESULT Apply() override { return S_OK; }

protected:
    void OnInitDialog() override;
    void OnDestroyDialog() override;
    void OnNotify(unsigned id, unsigned code) override;
    void OnObjectChanged(DISPID dispid) override;
    void ApplyChanges() override {}

private:
    // Reads the report's legend elements into the legend.
    void Reload();
    // Takes the legend's size and tells the frame the page changed.
    void Resize();

    std::unique_ptr<CDlgLegendElements> legend_;
    int leftMargin_ = 0, topMargin_ = 0, rightMargin_ = 0, bottomMargin_ = 0;
    int width_ = 0, height_ = 0;
    long count_ = 0;
};
