#pragma once
// The label axis of the target-range pie: one label per class (above, within, below target, below hypo).
#include "VelReport/CAxisPieLabels.h"
#include "VelReport/CDataBlockTargetRange.h"

class CAxisTargetRange : public CAxisPieLabels<CDataBlockTargetRange> {
public:
    static constexpr bool AUTO_SCALE = true;
    static constexpr double MAX = 4.0;
    static constexpr bool CENTERED = true;
    static const std::string AXIS_TITLE;

    using CAxisX::Initialize;
    void Initialize(bool shiftLabels, CDataBlockTargetRange* data);

protected:
    std::vector<std::string> SliceLabels(int total) const override;
};
