/*
 * Common part of the pie charts: it turns each block of the data into a slice and shows a
 * placeholder when there are no readings. Initialize stores the inputs and sets up the chart
 * window; InitSeries later builds the slices from the block counts.
 */
#include "VelReport/CChartBlockPie.h"

#include "VelReport/CSeriesPie.h"
#include "platform/chart/ChartError.h"
#include "platform/com/ComError.h"

void CChartBlockPie::Initialize(CAxis* axis, CDataBlock* data, std::string title, E_PIE_CHART_TYPE type)
{
    title_ = std::move(title);
    pieType_ = type;
    givenType_ = type;
    blockData_ = data;
    CWndChart::Initialize(axis, nullptr, nullptr, nullptr, data, 0, 0, S_UNIT_PARAMS{}, 1);
}

long CChartBlockPie::Render(long* legendFlags)
{
    const long result = CWndChart::Render(legendFlags);
    try {
        // The title is set last, and a chart or COM error here is swallowed so the render result
        // still reaches the caller.
        Chart().SetTitle(title_);
    } catch (const platform::chart::ChartError&) {
    } catch (const platform::com::ComError&) {
    }
    return result;
}

void CChartBlockPie::ProcessData()
{
    if (blockData_) blockData_->ProcessData(1.0);
}

void CChartBlockPie::InitControl()
{
    CWndChart::InitControl();
    Chart().SetGallery(platform::chart::Gallery::Pie);
}

void CChartBlockPie::InitSeries()
{
    noData_ = false;
    // Each render starts again from the grouping's own kind, so that data
    // that arrived after an empty render is shown in its colours.
    pieType_ = givenType_;
    CWndChart::InitSeries();
    const int blocks = blockData_ ? blockData_->NumBlocks() : 0;
    std::vector<CSeries::S_SERIES_DATA_POINT> points;
    if (!blockData_ || blockData_->GetTotalPoints() == 0) {
        CSeries::S_SERIES_DATA_POINT whole;
        // A single slice of any positive size fills the whole circle.
        whole.y = 1.0;
        points.push_back(whole);
        pieType_ = PIE_NO_DATA;
        CreateNoDataLabel();
        noData_ = true;
    } else {
        // Empty blocks get a point too, so slice numbers stay equal to block numbers.
        for (int i = 0; i < blocks; ++i) {
            CSeries::S_SERIES_DATA_POINT slice;
            slice.x = i;
            slice.y = blockData_->BlockCount(i);
            points.push_back(slice);
        }
    }
    AddSeries(new CSeriesPie(points, blocks, pieType_, true));
}
