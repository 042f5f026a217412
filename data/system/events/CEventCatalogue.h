#pragma once
// The fixed catalogue of events with the satellite text of each name: the 43
// named events (0 to 44 without 7 and 16; the last three in the order 43,
// 42, 44) followed by the 33 unnamed events -1 to -33.
#include <array>
#include <cstdint>
#include <optional>

#include "VelOrviaData/VelOrviaDataTypes.h"

namespace OrviaData {

class CEventCatalogue {
public:
    struct Entry {
        VELORVIADATALib::_E_EVENT event;
        std::uint32_t nameId;
    };
    static constexpr std::size_t c_count = 76;
    static constexpr std::size_t c_namedCount = 43;

    static const std::array<Entry, c_count>& Entries();
    // Position of an event in the catalogue, nothing for a value that is no event.
    static std::optional<std::size_t> Find(std::int32_t event);
};

} // namespace OrviaData
