/*
 * Keeps one atomic word for the process and changes it by computing the next word in Apply and
 * swapping it in. A refusal depends on the request alone, not on the current word, so busy can be
 * set while offline. CheckMeterState only tests; marking busy and then idle is up to the operation
 * around it.
 */
#include "MeterState.h"

#include <atomic>

#include "ExMeter.h"
#include "VelMeter/MeterErrors.h"

namespace velmeter {

namespace {

std::atomic<std::uint32_t> stateWord{METER_OFFLINE | METER_IDLE};

// The word after `request`, or `word` itself when the request is refused.
std::uint32_t Apply(std::uint32_t word, std::uint32_t request)
{
    // Kept for a refusal that follows an applied pair: request 0xE on 0x5 first gives 0x6, then
    // idle with busy returns 0x5.
    const std::uint32_t old = word;
    if (request & METER_OFFLINE) {
        if (request & (METER_ONLINE | METER_BUSY)) return old;
        word = (word & ~METER_ONLINE) | METER_OFFLINE;
    }
    if (request & METER_ONLINE) {
        if (request & METER_OFFLINE) return old;
        word = (word & ~METER_OFFLINE) | METER_ONLINE;
    }
    if (request & METER_IDLE) {
        if (request & METER_BUSY) return old;
        word = (word & ~METER_BUSY) | METER_IDLE;
    }
    if (request & METER_BUSY) {
        if (request & (METER_IDLE | METER_OFFLINE)) return old;
        word = (word & ~METER_IDLE) | METER_BUSY;
    }
    return word;
}

} // namespace

std::uint32_t SetMeterState(std::uint32_t request)
{
    std::uint32_t word = stateWord.load();
    // A failed exchange reloads the word, so the request is applied to the newest state; after
    // success it holds the replaced value.
    while (!stateWord.compare_exchange_weak(word, Apply(word, request))) {
    }
    return Apply(word, request);
}

bool IsMeterState(std::uint32_t mask) { return (stateWord.load() & mask) == mask; }

std::uint32_t MeterStateWord() { return stateWord.load(); }

void ResetMeterState() { stateWord.store(METER_OFFLINE | METER_IDLE); }

void CheckMeterState(std::uint32_t required)
{
    if ((required & METER_ONLINE) && !IsMeterState(METER_ONLINE)) ThrowMeterError(VELMETERLib::E_MTR_METER_OFFLINE);
    if ((required & METER_IDLE) && !IsMeterState(METER_IDLE)) ThrowMeterError(VELMETERLib::E_MTR_METER_BUSY);
}

} // namespace velmeter
