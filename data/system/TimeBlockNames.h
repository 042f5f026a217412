#pragma once
// Satellite text identifiers of the names and abbreviations of the eight
// time blocks.
#include <cstdint>
#include <optional>

#include "VelOrviaData/VelOrviaDataTypes.h"

namespace OrviaData {

class CTimeBlockNames {
public:
    struct TextIds {
        std::uint32_t nameId;
        std::uint32_t abbrId;
    };
    // Name texts 210..217 and abbreviations 218..225 for blocks 1..8; nothing for any other value.
    static std::optional<TextIds> Find(std::int32_t timeBlock);
};

} // namespace OrviaData
