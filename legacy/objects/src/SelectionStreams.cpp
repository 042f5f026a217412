/*
 * Turns the fixed part of each criterion into bytes and back, field by field at set offsets, so
 * the stored form does not depend on the compiler's layout or the machine's byte order. Each
 * ToBytes fills a zeroed Writer and hands its buffer over; the matching FromBytes reads the same
 * offsets into an existing record. The two must change together, and a changed offset makes
 * selections already saved unreadable. Offsets are not checked, so the buffer must have the full
 * size of its record.
 */
#include "SelectionStreams.h"

#include <bit>
#include <cstring>

namespace JXComObj {

using namespace JXCOMOBJLib;

namespace {

class Writer {
public:
    // Starting from zeros gives gaps between fields and the tails of short texts a fixed content.
    explicit Writer(std::size_t size) : bytes_(size, 0) {}
    // Stores the lowest byte first. The cast to unsigned makes the shifts work on the plain bit
    // pattern of negative values too.
    Writer& I32(std::size_t at, std::int32_t v)
    {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
        return *this;
    }
    Writer& I16(std::size_t at, std::int16_t v)
    {
        bytes_[at] = static_cast<std::uint8_t>(v);
        bytes_[at + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
        return *this;
    }
    // The float's bits are stored unchanged, so exact limits such as 55.5 still compare equal
    // after loading.
    Writer& F32(std::size_t at, float v) { return I32(at, std::bit_cast<std::int32_t>(v)); }
    Writer& Text(std::size_t at, const char* text, std::size_t size)
    {
        // At most size - 1 characters are copied, so the last byte of the field stays zero and
        // ends the text.
        const std::size_t n = strnlen(text, size - 1);
        std::memcpy(bytes_.data() + at, text, n);
        return *this;
    }
    // Moves the buffer out, so the Writer is finished after this call.
    Bytes Take() { return std::move(bytes_); }

private:
    Bytes bytes_;
};

// Builds the value from the highest byte down, the reverse of Writer::I32.
std::int32_t I32(std::span<const std::uint8_t> b, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + i];
    return static_cast<std::int32_t>(v);
}
std::int16_t I16(std::span<const std::uint8_t> b, std::size_t at)
{
    // The bytes A0 05 give 160 + 5 * 256 = 1440, the default upper sport duration.
    return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8));
}
float F32(std::span<const std::uint8_t> b, std::size_t at) { return std::bit_cast<float>(I32(b, at)); }
void Text(std::span<const std::uint8_t> b, std::size_t at, char* text, std::size_t size)
{
    std::memcpy(text, b.data() + at, size);
    // Ends the text even if the stored field has no terminator; strcmp in MatchesTime depends on
    // that.
    text[size - 1] = '\0';
}

} // namespace

Bytes ToBytes(const tagMEALINFO& r)
{
    Writer w(kMealInfoSize);
    w.I16(0, r.m_sSelection);
    const std::int32_t flags[] = {r.m_bAll,      r.m_bPostBreakfast, r.m_bPostDinner, r.m_bPostLunch, r.m_bPreBreakfast,
                                  r.m_bPreDinner, r.m_bPreLunch,      r.m_bLate,       r.m_bNight};
    // The flags start at 4, leaving bytes 2 and 3 zero behind the 16-bit selection; the ninth lies
    // at 36. FromBytes must list them in the same order.
    for (std::size_t i = 0; i < 9; ++i) w.I32(4 + 4 * i, flags[i]);
    return w.Take();
}

void FromBytes(std::span<const std::uint8_t> b, tagMEALINFO& r)
{
    r.m_sSelection = I16(b, 0);
    std::int32_t* flags[] = {&r.m_bAll,      &r.m_bPostBreakfast, &r.m_bPostDinner, &r.m_bPostLunch, &r.m_bPreBreakfast,
                             &r.m_bPreDinner, &r.m_bPreLunch,      &r.m_bLate,       &r.m_bNight};
    for (std::size_t i = 0; i < 9; ++i) *flags[i] = I32(b, 4 + 4 * i);
}

Bytes ToBytes(const tagDATEINFO& r)
{
    // Two fields of 11 bytes, ten characters and a terminator each, put the number at offset 22.
    return Writer(kDateInfoSize).Text(0, r.m_szDateFrom, 11).Text(11, r.m_szDateTo, 11).I16(22, r.m_sDate).Take();
}

void FromBytes(std::span<const std::uint8_t> b, tagDATEINFO& r)
{
    Text(b, 0, r.m_szDateFrom, 11);
    Text(b, 11, r.m_szDateTo, 11);
    r.m_sDate = I16(b, 22);
}

Bytes ToBytes(const tagFOODINFO& r)
{
    return Writer(kFoodInfoSize)
        .I32(0, r.m_bNoMainMeal)
        .I32(4, r.m_bBeforeMainMeal)
        .I32(8, r.m_bAfterMainMeal)
        .F32(12, r.m_fFoodFrom)
        .F32(16, r.m_fFoodTo)
        .Take();
}

void FromBytes(std::span<const std::uint8_t> b, tagFOODINFO& r)
{
    r.m_bNoMainMeal = I32(b, 0);
    r.m_bBeforeMainMeal = I32(b, 4);
    r.m_bAfterMainMeal = I32(b, 8);
    r.m_fFoodFrom = F32(b, 12);
    r.m_fFoodTo = F32(b, 16);
}

Bytes ToBytes(const tagGLUCOSEINFO& r)
{
    return Writer(kGlucoseInfoSize)
        .I32(0, r.m_bRangeLow)
        .I32(4, r.m_bInRange)
        .I32(8, r.m_bRangeHigh)
        .I16(12, r.m_sControl)
        .F32(16, r.m_fGlucoseFrom)
        .F32(20, r.m_fGlucoseTo)
        .Take();
}

void FromBytes(std::span<const std::uint8_t> b, tagGLUCOSEINFO& r)
{
    r.m_bRangeLow = I32(b, 0);
    r.m_bInRange = I32(b, 4);
    r.m_bRangeHigh = I32(b, 8);
    r.m_sControl = I16(b, 12);
    r.m_fGlucoseFrom = F32(b, 16);
    r.m_fGlucoseTo = F32(b, 20);
}

Bytes ToBytes(const tagHYPOINFO& r)
{
    return Writer(kHypoInfoSize).I32(0, r.m_bNoHypo).I32(4, r.m_bAbsolute).I32(8, r.m_bSymptomatic).Take();
}

void FromBytes(std::span<const std::uint8_t> b, tagHYPOINFO& r)
{
    r.m_bNoHypo = I32(b, 0);
    r.m_bAbsolute = I32(b, 4);
    r.m_bSymptomatic = I32(b, 8);
}

Bytes ToBytes(const tagINSULININFO& r)
{
    return Writer(kInsulinInfoSize)
        .F32(0, r.m_Insulin1Min)
        .F32(4, r.m_Insulin1Max)
        .F32(8, r.m_Insulin2Min)
        .F32(12, r.m_Insulin2Max)
        .F32(16, r.m_Insulin3Min)
        .F32(20, r.m_Insulin3Max)
        .Take();
}

void FromBytes(std::span<const std::uint8_t> b, tagINSULININFO& r)
{
    r.m_Insulin1Min = F32(b, 0);
    r.m_Insulin1Max = F32(b, 4);
    r.m_Insulin2Min = F32(b, 8);
    r.m_Insulin2Max = F32(b, 12);
    r.m_Insulin3Min = F32(b, 16);
    r.m_Insulin3Max = F32(b, 20);
}

// The code list is not part of these bytes; WriteStreams appends its entries behind them.
Bytes ToBytes(const tagSPORTINFO& r)
{
    return Writer(kSportInfoSize)
        .I32(0, r.m_bNoSports)
        .I32(4, r.m_bEasy)
        .I32(8, r.m_bMedium)
        .I32(12, r.m_bHard)
        .I16(16, r.m_sSportFrom)
        .I16(18, r.m_sSportTo)
        .Take();
}

// Leaves m_pCodingList alone, so the record that ReadStreams fills keeps pointing at its slots.
void FromBytes(std::span<const std::uint8_t> b, tagSPORTINFO& r)
{
    r.m_bNoSports = I32(b, 0);
    r.m_bEasy = I32(b, 4);
    r.m_bMedium = I32(b, 8);
    r.m_bHard = I32(b, 12);
    r.m_sSportFrom = I16(b, 16);
    r.m_sSportTo = I16(b, 18);
}

Bytes ToBytes(const tagTIMEINFO& r)
{
    return Writer(kTimeInfoSize).Text(0, r.m_szTimeFrom, 7).Text(7, r.m_szTimeTo, 7).Take();
}

void FromBytes(std::span<const std::uint8_t> b, tagTIMEINFO& r)
{
    Text(b, 0, r.m_szTimeFrom, 7);
    Text(b, 7, r.m_szTimeTo, 7);
}

Bytes ToBytes(const tagWEEKDAYINFO& r)
{
    Writer w(kWeekdayInfoSize);
    // The stored order is not the order of the week and differs from the table in MatchesWeekday.
    // It must equal the order in FromBytes, or days would trade places on loading.
    const std::int32_t flags[] = {r.m_bAll,    r.m_bFriday,   r.m_bMonday,  r.m_bSaturday,
                                  r.m_bSunday, r.m_bThursday, r.m_bTuesday, r.m_bWednesday};
    for (std::size_t i = 0; i < 8; ++i) w.I32(4 * i, flags[i]);
    return w.Take();
}

void FromBytes(std::span<const std::uint8_t> b, tagWEEKDAYINFO& r)
{
    std::int32_t* flags[] = {&r.m_bAll,    &r.m_bFriday,   &r.m_bMonday,  &r.m_bSaturday,
                             &r.m_bSunday, &r.m_bThursday, &r.m_bTuesday, &r.m_bWednesday};
    for (std::size_t i = 0; i < 8; ++i) *flags[i] = I32(b, 4 * i);
}

} // namespace JXComObj
