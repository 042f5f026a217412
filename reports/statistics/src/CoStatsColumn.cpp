/*
 * Connects the column statistics interface to its table. Data goes through the base's SetUpData,
 * which logs failures, shows the notice and redraws; column widths go straight to the table.
 */
#include "reports/statistics/src/CoStatsColumn.h"

#include "reports/statistics/src/StatisticsResources.h"

#include "VelUtilities/Registration.h"
#include "platform/com/ComError.h"

namespace com = platform::com;

namespace {

// The control's own event interface (it fires none).
constexpr IID DIID_StatsColumnEvents = "{C2E8A0F5-3B6D-4E91-A7C4-5D1F08B3E962}"_guid;

} // namespace

HRESULT CoStatsColumn::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(com::ThisComModule(), kStatsColumnScript, registering);
}

CoStatsColumn::CoStatsColumn() : CStatsControl(DIID_StatsColumnEvents, table_, "Column Stats") {}

HRESULT CoStatsColumn::SetColumnWidth(long iStartingPosition, long iColumnWidth, long printing)
{
    // Any nonzero `printing` counts as true. Unlike SetData, this asks for no redraw.
    table_.SetColumnWidth(iStartingPosition, iColumnWidth, printing != 0);
    return S_OK;
}

HRESULT CoStatsColumn::SetData(_S_COLUMN_STATS_DATA** ppData, UINT uiNumColumns)
{
    return SetUpData([&] { table_.SetData(ppData, uiNumColumns); });
}
