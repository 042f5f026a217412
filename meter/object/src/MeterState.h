#pragma once
// The module-wide state word: offline or online, idle or busy, one bit of
// each pair set at any time; offline and idle when the module loads. Every
// CoMeter of the process shares it. The busy bit guards against a call that
// arrives while another operation has not finished; it is not a lock.
#include <cstdint>

namespace velmeter {

enum MeterStateBits : std::uint32_t {
    METER_OFFLINE = 0x1,
    METER_ONLINE = 0x2,
    METER_IDLE = 0x4,
    METER_BUSY = 0x8,
};

// Applies a request pair by pair (offline, online, idle, busy); a request that
// holds both bits of a pair, or offline with busy, is refused whole. Returns
// the word as it is afterwards.
std::uint32_t SetMeterState(std::uint32_t request);
// True when every bit of `mask` is set.
bool IsMeterState(std::uint32_t mask);
// The word as it is.
std::uint32_t MeterStateWord();
// Back to offline and idle (the last object went).
void ResetMeterState();
// Throws E_MTR_METER_OFFLINE when `required` holds online and the word lacks
// it, then E_MTR_METER_BUSY when it holds idle and the word lacks that.
void CheckMeterState(std::uint32_t required);

} // namespace velmeter
