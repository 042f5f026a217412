#pragma once
// The label axis of the before/after-meal pie: one label per class (night, before, after, evening).
#include "VelReport/CAxisPieLabels.h"
#include "VelReport/CDataBlockBeforeAfterMeals.h"

class CAxisBeforeAndAfterMeals : public CAxisPieLabels<CDataBlockBeforeAfterMeals> {
public:
    static constexpr bool AUTO_SCALE = true;
    static constexpr double MAX = 4.0;
    static constexpr bool CENTERED = false;
    static constexpr bool SHIFT_LABELS = true;
    static const std::string AXIS_TITLE;

    using CAxisX::Initialize;
    void Initialize(bool shiftLabels, CDataBlockBeforeAfterMeals* data);

protected:
    std::vector<std::string> SliceLabels(int total) const override;
};
