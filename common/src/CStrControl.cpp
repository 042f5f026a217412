/*
 * Finds a control's text: 1 to 3 take string ids 119 to 121, and other values pass no id.
 */
#include "VelUtilities/CStrControl.h"

#include "VelUtilities/CEnumText.h"

int CStrControl::GetControlText(std::int32_t control, char* buffer, int size)
{
    static CEnumText texts;
    std::optional<std::uint32_t> id;
    if (control >= 1 && control <= 3) id = 118 + static_cast<std::uint32_t>(control); // 119 .. 121
    return texts.GetText(control, id, buffer, size);
}
