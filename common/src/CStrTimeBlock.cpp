/*
 * Gives the name, abbreviation or label of a time block. The three lookups differ in their first
 * string id and share the range check and arithmetic in StringId.
 */
#include "VelUtilities/CStrTimeBlock.h"

#include "VelUtilities/CEnumText.h"

#include <optional>

namespace {

// Blocks 1 .. 8 have consecutive string ids from `first`.
std::optional<std::uint32_t> StringId(std::int32_t block, std::uint32_t first)
{
    // Blocks outside 1 to 8 must get no id, since the ranges touch: block 8's name is 110 and
    // block 1's abbreviation is 111.
    if (block < 1 || block > 8) return std::nullopt;
    return first + static_cast<std::uint32_t>(block - 1);
}

} // namespace

int CStrTimeBlock::GetTimeBlockName(std::int32_t block, char* buffer, int size)
{
    static CEnumText texts;
    return texts.GetText(block, StringId(block, 103), buffer, size);
}

int CStrTimeBlock::GetTimeBlockAbbrev(std::int32_t block, char* buffer, int size)
{
    static CEnumText texts;
    return texts.GetText(block, StringId(block, 111), buffer, size);
}

int CStrTimeBlock::GetTimeBlockLabel(std::int32_t block, char* buffer, int size)
{
    static CEnumText texts;
    return texts.GetText(block, StringId(block, 331), buffer, size);
}
