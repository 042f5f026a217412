/*
 * Names a comparison: 0 to 5 take string ids 324 to 329, and other values share id 330.
 */
#include "VelUtilities/CStrCompare.h"

#include "VelUtilities/CEnumText.h"

int CStrCompare::GetCompareName(std::int32_t compare, char* buffer, int size)
{
    static CEnumText texts;
    const std::uint32_t id = compare >= 0 && compare <= 5 ? 324 + static_cast<std::uint32_t>(compare) : 330;
    return texts.GetText(compare, id, buffer, size);
}
