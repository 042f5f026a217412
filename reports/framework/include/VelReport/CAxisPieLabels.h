#pragma once
// The common part of the pie label axes: a data block (not owned, shared by
// copies; it must outlive the last render) whose slices the axis labels with
// their names, shares and counts, built anew at every render.
#include "VelReport/BlockAxisConstants.h"
#include "VelReport/CAxisX.h"

#include <string>
#include <vector>

template <class Block>
class CAxisPieLabels : public CAxisX, public BlockAxisConstants {
public:
    void Render(platform::chart::Chart& chart) override
    {
        GetLabels(SliceLabels(data_ ? data_->GetTotalPoints() : 0));
        CAxisX::Render(chart);
    }

protected:
    void InitializePie(bool shiftLabels, Block* data, bool autoScale, double max, bool centred)
    {
        CAxisX::Initialize(std::string(), autoScale, MIN, max, MAJOR_STEP, MINOR_STEP, MAJOR_GRID, MINOR_GRID,
                           MAJOR_TICK, MINOR_TICK, shiftLabels, centred);
        data_ = data;
    }
    // Readings of the block's slice `index`; 0 without a data block.
    int Count(int index) const { return data_ ? data_->BlockCount(index) : 0; }
    // One label per slice, in slice order.
    virtual std::vector<std::string> SliceLabels(int total) const = 0;

private:
    Block* data_ = nullptr;
};
