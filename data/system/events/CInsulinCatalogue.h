#pragma once
// The fixed catalogue of insulin types with the satellite texts of their
// names and abbreviations, which of them the Glimra Tessera meter can hold,
// and the mapping of the values older records used for the unnamed insulins.
#include <array>
#include <cstdint>
#include <optional>

#include "VelOrviaData/VelOrviaDataTypes.h"

namespace OrviaData {

class CInsulinCatalogue {
public:
    struct Entry {
        VELORVIADATALib::_E_INSULIN insulin;
        std::uint32_t nameId;
        std::uint32_t abbrId;
    };
    static constexpr std::size_t c_count = 24;
    static constexpr std::size_t c_tesseraUnsupportedCount = 8;

    static const std::array<Entry, c_count>& Entries();
    static std::optional<std::size_t> Find(std::int32_t insulin);
    // Older records kept the unnamed insulins as -1 to -4; they are 16 to 19 now.
    static std::int32_t ConvertOld(std::int32_t insulin);
    static bool IsTesseraSupported(std::int32_t insulin);
};

} // namespace OrviaData
