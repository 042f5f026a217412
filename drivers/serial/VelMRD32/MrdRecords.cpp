/*
 * Unpacks the stored words or bytes of both meter kinds into DecodedResult, packs the two-word
 * form back, and computes the checksum over memory bytes. The functions share no state, and both
 * decoders put a date and time through one range check before returning them. A result without a
 * date skips that check and keeps zeros in those fields.
 */
#include "drivers/serial/VelMRD32/MrdRecords.h"

#include "drivers/serial/DriverExceptions.h"

namespace beacon::meridel {
namespace {

void checkMoment(const DecodedResult& r)
{
    if (r.month > 12 || r.day > 31 || r.hour > 23 || r.minute > 59) {
        throw serialdrv::ERangeError(serialdrv::kRangeErrorText);
    }
}

} // namespace

uint16_t Checksum(const uint8_t* bytes, size_t n)
{
    uint16_t sum = 0xD624;
    for (size_t i = 0; i < n; ++i) {
        sum ^= bytes[i];
        sum = static_cast<uint16_t>((sum >> 1) | (sum << 15));
    }
    return sum;
}

bool VerifyChecksum(const uint8_t* bytes, size_t n)
{
    if (n < 2) return false;
    const uint16_t stored = static_cast<uint16_t>(bytes[n - 2] << 8 | bytes[n - 1]);
    return Checksum(bytes, n - 2) == stored;
}

DecodedResult DecodeShort(uint16_t w1, uint16_t w2)
{
    DecodedResult r;
    r.value = w1 & 0x3FF;
    r.timeSetFlag = (w1 >> 10) & 1;
    r.tempFlag = (w1 >> 11) & 1;
    if (r.timeSetFlag) {
        r.month = static_cast<uint8_t>(w1 >> 12);
        r.day = (w2 >> 8) & 0x1F;
        // The hour is split: its low three bits sit at 13 to 15, its high two at 6 and 7. Hour 21
        // is 5 + 8 * 2.
        r.hour = static_cast<uint8_t>(((w2 >> 13) & 7) + 8 * ((w2 >> 6) & 3));
        r.minute = w2 & 0x3F;
        checkMoment(r);
    }
    return r;
}

std::array<uint16_t, 2> EncodeShort(const DecodedResult& r)
{
    uint16_t w1 = static_cast<uint16_t>((r.value & 0x3FF) | (r.tempFlag ? 0x0800 : 0));
    uint16_t w2 = 0;
    if (r.timeSetFlag) {
        w1 |= static_cast<uint16_t>(0x0400 | (r.month & 0x0F) << 12);
        w2 = static_cast<uint16_t>((r.minute & 0x3F) | ((r.hour >> 3) & 3) << 6 | (r.day & 0x1F) << 8 |
                                   (r.hour & 7) << 13);
    }
    return {w1, w2};
}

DecodedResult DecodeLong(const uint8_t* b)
{
    DecodedResult r;
    r.flagWord = static_cast<uint16_t>((b[1] & 0xF3) << 8 | b[2]);
    r.tempFlag = b[1] & 1;
    r.value = (b[4] & 3) << 8 | b[5];
    if (b[2] & kLongNoDate) return r;
    r.year = static_cast<uint16_t>(2000 + (b[0] >> 3));
    // The month's lowest bit is the top bit of b[1]: month 11 is 5 << 1 | 1.
    r.month = static_cast<uint8_t>((b[0] & 7) << 1 | b[1] >> 7);
    r.day = (b[1] >> 2) & 0x1F;
    r.hour = b[3] & 0x1F;
    r.minute = b[4] >> 2;
    checkMoment(r);
    return r;
}

} // namespace beacon::meridel
