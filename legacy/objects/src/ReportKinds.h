#pragma once
// The fixed kinds of report objects: analyses with their option masks and
// default options, and documents, in the order reports publish them.
#include <array>
#include <cstdint>

namespace JXComObj {

struct AnalysisKind {
    std::int32_t id;
    std::uint32_t optionMask;
    std::uint32_t defaultOptions;
};

inline constexpr std::array<AnalysisKind, 8> kAnalysisKinds = {{
    {10097, 1272, 8},
    {10098, 65535, 0},
    {13152, 32767, 0},
    {156, 16383, 1},
    {157, 294911, 1},
    {224, 2048, 0},
    {10059, 131072, 0},
    {10060, 229375, 1},
}};

inline constexpr std::array<std::int32_t, 8> kDocumentKinds = {102, 304, 9012, 3112, 9003, 308, 1216, 127};

} // namespace JXComObj
