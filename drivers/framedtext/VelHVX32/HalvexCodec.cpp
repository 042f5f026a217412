/*
 * Translates between the bytes of the Halvex line and the driver's own structures, without
 * touching the port. Callers build outgoing bytes with command and block, and read answers with
 * parseDeviceInfo and decodeRecord. A stored result is two little-endian 32-bit words, named a and
 * b in both directions: a holds value, doses, event, carbohydrates and meal, b holds date, time,
 * range and control marks. decodeRecord and encodeRecord mirror each other, so a bit position
 * moved in one must move in the other. The only shared data are constant tables.
 */
#include "drivers/framedtext/VelHVX32/HalvexCodec.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace beacon::halvex {
namespace {

// Feeds each byte value through eight right shifts. 0xA001 is 0x8005 with its bits reversed, as
// the reflected form needs; entry 1 comes out as 0xC0C1.
constexpr std::array<uint16_t, 256> makeCrcTable()
{
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = makeCrcTable();

uint32_t word(const uint8_t* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Works by shifts, so the byte order on the line does not depend on the host's.
void putWord(uint32_t value, uint8_t* p)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A dose field: 0 and 1 mean none, n means (n - 1) half units.
float dose(uint32_t field) { return field > 1 ? static_cast<float>(field - 1) * 0.5f : 0.0f; }

// Copies exactly width bytes, so text must be at least that long; no terminator is added.
void putText(char* field, size_t width, const char* text) { std::memcpy(field, text, width); }

// "YYYYMMDD" and "HHMMSS" of a record, or false when they are no calendar moment.
bool moment(const MEASUREMENTREC& r, int& year, int& month, int& day, int& hour, int& minute)
{
    int second = 0;
    char date[9] = {}, time[7] = {};
    std::memcpy(date, r.date, 8);
    std::memcpy(time, r.time, 6);
    for (char c : std::string(date) + time)
        if (c < '0' || c > '9') return false;
    // A zero byte inside a field ends the string early and so escapes the digit loop; an all-zero
    // date reaches this test as an empty string and is refused here.
    if (std::strlen(date) != 8 || std::strlen(time) != 6) return false;
    std::sscanf(date, "%4d%2d%2d", &year, &month, &day);
    std::sscanf(time, "%2d%2d%2d", &hour, &minute, &second);
    using namespace std::chrono;
    const year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                             std::chrono::day{static_cast<unsigned>(day)}};
    return ymd.ok() && hour < 24 && minute < 60 && second < 60;
}

// The position in memory is the digit sent to the meter. The entries may stand in another order
// (kind 1 has cholesterol in memory 1 but as its third entry), so look them up by parameter, not
// by memory number.
const KindInfo kKinds[] = {
    {1, "0700", "300", "3", 3, {MP_BG, MP_CHOLETROL, MP_TRIGLYCERIDES}, 3,
     {{10, MP_BG, 300, 10, 9}, {10, MP_TRIGLYCERIDES, 10, 4, 9}, {10, MP_CHOLETROL, 10, 4, 9}}},
    {3, "0702", "320", "1", 1, {MP_HB, 0, 0}, 1, {{10, MP_HB, 320, 10, 0}}},
    {4, "0701", "300", "1", 1, {MP_BG, 0, 0}, 1, {{10, MP_BG, 300, 10, 0}}},
};

} // namespace

uint16_t crc16(const uint8_t* data, size_t size)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < size; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ data[i]) & 0xFF]);
    return crc;
}

std::vector<uint8_t> command(uint8_t prefix, char first, char second)
{
    std::vector<uint8_t> bytes{prefix, static_cast<uint8_t>(first), static_cast<uint8_t>(second)};
    const uint16_t crc = crc16(bytes.data(), bytes.size());
    bytes.push_back(static_cast<uint8_t>(crc));
    bytes.push_back(static_cast<uint8_t>(crc >> 8));
    return bytes;
}

// Adds four bytes: a 5-byte payload becomes 05 00, the payload and two CRC bytes. The length field
// has 16 bits, which bounds the payload at 65535.
std::vector<uint8_t> block(const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> bytes(payload.size() + 4);
    bytes[0] = static_cast<uint8_t>(payload.size());
    bytes[1] = static_cast<uint8_t>(payload.size() >> 8);
    std::copy(payload.begin(), payload.end(), bytes.begin() + 2);
    const uint16_t crc = crc16(bytes.data(), payload.size() + 2);
    bytes[payload.size() + 2] = static_cast<uint8_t>(crc);
    bytes[payload.size() + 3] = static_cast<uint8_t>(crc >> 8);
    return bytes;
}

std::string unpackDigits(const uint8_t* data, size_t bytes)
{
    std::string text;
    for (size_t i = 0; i < bytes; ++i) {
        text += static_cast<char>('0' + (data[i] >> 4));
        text += static_cast<char>('0' + (data[i] & 0x0F));
    }
    return text;
}

// The length is tested before any indexing, and out stays untouched on false. "12345678" becomes
// the bytes 12 34 56 78 in hexadecimal.
bool packDigits(const std::string& digits, uint8_t* out)
{
    if (digits.size() != 8 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    for (size_t i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>((digits[2 * i] - '0') << 4 | (digits[2 * i + 1] - '0'));
    return true;
}

// Kind in bytes 0 and 1, version in 2 and 3, serial in 4 to 7: together the kInfoMin bytes.
// Anything after them is ignored.
std::optional<DeviceInfo> parseDeviceInfo(const std::vector<uint8_t>& payload)
{
    if (payload.size() < kInfoMin) return std::nullopt;
    DeviceInfo info;
    info.kind = payload[0] | payload[1] << 8;
    const std::string v = unpackDigits(&payload[2], 2);
    info.version = v.substr(0, 2) + "." + v.substr(2);
    info.serial = unpackDigits(&payload[4], 4);
    return info;
}

const KindInfo* kindInfo(int kind)
{
    for (const KindInfo& k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

// Stops at memoryCount, so the zeros that fill unused places are never matched.
int memoryOf(const KindInfo& kind, int16_t parameterId)
{
    for (int m = 0; m < kind.memoryCount; ++m)
        if (kind.memory[m] == parameterId) return m;
    return -1;
}

MEASUREMENTREC decodeRecord(const uint8_t* bytes, int kind, int16_t parameterId, int16_t mealFactor,
                            const beacon::drivers::ReferenceDate& reference)
{
    const uint32_t a = word(bytes), b = word(bytes + 4);
    MEASUREMENTREC r{};
    const int hour = b & 0x1F, minute = (b >> 5) & 0x3F, day = (b >> 11) & 0x1F, month = (b >> 16) & 0x0F;
    const int yearCode = static_cast<int>(b >> 26);
    // A non-zero code c is the year 1995 + c: the inverse of (year + 53) mod 64 over 1996..2058.
    const int year = yearCode ? 1995 + yearCode : reference.yearOf(month, day);
    char text[32];
    std::snprintf(text, sizeof text, "%d%02d%02d", year, month, day);
    putText(r.date, sizeof r.date, text);
    std::snprintf(text, sizeof text, "%02d%02d00", hour, minute);
    putText(r.time, sizeof r.time, text);

    r.value = static_cast<float>(a >> 22);
    static constexpr int16_t kRanges[] = {IR_INRANGE, IR_HIGH, IR_LOW, IR_NOMEASUREMENT};
    // A stored value of 0 means no measurement, whatever the two range bits say.
    r.range = a >> 22 ? kRanges[(b >> 21) & 3] : static_cast<int16_t>(IR_NOMEASUREMENT);
    r.control = (b >> 20) & 1;
    if (kind == 3 && (b >> 23) & 1) r.control = CT_CONTROLTWO;

    // Event code 10 is reported as a hypo mark instead of an event; other codes are negated, so 3
    // becomes -3.
    const int event = (a >> 5) & 0x0F;
    r.hypo = event == 10 ? HI_FEELHYPO : HI_NONE;
    r.event[0] = static_cast<int16_t>(event == 10 ? 0 : -event);
    if (parameterId == MP_BG) {
        r.insulin[0] = dose((a >> 16) & 0x3F);
        r.insulin[1] = dose((a >> 9) & 0x3F);
    }
    const int units = (a >> 2) & 7;
    // Codes 0 and 1 both mean none. Code 3 with a meal factor of 12 gives 12 * 2 = 24.
    r.carbohydrates = static_cast<int16_t>(mealFactor > 0 && units > 1 ? mealFactor * (units - 1) : 0);
    static constexpr int16_t kMeals[] = {DI_NONE, DI_AFTERMAIN, DI_BEFOREMAIN, DI_NONE};
    r.diet = kMeals[a & 3];
    // The meal factor travels in the upper half of the flags; the cast through uint16_t keeps a
    // negative factor from spreading over the lower bits.
    r.flags = static_cast<int32_t>(((a >> 15) & 1 ? uint32_t{FI_TEMPWARNING} : 0u) |
                                   static_cast<uint32_t>(static_cast<uint16_t>(mealFactor)) << 16);
    return r;
}

const char* recordProblem(const MEASUREMENTREC& r)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    if (!moment(r, year, month, day, hour, minute)) return "no calendar moment";
    if (year < kFirstYear || year > kLastYear) return "year outside the meter's range";
    // Written as negated ranges so that a NaN, which fails every comparison, is refused too.
    if (!(r.value >= 0.0f && r.value < 1024.0f)) return "value outside 0..1023";
    for (int i = 0; i < 2; ++i)
        if (!(r.insulin[i] >= 0.0f && r.insulin[i] <= 31.0f)) return "dose above 31 units";
    return nullptr;
}

// Needs a record for which recordProblem returns null, since the result of moment is not looked at
// here. Seconds are not stored.
void encodeRecord(const MEASUREMENTREC& r, int16_t mealFactor, uint8_t* out)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    moment(r, year, month, day, hour, minute);
    // 2024 gives (2024 + 53) % 64 = 29, read back as 1995 + 29. The years 1996 to 2058 give 1 to
    // 63, never the 0 that stands for a missing year.
    uint32_t b = static_cast<uint32_t>(hour) | static_cast<uint32_t>(minute) << 5 | static_cast<uint32_t>(day) << 11 |
                 static_cast<uint32_t>(month) << 16 | (static_cast<uint32_t>(r.control) & 1) << 20 |
                 static_cast<uint32_t>((year + 53) % 64) << 26;
    if (r.range == IR_LOW) b |= 2u << 21;
    if (r.range == IR_HIGH) b |= 1u << 21;

    uint32_t a = static_cast<uint32_t>(r.value) << 22;
    // A dose of 4.5 is stored as 10 and read back as (10 - 1) / 2; the limit of 31 gives 63, the
    // most six bits hold.
    a |= (static_cast<uint32_t>(r.insulin[0] * 2 + 1) & 0x3F) << 16;
    a |= (static_cast<uint32_t>(r.insulin[1] * 2 + 1) & 0x3F) << 9;
    // Rounds down to whole units: 30 at a factor of 12 is stored as 3 and reads back as 24. The
    // cap of 7 means six units at most.
    if (r.carbohydrates >= 1 && mealFactor >= 1)
        a |= static_cast<uint32_t>(std::min(r.carbohydrates / mealFactor + 1, 7)) << 2;
    if (r.diet == DI_AFTERMAIN) a |= 1;
    if (r.diet == DI_BEFOREMAIN) a |= 2;
    if (r.event[0] >= -9 && r.event[0] <= -1) a |= static_cast<uint32_t>(-r.event[0]) << 5;
    // The event bits are cleared first, because 10 merged into another event code would yield a
    // third one. A hypo mark therefore replaces the event.
    if (r.hypo) a = (a & ~(0x0Fu << 5)) | 10u << 5;
    a |= (static_cast<uint32_t>(r.flags) & 1) << 15;
    putWord(a, out);
    putWord(b, out + 4);
}

} // namespace beacon::halvex
