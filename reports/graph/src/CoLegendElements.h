#pragma once
// The legend elements control: one row per legend element, top to bottom,
// each its picture with its caption centred beside it. The ten standard
// chart elements come from a catalogue of the module's satellite (a picture
// and a caption each; one whose picture or caption is missing is left out);
// a custom element brings its own picture and caption. It keeps only its
// extent.
#include "reports/graph/src/CLegendEntry.h"

#include "VelGraphReports/VelGraphReports.h"
#include "platform/ui/COleControl.h"

#include <map>
#include <vector>

class CoLegendElements : public platform::ui::COleControl, public VELGRAPHREPORTSLib::ILegendElements {
public:
    static constexpr CLSID Clsid = VELGRAPHREPORTSLib::CLSID_CoLegendElements;
    static const platform::com::InterfaceEntry* InterfaceMap();
    static HRESULT UpdateRegistry(bool registering);

    // Space between a picture and its caption, and between two rows, in pixels.
    static constexpr int kCaptionGap = 10;
    static constexpr int kRowGap = 5;

    CoLegendElements();
    ~CoLegendElements();

    // ILegendElements
    HRESULT SetEntryArray(VELGRIDREPORTSLib::_S_LEGEND_OBJECT* objects, long count) override;
    HRESULT CalculateSize(int* width, int* height) override;
    HRESULT SetPalette(platform::gdi::HPALETTE palette) override;

    // The rows shown, in ascending bit order.
    const std::vector<CLegendEntry>& Entries() const { return entries_; }

    const platform::com::DispatchTable& DispatchMap() const override;
    void* DispatchSelf() override { return this; }

protected:
    std::unique_ptr<QWidget> MakeWidget(QWidget* parent) override;
    void OnDraw(platform::gdi::CDC& dc, const platform::gdi::CRect& bounds, const platform::gdi::CRect& invalid) override;
    void DoPropExchange(platform::com::PropExchange& px) override;
    unsigned PersistedStock() const override { return 0; }

private:
    // Fills the catalogue from the module's satellite, once one is loaded.
    void LoadCatalogue();
    // Selects the container's font into `dc` when it gives one; the font displaced, else null.
    platform::gdi::HFONT SelectAmbientFont(platform::gdi::CDC& dc) const;

    std::map<VELGRIDREPORTSLib::_E_LEGEND_OBJECT, CLegendEntry> catalogue_;
    bool catalogueLoaded_ = false;
    std::vector<CLegendEntry> entries_;
    platform::gdi::HPALETTE palette_ = nullptr;
    // The extent in HIMETRIC, as last kept or loaded.
    ULONG extentCx_ = 0;
    ULONG extentCy_ = 0;
};
