#pragma once
// The column statistics control (CColumnStatsTable in its window). It has
// no tips.
#include "reports/statistics/src/CColumnStatsTable.h"
#include "reports/statistics/src/CStatsControl.h"

class CoStatsColumn : public CStatsControl, public VELSTATISTICSLib::IStatsColumn {
public:
    static constexpr CLSID Clsid = VELSTATISTICSLib::CLSID_CoStatsColumn;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return StatsInterfaceMap<CoStatsColumn, VELSTATISTICSLib::IStatsColumn>();
    }
    static HRESULT UpdateRegistry(bool registering);

    CoStatsColumn();

    // IStatsColumn. A failing SetData is logged "Column Stats unable to set
    // up the data." and its HRESULT answered.
    HRESULT SetColumnWidth(long iStartingPosition, long iColumnWidth, long printing) override;
    HRESULT SetData(_S_COLUMN_STATS_DATA** ppData, UINT uiNumColumns) override;
    HRESULT SetPalette(platform::gdi::HPALETTE hPalette) override { return StorePalette(hPalette); }
    HRESULT ClearData() override { return ShowUnavailable(); }

    const CColumnStatsTable& ColumnTable() const { return table_; }

private:
    CColumnStatsTable table_;
};
