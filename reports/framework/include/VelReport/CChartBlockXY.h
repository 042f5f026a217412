#pragma once
// A chart of readings grouped into a row of blocks along X (meal time blocks
// or weekdays). Inside its block each reading stands at its time of day; the
// chart adds each block's average or, in range mode, a bar from its lowest to
// its highest reading, readings above and below the meter's range at the
// scale's edges, the target band and the hypo line. Subclasses choose the X
// axis, the grouping and the spacing.
#include "VelMetaPatient/ProfileRecords.h"
#include "VelReport/CAxisBg.h"
#include "VelReport/CBgCommon.h"
#include "VelReport/CCarbCommon.h"
#include "VelReport/CDataBlock.h"
#include "VelReport/CLineHypoLevel.h"
#include "VelReport/CStripeTargetRange.h"
#include "VelReport/CWndChart.h"
#include "VelReport/S_COLUMN_STATS.h"

#include <memory>
#include <string>
#include <vector>

class CChartBlockXY : public CWndChart, public CBgCommon, public CCarbCommon {
public:
    CChartBlockXY();
    ~CChartBlockXY() override;

    // `xOffset`: where a block's readings begin, in block widths from its
    // left edge; `blockWidth`: the share of a block one day spreads over;
    // `rangeMode` nonzero: bars of each block's range instead of readings.
    virtual void Initialize(CAxis* xAxis, CDataBlock* data, std::string* insulinAbbrevs,
                            VELMETAPATIENTLib::_S_TARGET_INFO target, double xOffset, double blockWidth,
                            int rangeMode);
    using CWndChart::Initialize;

    // Where a reading at position `x` inside block `block` stands on the axis.
    virtual double AllXValue(int block, double x) const;

    void ProcessData() override;
    // The chart window's look, drawn as markers; a failing chart call here
    // leaves the look as it is and rendering goes on.
    void InitControl() override;
    // Every builder runs; the blank series and the no-data label come only
    // when none added a point.
    void InitSeries() override;
    std::string CreateBgTooltip(double* value, short extraDecimals) override;

    // One entry per block: the average and count of its in-range readings,
    // in task memory the caller frees. Read after a render. Without memory
    // it throws ComError E_OUTOFMEMORY and leaves `stats` as it was.
    void GetStatisticsData(S_COLUMN_STATS* stats) const;

    bool IsRangeMode() const { return rangeMode_ != 0; }

protected:
    // Each builder answers whether it drew a point (the HI/LO step: of
    // either kind).
    virtual bool InitAllSeries();
    virtual bool InitAvgSeries();
    virtual bool InitHiLoSeries();
    virtual bool InitRangeSeries();

    CDataBlock& BlockData() const { return *blockData_; }

private:
    void CreateBlankSeries();

    double xOffset_ = 0.0;
    double blockWidth_ = 0.0;
    S_UNIT_PARAMS units_;
    std::vector<CStripe*> bands_;
    std::vector<CLine*> constantLines_; // the hypo line
    std::unique_ptr<CLineHypoLevel> hypoLine_;
    CStripeTargetRange targetBand_;
    CAxisBg bgAxis_;
    int rangeMode_ = 0;
    CDataBlock* blockData_ = nullptr;
};
