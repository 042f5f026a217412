/*
 * Draws glucose readings over a block axis, such as days or times of day. Initialize prepares the
 * axis, target band, hypo line and scale; ProcessData has the blocks work out their data, and
 * InitSeries turns that into series. Range mode chooses between one bar per block and single
 * readings with HI and LO marks; averages go with both. If nothing is drawn, a blank series and a
 * no-data label take their place.
 */
#include "VelReport/CChartBlockXY.h"

#include "ChartUnits.h"
#include "VelReport/CSeriesAll.h"
#include "VelReport/CSeriesAvg.h"
#include "VelReport/CSeriesBar.h"
#include "VelReport/CSeriesHI.h"
#include "VelReport/CSeriesLO.h"
#include "platform/chart/ChartError.h"
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"

#include <algorithm>

using namespace VELORVIADATALib;
using Point = CSeries::S_SERIES_DATA_POINT;

namespace {

Point ReadingPoint(double x, double y, const CDataBlock::S_BLOCK_DATA_POINT& reading)
{
    Point p;
    p.x = x;
    p.y = y;
    p.time = reading.time;
    return p;
}

} // namespace

CChartBlockXY::CChartBlockXY() = default;

CChartBlockXY::~CChartBlockXY() = default;

void CChartBlockXY::Initialize(CAxis* xAxis, CDataBlock* data, std::string* insulinAbbrevs,
                               VELMETAPATIENTLib::_S_TARGET_INFO target, double xOffset, double blockWidth,
                               int rangeMode)
{
    rangeMode_ = rangeMode;
    xOffset_ = xOffset;
    blockWidth_ = blockWidth;
    blockData_ = data;
    // The units come first, since the glucose axis and the scale are both derived from them.
    units_ = VelReport::ReadChartUnits(*this, *this, insulinAbbrevs);
    bgAxis_.Initialize(units_);
    targetBand_.Initialize(target.dLowLevel, target.dHighLevel);
    bands_.assign(1, &targetBand_);
    // Assigning a new line destroys the old one, so constantLines_ is refilled straight after;
    // otherwise it would keep a dangling pointer.
    hypoLine_ = std::make_unique<CLineHypoLevel>(target.dHypoLevel);
    constantLines_.assign(1, hypoLine_.get());
    const VelReport::BgScale scale = VelReport::BgScaleOf(units_);
    CWndChart::Initialize(xAxis, &bgAxis_, &bands_, &constantLines_, data, scale.bottom, scale.top, units_, 0);
}

double CChartBlockXY::AllXValue(int block, double x) const { return block + xOffset_ + x; }

void CChartBlockXY::ProcessData()
{
    if (blockData_) blockData_->ProcessData(blockWidth_);
}

void CChartBlockXY::InitControl()
{
    // A chart or COM error ends this setup early but does not reach the caller.
    try {
        CWndChart::InitControl();
        Chart().SetGallery(platform::chart::Gallery::Markers);
    } catch (const platform::chart::ChartError&) {
    } catch (const platform::com::ComError&) {
    }
}

void CChartBlockXY::InitSeries()
{
    CWndChart::InitSeries();
    bool drawn = false;
    if (blockData_ && blockData_->GetTotalPoints() > 0) {
        if (rangeMode_) {
            // Each result is stored before the ||, which would otherwise skip the averages once
            // ranges had been drawn.
            const bool ranges = InitRangeSeries();
            const bool averages = InitAvgSeries();
            drawn = ranges || averages;
        } else {
            const bool readings = InitAllSeries();
            const bool averages = InitAvgSeries();
            const bool hiLo = InitHiLoSeries();
            drawn = readings || averages || hiLo;
        }
    }
    if (!drawn) CreateBlankSeries();
}

bool CChartBlockXY::InitAllSeries()
{
    const int blocks = blockData_->NumBlocks();
    std::vector<Point> batch;
    int walked = 0;
    for (int b = 0; b < blocks; ++b) {
        for (const CDataBlock::S_BLOCK_DATA_POINT& reading : blockData_->Data(b)) {
            // A series takes at most as many readings as there are blocks: with 7 blocks, 16
            // in-range readings make series of 7, 7 and 2.
            if (walked == blocks) {
                AddSeries(new CSeriesAll(batch, blocks));
                batch.clear();
                walked = 0;
            }
            // Readings beyond the meter's range count towards the batch too, but are left for
            // InitHiLoSeries to draw.
            ++walked;
            if (reading.meterRange != MTRANGE_IN_RANGE) continue;
            Point p = ReadingPoint(AllXValue(b, reading.x), reading.value, reading);
            std::copy_n(reading.insulinDoses, 4, p.insulinDoses);
            p.carbohydrate = reading.carbohydrate;
            batch.push_back(p);
        }
    }
    if (batch.empty()) return false;
    AddSeries(new CSeriesAll(batch, blocks));
    return true;
}

bool CChartBlockXY::InitHiLoSeries()
{
    const int blocks = blockData_->NumBlocks();
    std::vector<Point> high;
    std::vector<Point> low;
    for (int b = 0; b < blocks; ++b) {
        for (const CDataBlock::S_BLOCK_DATA_POINT& reading : blockData_->Data(b)) {
            // High and low marks fill separate batches, each emptied into a series once it holds
            // as many points as there are blocks.
            if (static_cast<int>(high.size()) == blocks) {
                AddSeries(new CSeriesHI(high, blocks));
                high.clear();
            }
            if (static_cast<int>(low.size()) == blocks) {
                AddSeries(new CSeriesLO(low, blocks));
                low.clear();
            }
            const double x = AllXValue(b, reading.x);
            // Marks sit at the limits valueMax_ and valueMin_, not at the reading's own value.
            if (reading.meterRange == MTRANGE_HIGH_RANGE) high.push_back(ReadingPoint(x, valueMax_, reading));
            if (reading.meterRange == MTRANGE_LOW_RANGE) low.push_back(ReadingPoint(x, valueMin_, reading));
        }
    }
    if (!high.empty()) AddSeries(new CSeriesHI(high, blocks));
    if (!low.empty()) AddSeries(new CSeriesLO(low, blocks));
    return !high.empty() || !low.empty();
}

bool CChartBlockXY::InitAvgSeries()
{
    const int blocks = blockData_->NumBlocks();
    std::vector<Point> points;
    for (int i = 0; i < blocks; ++i) {
        const double average = blockData_->BlockAverage(i);
        // A zero average gets no point, so that block shows a gap.
        if (average == 0) continue;
        Point p;
        p.x = i + 0.5; // the block's middle
        p.y = average;
        points.push_back(p);
    }
    AddSeries(new CSeriesAvg(points, blocks, true, true, true));
    return !points.empty();
}

bool CChartBlockXY::InitRangeSeries()
{
    const int blocks = blockData_->NumBlocks();
    std::vector<Point> points;
    for (int i = 0; i < blocks; ++i) {
        // A block with no in-range readings gets no bar.
        if (blockData_->BlockCountInRange(i) <= 0) continue;
        Point p;
        p.x = i; // the bar stands over the whole block
        // BlockRange writes both ends of the bar, low and y, straight into the point.
        blockData_->BlockRange(i, p.low, p.y);
        points.push_back(p);
    }
    AddSeries(new CSeriesBar(points, blocks, true));
    return !points.empty();
}

void CChartBlockXY::CreateBlankSeries()
{
    // One default point gives the chart a series to draw behind the label.
    AddSeries(new CSeriesAvg({Point{}}, 1, true, false, false));
    CreateNoDataLabel();
}

std::string CChartBlockXY::CreateBgTooltip(double* value, short extraDecimals)
{
    return VelReport::BgTooltip(*this, units_, *value, extraDecimals);
}

void CChartBlockXY::GetStatisticsData(S_COLUMN_STATS* stats) const
{
    const int blocks = blockData_ ? blockData_->NumBlocks() : 0;
    // At least one entry is requested, so null means failure even with no blocks. The array is COM
    // task memory, and whoever receives stats must release it with CoTaskMemFree.
    auto* entries = static_cast<_S_COLUMN_STATS_DATA*>(
        CoTaskMemAlloc(sizeof(_S_COLUMN_STATS_DATA) * static_cast<std::size_t>(std::max(blocks, 1))));
    // Thrown before stats is written, so the caller's struct is unchanged on failure.
    if (!entries) platform::com::ThrowComError(E_OUTOFMEMORY, "no memory for the column statistics");
    for (int i = 0; i < blocks; ++i)
        entries[i] = {blockData_->BlockAverage(i), static_cast<unsigned int>(blockData_->BlockCountInRange(i))};
    stats->data = entries;
    stats->count = blocks;
}
