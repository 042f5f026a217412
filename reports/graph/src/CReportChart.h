#pragma once
// The printed part of a chart report: one page whose body holds the report's
// chart set, one block per chart, above its statistics tables (the last
// table at the body's bottom, two eighths of an inch between tables, the
// charts over the rest less a sixteenth of an inch above and below). It
// computes nothing again: it paints the very chart set and statistics
// controls the screen shows, at the printer's resolution. A derived report
// hands them over when the job begins (CreatePrintedReport) and may reshape
// the blocks (Paginate) or draw lines between them (PrintPageContents).
//
// Without a chart set (no patient, or never built) the page has the title,
// header and footer only. Blocks live from BeginPrinting to EndPrinting.
// User-interface thread only.
#include "VelReport/CBlockFont.h"
#include "VelReport/CChartSet.h"
#include "VelReport/CReportPrinted.h"
#include "VelStatistics/VelStatistics.h"
#include "platform/com/ComPtr.h"
#include "platform/gdi/GdiObjects.h"

#include <QPointer>

#include <memory>
#include <vector>

class CBlockChart;
class CBlockStats;

class CReportChart : public CReportPrinted {
public:
    template <class B>
    struct Placed {
        std::unique_ptr<B> block;
        platform::gdi::CRect rectangle;
    };

    CReportChart();
    ~CReportChart() override;
    CReportChart(const CReportChart&) = delete;
    CReportChart& operator=(const CReportChart&) = delete;

    // The bands, then one chart block per chart of the set and the standard
    // statistics block; only the bands without a chart set.
    void CreatePrintedReport() override;
    // The bands' fonts, the statistics text height of this job, the line
    // pen (as wide as the small horizontal spacing, black), then the blocks'.
    void CreateGDIObjects(platform::gdi::CDC* dc) override;
    void DeleteGDIObjects() override;
    void Reset() override;
    // The title with the range's dates.
    CBlock* CreateTitle() override;
    // Statistics blocks from the body's bottom up, the chart area above
    // them, each chart block where the chart set places that chart. One page.
    void Paginate(platform::gdi::CDC* dc) override;
    // The chart blocks, then the statistics blocks, each in its rectangle.
    void PrintPageContents(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;
    // The model's patient's record; none (an empty header) while the model
    // has no patient, so that such a report still prints its bands.
    VELMETAPATIENTLib::_S_PATIENT_INFO* GetPatientInfo() override;

    CChartSet* GetChartSet() const { return m_chartSet.data(); }
    // The height of a statistics text line (bold scheme screen text) on
    // this job's device; 0 outside a job.
    int StatsTextHeight() const { return m_statsFont.LineHeight(); }
    const std::vector<Placed<CBlockChart>>& ChartBlocks() const { return m_chartBlocks; }
    const std::vector<Placed<CBlockStats>>& StatsBlocks() const { return m_statsBlocks; }
    const platform::gdi::CRect& ChartArea() const { return m_chartArea; }

protected:
    // What the job prints, set by the derived report before the base's CreatePrintedReport.
    void SetChartSet(CChartSet* set) { m_chartSet = set; }
    void SetStandardStats(VELSTATISTICSLib::IStatsStandard* stats) { m_standardStats = stats; }
    // Puts a statistics block above the others.
    void AddStatsBlockOnTop(std::unique_ptr<CBlockStats> block);
    platform::gdi::HPEN LinePen() const { return m_linePen; }
    // A line of the report's pen from `from` to `to` (its end point left out, as LineTo does).
    void DrawLine(platform::gdi::CDC* dc, platform::gdi::POINT from, platform::gdi::POINT to) const;

    std::vector<Placed<CBlockChart>> m_chartBlocks;
    std::vector<Placed<CBlockStats>> m_statsBlocks;
    platform::gdi::CPen m_linePen;
    platform::gdi::CRect m_chartArea;

private:
    QPointer<CChartSet> m_chartSet; // the model's
    platform::com::ComPtr<VELSTATISTICSLib::IStatsStandard> m_standardStats;
    CBlockFont m_statsFont;
};
