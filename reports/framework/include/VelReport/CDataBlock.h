#pragma once
// Readings sorted into the blocks of a block chart (meal time blocks,
// before/after-meal classes, weekdays, target-range classes), each block in
// record order, with per-block counts, averages and ranges. The kinds decide
// which readings they take, into which block and where inside it.
#include "VelReport/CData.h"
#include "platform/sys/COleDateTime.h"

#include <vector>

class CDataBlock : public CData {
public:
    // One accepted reading inside a block.
    struct S_BLOCK_DATA_POINT {
        COleDateTime time;
        VELORVIADATALib::_E_TIME_BLOCK mealTag;
        double x; // position inside the block
        double value;
        VELORVIADATALib::_E_METER_RANGE meterRange;
        double carbohydrate;
        VELMETAPATIENTLib::_S_INS_DOSE insulinDoses[4];
    };
    using Block = std::vector<S_BLOCK_DATA_POINT>;

    enum E_HYPO_MODIFIERS : std::int32_t {
        HYPO_MOD_NONE = 0,        // no filter by the hypo limit
        HYPO_MOD_BELOW_LIMIT = 1, // only readings strictly below the hypo limit
    };

    std::int32_t GetTotalPoints() const override;
    virtual std::int32_t Initialize(S_RAW_DATA* data) { return CData::Initialize(data); }
    virtual const std::vector<Block>& Data() const { return blocks_; }
    // Block `block`; an empty one for a block that does not exist.
    virtual const Block& Data(int block) const;
    // Sorts the records into NumBlocks() blocks anew; `width` is one block's
    // width on the chart's X axis.
    virtual void ProcessData(double width);
    virtual int NumBlocks() const = 0;
    // Of the in-range readings of the block: average (0 for none), count, range.
    virtual double BlockAverage(int block) const;
    virtual std::int32_t BlockCount(int block) const;
    virtual std::int32_t BlockCountInRange(int block) const;
    virtual void BlockRange(int block, double& min, double& max) const;
    // The meal tag of the block's first in-range reading; TMBLK_NONE without one.
    VELORVIADATALib::_E_TIME_BLOCK GetMealTagOfBlock(int block) const;

protected:
    // The hooks of ProcessData: whether a record is taken, its block, the
    // block's scale and the record's place in it (the middle by default).
    virtual bool AcceptPoint(const VELMETAPATIENTLib::_S_REPORT_DATA& record) const;
    virtual int BlockIndex(const VELMETAPATIENTLib::_S_REPORT_DATA& record) const = 0;
    virtual double CalcNormalizeFactor(double width, int block) const;
    virtual double Normalize(double factor, int block, const VELMETAPATIENTLib::_S_REPORT_DATA& record) const;

    // Shared rules of the kinds.
    static bool InRange(const VELMETAPATIENTLib::_S_REPORT_DATA& record);
    // HYPO_MOD_NONE passes all, HYPO_MOD_BELOW_LIMIT values below the limit, others none.
    static bool PassesHypoTest(E_HYPO_MODIFIERS modifier, double hypoLimit, double value);
    // Hour x 60 + minute of the record's time, seconds dropped.
    static int MinuteOfDay(const VELMETAPATIENTLib::_S_REPORT_DATA& record);

private:
    // The values of the block's in-range readings.
    SortedValues InRangeValues(int block) const;

    std::vector<Block> blocks_;
};
