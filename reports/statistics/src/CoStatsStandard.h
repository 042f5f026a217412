#pragma once
// The standard statistics table control (CStandardStatsTable in its window).
// A cell whose text the last drawing cut shows the whole text as its tip;
// a cell whose text fits shows none.
#include "reports/statistics/src/CStandardStatsTable.h"
#include "reports/statistics/src/CStatsControl.h"

class CoStatsStandard : public CStatsControl, public VELSTATISTICSLib::IStatsStandard {
public:
    static constexpr CLSID Clsid = VELSTATISTICSLib::CLSID_CoStatsStandard;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return StatsInterfaceMap<CoStatsStandard, VELSTATISTICSLib::IStatsStandard>();
    }
    static HRESULT UpdateRegistry(bool registering);

    CoStatsStandard();

    // IStatsStandard. A failure is logged "Standard Stats unable to set up
    // the data." and its HRESULT answered.
    HRESULT SetData(VELMETAPATIENTLib::_S_REPORT_DATA** ppReportData, std::int32_t nNumMeas,
                    VELMETAPATIENTLib::_S_TARGET_INFO* pTargetInfo, UINT uiNumRangeDays) override;
    HRESULT SetPalette(platform::gdi::HPALETTE hPalette) override { return StorePalette(hPalette); }
    HRESULT ClearData() override { return ShowUnavailable(); }

    const CStandardStatsTable& StandardTable() const { return table_; }
    // The tip of the cell at (x, y) in the window: its whole text while the
    // last drawing cut it; none otherwise.
    std::optional<std::string> TipAt(int x, int y) const;

protected:
    void OnCreate() override;

private:
    CStandardStatsTable table_;
};
