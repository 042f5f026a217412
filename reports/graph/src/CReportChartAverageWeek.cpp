#include "reports/graph/src/CReportChartAverageWeek.h"

#include "reports/graph/src/CBlockColumnStats.h"
#include "reports/graph/src/CReportCommonGraph.h"

#include "platform/gdi/DeviceCaps.h"

namespace gdi = platform::gdi;

namespace {

// The screen columns start this far from the left and end this far short
// of the right edge (with the first column's start), in screen pixels.
constexpr double kColumnsStart = 63;
constexpr double kColumnsMargins = 83;

} // namespace

void CReportChartAverageWeek::CreatePrintedReport()
{
    CReportChartTrend::CreatePrintedReport();
    VELSTATISTICSLib::IStatsColumn* columns = GraphModel()->GetColumnStats();
    if (GetChartSet()) AddStatsBlockOnTop(std::make_unique<CBlockColumnStats>(this, columns));
}

void CReportChartAverageWeek::Paginate(gdi::CDC* dc)
{
    VELSTATISTICSLib::IStatsColumn* columns = GraphModel() ? GraphModel()->GetColumnStats() : nullptr;
    const int n = GraphModel() ? GraphModel()->Kind().statsColumns : 0;
    if (dc && columns && n > 0) {
        const double x =
            static_cast<double>(dc->GetDeviceCaps(gdi::LOGPIXELSX)) / gdi::ScreenDeviceCaps().logPixelsX;
        const int start = static_cast<int>(x * kColumnsStart) + m_bodyRect.left;
        const int width = (m_bodyRect.Width() - static_cast<int>(x * kColumnsMargins)) / n;
        columns->SetColumnWidth(start, width, 1);
    }
    CReportChartTrend::Paginate(dc);
}
