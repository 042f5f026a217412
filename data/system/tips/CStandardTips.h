#pragma once
// The fourteen standard tips: tip k (1..14) is string 268 + k. The module
// carries their texts itself in eight languages, so that a meter can be given
// the tips in languages other than the one the program runs in.
#include <cstdint>
#include <optional>
#include <string>

#include "VelOrviaData/VelOrviaDataTypes.h"

namespace OrviaData {

class CStandardTips {
public:
    static constexpr std::int32_t c_firstTipId = 1;
    static constexpr std::int32_t c_lastTipId = 14;
    static constexpr std::int32_t c_count = 14;
    // Tip identifiers from here up are custom tips.
    static constexpr std::int32_t c_firstCustomTipId = 100;

    static std::optional<std::uint32_t> StringId(std::int32_t tipId);

    // The text of `stringId` in the module's own string table for a Windows
    // language identifier (1031 is German, 2057 UK English, ...).
    // E_ODT_RESOURCE_ERR when the table holds no block of strings for that
    // language, E_ODT_LOAD_STRING_ERR when the entry is missing or empty.
    static HRESULT OwnText(std::uint16_t languageId, std::uint32_t stringId, std::string& text);
};

} // namespace OrviaData
