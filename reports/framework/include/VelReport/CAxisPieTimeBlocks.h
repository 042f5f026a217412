#pragma once
// The label axis of the time-block pie: one label per meal time block, night first.
#include "VelReport/CAxisPieLabels.h"
#include "VelReport/CDataBlockTimeBlocks.h"

class CAxisPieTimeBlocks : public CAxisPieLabels<CDataBlockTimeBlocks> {
public:
    static constexpr bool AUTO_SCALE = false;
    static constexpr double MAX = 8.0;
    static constexpr bool CENTERED = true;
    static constexpr bool SHIFT_LABELS = true;
    static const std::string AXIS_TITLE;

    using CAxisX::Initialize;
    void Initialize(bool shiftLabels, CDataBlockTimeBlocks* data);

protected:
    std::vector<std::string> SliceLabels(int total) const override;
};
