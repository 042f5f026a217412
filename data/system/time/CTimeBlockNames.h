#pragma once
// Names and abbreviations of the eight time blocks, texts of the satellite
// bundle.
#include <cstdint>
#include <optional>
#include <string>

#include "VelOrviaData/VelOrviaDataTypes.h"
#include "locale/SatelliteText.h"

namespace OrviaData {

class CTimeBlockNames {
public:
    struct TextIds {
        std::uint32_t nameId;
        std::uint32_t abbrId;
    };
    // Name texts 210..217 and abbreviations 218..225 for blocks 1..8; nothing for any other value.
    static std::optional<TextIds> Find(std::int32_t timeBlock);

    // Name and abbreviation of a block, loaded on each call. E_ODT_INVALID_ARG
    // for a value that is no block, E_ODT_LOAD_STRING_ERR for a missing or
    // empty text; on failure both outputs are empty.
    HRESULT GetTimeBlockName(const TextLookup& texts, std::int32_t timeBlock, std::string& name, std::string& abbr);
};

} // namespace OrviaData
