#pragma once
// In-range readings by before/after-meal class: block 0 night, 1 before
// meals, 2 after meals, 3 evening; untagged readings are left out.
#include "VelReport/CDataBlock.h"

class CDataBlockBeforeAfterMeals : public CDataBlock {
public:
    std::int32_t Initialize(E_HYPO_MODIFIERS modifier, S_RAW_DATA* data, double hypoLimit);
    using CDataBlock::Initialize;
    int NumBlocks() const override { return 4; }

protected:
    bool AcceptPoint(const VELMETAPATIENTLib::_S_REPORT_DATA& record) const override;
    int BlockIndex(const VELMETAPATIENTLib::_S_REPORT_DATA& record) const override;

private:
    E_HYPO_MODIFIERS modifier_ = HYPO_MOD_NONE;
    double hypoLimit_ = 0.0;
};
