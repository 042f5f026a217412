/*
 * Finds the text of a single meter flag by its string id. A combination such as 3 matches no case
 * and passes no id.
 */
#include "VelUtilities/CStrMeterFlag.h"

#include "VelUtilities/CEnumText.h"

#include <optional>

namespace {

std::optional<std::uint32_t> StringId(std::int32_t flag)
{
    switch (flag) {
    case 1: return 122;
    case 2: return 123;
    // The ids do not follow the flags' order here, so they cannot be computed from the bit.
    case 4: return 125;
    case 8: return 124;
    case 16: return 339;
    case 32: return 340;
    default: return std::nullopt;
    }
}

} // namespace

int CStrMeterFlag::GetMeterFlagText(std::int32_t flag, char* buffer, int size)
{
    static CEnumText texts;
    return texts.GetText(flag, StringId(flag), buffer, size);
}
