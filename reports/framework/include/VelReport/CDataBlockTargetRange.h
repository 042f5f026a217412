#pragma once
// In-range readings by target-range class (above, within, below the target,
// below the hypo level), narrowed to one group of readings by the compare
// modifier.
#include "VelMetaPatient/ProfileRecords.h"
#include "VelReport/CDataBlock.h"

class CDataBlockTargetRange : public CDataBlock {
public:
    // Which in-range readings the blocks take.
    enum E_TARGET_RANGE_COMPARE_MODIFIERS : std::int32_t {
        TRC_ALL = 0,
        TRC_BEFORE_MEALS = 1, // before/after class 1
        TRC_AFTER_MEALS = 2,  // before/after class 2
        TRC_BEFORE_BFAST = 3, // meal tags 1 .. 8 for 3 .. 10
        TRC_AFTER_BFAST = 4,
        TRC_BEFORE_LUNCH = 5,
        TRC_AFTER_LUNCH = 6,
        TRC_BEFORE_DINNER = 7,
        TRC_AFTER_DINNER = 8,
        TRC_EVENING = 9,
        TRC_NIGHT = 10,
        TRC_WORKDAYS = 11,
        TRC_NON_WORKDAYS = 12,
    };

    std::int32_t Initialize(E_TARGET_RANGE_COMPARE_MODIFIERS modifier, S_RAW_DATA* data,
                            VELMETAPATIENTLib::_S_TARGET_INFO target, VELMETAPATIENTLib::_S_WORKDAYS workdays);
    using CDataBlock::Initialize;
    int NumBlocks() const override { return 4; }

protected:
    bool AcceptPoint(const VELMETAPATIENTLib::_S_REPORT_DATA& record) const override;
    int BlockIndex(const VELMETAPATIENTLib::_S_REPORT_DATA& record) const override;

private:
    bool Takes(const VELMETAPATIENTLib::_S_REPORT_DATA& record) const;

    E_TARGET_RANGE_COMPARE_MODIFIERS modifier_ = TRC_ALL;
    double low_ = 0.0;
    double high_ = 0.0;
    double hypo_ = 0.0;
    VELMETAPATIENTLib::_S_WORKDAYS workdays_{};
};
