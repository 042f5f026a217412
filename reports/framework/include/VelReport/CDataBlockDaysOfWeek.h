#pragma once
// Readings by weekday, Monday (block 0) to Sunday (block 6), each at its time
// of day across the block's width.
#include "VelReport/CDataBlock.h"

class CDataBlockDaysOfWeek : public CDataBlock {
public:
    // `allReadings` set: readings out of the meter's range count too.
    std::int32_t Initialize(S_RAW_DATA* data, int allReadings);
    using CDataBlock::Initialize;
    int NumBlocks() const override { return 7; }

protected:
    bool AcceptPoint(const VELMETAPATIENTLib::_S_REPORT_DATA& record) const override;
    int BlockIndex(const VELMETAPATIENTLib::_S_REPORT_DATA& record) const override;
    double CalcNormalizeFactor(double width, int block) const override;
    double Normalize(double factor, int block, const VELMETAPATIENTLib::_S_REPORT_DATA& record) const override;

private:
    int allReadings_ = 0;
};
