#pragma once
// What tells VelBRS32 and VelBRP32 apart: both are built from the same link
// and exports, with one of these tables chosen at build time.

#include <cstddef>
#include <cstdint>

namespace beacon::brisa {

struct BrisaModel {
    const char* number; // the answer to configuration item 4
    const char* meterName;
    int16_t capacity; // results the meter holds
    bool lumo;
};

struct BrisaVariant {
    const char* driverName;
    const BrisaModel* models;
    size_t modelCount;
    size_t entries;    // reply lines and result texts of the link
    size_t textLength; // characters of one result text
    bool setupWritesOnAnyModel;
    bool secondFlagByte;    // bit 0x01 of the second flag byte is event 36
    bool zeroValueNoResult; // a value of 0 is IR_NOMEASUREMENT
};

inline constexpr BrisaModel kBrisaModels[] = {
    {"0900", "Glimra Brisa", 100, false},
    {"2100", "Glimra Lumo", 200, true},
};
inline constexpr BrisaModel kBrisaPlusModels[] = {
    {"0910", "Glimra Brisa Plus", 300, false},
};

inline constexpr BrisaVariant kBrisaVariant{"VelBRS32.DLL", kBrisaModels, 2, 200, 16, false, false, false};
inline constexpr BrisaVariant kBrisaPlusVariant{"VelBRP32.DLL", kBrisaPlusModels, 1, 300, 18, true, true, true};

} // namespace beacon::brisa
