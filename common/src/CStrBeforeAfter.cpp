/*
 * Finds the text for a before/after group: 0 has string id 137, 1 to 3 have 134 to 136, and other
 * groups pass no id.
 */
#include "VelUtilities/CStrBeforeAfter.h"

#include "VelUtilities/CEnumText.h"

int CStrBeforeAfter::GetBeforeAfterName(std::int32_t group, char* buffer, int size)
{
    static CEnumText texts;
    std::optional<std::uint32_t> id;
    if (group == 0)
        id = 137;
    else if (group >= 1 && group <= 3)
        id = 133 + static_cast<std::uint32_t>(group); // 134 .. 136
    return texts.GetText(group, id, buffer, size);
}
