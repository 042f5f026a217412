#pragma once
// Records of the code tree, the unit definitions and the recall intervals
// (tables CODING, UNIT and RECALL). The code entry's layout is also the one
// selection files keep; files are written field by field, never as a struct.
#include <cstddef>
#include <cstdint>

namespace JXCOMOBJLib {

// One code of the tree. Flag bits: 2 listed, 16 hidden.
struct tagCODINGENTRY {
    std::uint32_t m_dwCID;
    std::uint32_t m_dwPCID;
    std::uint16_t m_wLevel;
    std::uint16_t m_wPosition;
    std::uint32_t m_dwFlags;
    char m_szText[129];
};
static_assert(sizeof(tagCODINGENTRY) == 148);

inline constexpr std::uint32_t kCodingListed = 2;
inline constexpr std::uint32_t kCodingHidden = 16;

// The units and ranges of one measurement kind (MID = its code).
struct tagUNITRANGEENTRY {
    std::uint32_t m_dwMID;
    std::int32_t m_bQualKz;
    char m_szMeasText[129];
    char m_szUnit[3][9];
    char m_szFormat[3][9];
    float m_fFactor[3];
    std::int16_t m_sDefault;
    float m_fSPMin[2];
    float m_fSPMax[2];
    std::int16_t m_sDefaultSP;
    float m_fTRMin[2];
    float m_fTRMax[2];
    std::int16_t m_sHB;
    char m_szMethod[21];
    char m_szQual[8][13];
    std::int32_t m_bNewEntry;
};
static_assert(sizeof(tagUNITRANGEENTRY) == 376);
static_assert(offsetof(tagUNITRANGEENTRY, m_szUnit) == 137 && offsetof(tagUNITRANGEENTRY, m_fFactor) == 192 &&
              offsetof(tagUNITRANGEENTRY, m_fSPMin) == 208 && offsetof(tagUNITRANGEENTRY, m_fTRMin) == 228 &&
              offsetof(tagUNITRANGEENTRY, m_sHB) == 244 && offsetof(tagUNITRANGEENTRY, m_szQual) == 267 &&
              offsetof(tagUNITRANGEENTRY, m_bNewEntry) == 372);

// The recall interval of one code.
struct tagRECALLENTRY {
    std::int16_t m_sType;
    std::uint32_t m_dwCID;
    std::int16_t m_sInterval;
    char m_szComment[256];
};
static_assert(sizeof(tagRECALLENTRY) == 268);

} // namespace JXCOMOBJLib
