#pragma once
// The blood-glucose axis: 0 to 600 by 50 in mg/dL, 0 to 35 by 5 in mmol/L,
// titled with the axis title and the unit.
#include "VelReport/CAxisY.h"
#include "VelReport/S_UNIT_PARAMS.h"

class CAxisBg : public CAxisY {
public:
    static constexpr int MG_AXIS_MIN = 0;
    static constexpr int MG_AXIS_MAX = 600;
    static constexpr int MG_AXIS_MAJOR_STEP = 50;
    static constexpr int MG_AXIS_MINOR_STEP = 50;
    static constexpr int MMOL_AXIS_MIN = 0;
    static constexpr int MMOL_AXIS_MAX = 35;
    static constexpr int MMOL_AXIS_MAJOR_STEP = 5;
    static constexpr int MMOL_AXIS_MINOR_STEP = 5;

    using CAxisY::Initialize;
    // Any unit other than mg/dL and mmol/L leaves the axis untouched.
    void Initialize(const S_UNIT_PARAMS& params);
};
