#pragma once
// Readings by meal time block: block 0 holds the night (and untagged
// readings), blocks 1..7 the blocks from before breakfast to the evening;
// each reading sits at its time of day across the block's width.
#include "VelReport/CDataBlock.h"

class CDataBlockTimeBlocks : public CDataBlock {
public:
    // `anyRange` set: readings out of the meter's range count too.
    std::int32_t Initialize(E_HYPO_MODIFIERS modifier, S_RAW_DATA* data, double hypoLimit, int anyRange);
    using CDataBlock::Initialize;
    int NumBlocks() const override { return 8; }
    // TMBLK_BEFORE_BFAST .. TMBLK_EVENING give blocks 1..7; every other tag block 0.
    static int GetBlockIndex(VELORVIADATALib::_E_TIME_BLOCK tag);

protected:
    bool AcceptPoint(const VELMETAPATIENTLib::_S_REPORT_DATA& record) const override;
    int BlockIndex(const VELMETAPATIENTLib::_S_REPORT_DATA& record) const override;
    double CalcNormalizeFactor(double width, int block) const override;
    double Normalize(double factor, int block, const VELMETAPATIENTLib::_S_REPORT_DATA& record) const override;

private:
    E_HYPO_MODIFIERS modifier_ = HYPO_MOD_NONE;
    double hypoLimit_ = 0.0;
    int anyRange_ = 0;
};
