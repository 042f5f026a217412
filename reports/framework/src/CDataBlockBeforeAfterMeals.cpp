/*
 * Splits measurable readings by whether their meal tag lies before or after a meal. AcceptPoint
 * checks the tag with the same mapping that BlockIndex uses, so a tag on neither side is dropped
 * before it needs a block.
 */
#include "VelReport/CDataBlockBeforeAfterMeals.h"

#include "VelReport/CTimeBlocks.h"

using VELMETAPATIENTLib::_S_REPORT_DATA;

std::int32_t CDataBlockBeforeAfterMeals::Initialize(E_HYPO_MODIFIERS modifier, S_RAW_DATA* data, double hypoLimit)
{
    modifier_ = modifier;
    hypoLimit_ = hypoLimit;
    return CDataBlock::Initialize(data);
}

bool CDataBlockBeforeAfterMeals::AcceptPoint(const _S_REPORT_DATA& record) const
{
    return InRange(record) && CTimeBlocks::IsValidBeforeAndAfter(CTimeBlocks::BeforeAndAfterMeals(record.eMealTag)) &&
           PassesHypoTest(modifier_, hypoLimit_, record.dValue);
}

int CDataBlockBeforeAfterMeals::BlockIndex(const _S_REPORT_DATA& record) const
{
    return CTimeBlocks::BeforeAndAfterMeals(record.eMealTag);
}
