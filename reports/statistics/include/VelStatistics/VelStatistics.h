#pragma once
// VELSTATISTICSLib: the two statistics table controls the graph reports
// host under their charts. The standard table shows one report period's
// blood-glucose statistics; the column table shows, under each column of a
// block chart, its number of tests and average. Both also answer ILocale
// (VelUtilities/ILocale.h), the stock-property dispatch interface IStkProp
// (BackColor, Font, ForeColor) and IViewObject for drawing into a printer's
// device context.
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelStatistics/ColumnStatsData.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/gdi/GdiTypes.h"

#include <cstdint>

namespace VELSTATISTICSLib {

inline constexpr GUID LIBID_VelStatisticsLib = platform::com::MakeGuid("{F41CD4A1-0987-11D4-A1CB-00E0291C5B71}");
inline constexpr CLSID CLSID_CoStatsStandard = platform::com::MakeGuid("{461761E9-21BF-11D4-8797-00E02922FE4C}");
inline constexpr CLSID CLSID_CoStatsColumn = platform::com::MakeGuid("{461761EB-21BF-11D4-8797-00E02922FE4C}");

// The stock-property dispatch interface: the controls' IDispatch answers it.
inline constexpr IID DIID_IStkProp = platform::com::MakeGuid("{C0695730-4628-11D4-8687-00E029212621}");
namespace StkPropDisp {
inline constexpr DISPID BackColor = -501; // OLE_COLOR
inline constexpr DISPID Font = -512;      // IFontDisp, put and putref
inline constexpr DISPID ForeColor = -513; // OLE_COLOR
} // namespace StkPropDisp

// The standard statistics table: 5 rows by 10 columns.
struct IStatsStandard : IUnknown {
    BEACON_INTERFACE_ID("{461761E8-21BF-11D4-8797-00E02922FE4C}")
    // Computes the statistics of `nNumMeas` records (*ppReportData is the
    // array; 0 or less: none) against the target levels (display unit) over
    // `uiNumRangeDays` days, fills the value cells and redraws. Only dValue
    // and eMeterRange of each record are read. The count is the store's
    // 32-bit count: any range a user can choose is counted in full.
    virtual HRESULT SetData(VELMETAPATIENTLib::_S_REPORT_DATA** ppReportData, std::int32_t nNumMeas,
                            VELMETAPATIENTLib::_S_TARGET_INFO* pTargetInfo, UINT uiNumRangeDays) = 0;
    // The palette selected for later drawing (it stays the caller's); nothing is redrawn.
    virtual HRESULT SetPalette(platform::gdi::HPALETTE hPalette) = 0;
    // Empties the value cells and shows, on screen and in print, that the
    // statistics cannot be shown, until the next SetData; redraws.
    virtual HRESULT ClearData() = 0;

protected:
    ~IStatsStandard() = default;
};

// The column statistics strip: a label column and one value column per
// chart column, two rows (tests, average).
struct IStatsColumn : IUnknown {
    BEACON_INTERFACE_ID("{461761EA-21BF-11D4-8797-00E02922FE4C}")
    // Where value column 1 begins and how wide every value column is
    // (device units of the drawing), for printing when `printing` is
    // non-zero, else for the screen. Nothing is redrawn.
    virtual HRESULT SetColumnWidth(long iStartingPosition, long iColumnWidth, long printing) = 0;
    // One record per value column (*ppData is the array of `uiNumColumns`);
    // fewer than 65535 columns.
    virtual HRESULT SetData(_S_COLUMN_STATS_DATA** ppData, UINT uiNumColumns) = 0;
    virtual HRESULT SetPalette(platform::gdi::HPALETTE hPalette) = 0;
    // As IStatsStandard::ClearData.
    virtual HRESULT ClearData() = 0;

protected:
    ~IStatsColumn() = default;
};

} // namespace VELSTATISTICSLib
