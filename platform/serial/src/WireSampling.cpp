/*
 * Works out which bytes a receiver reads when its line settings may differ from the sender's.
 * SampleWire builds a Waveform from the sender's bytes, looks for a falling edge, samples the
 * level at the receiver's own bit times and continues from the stop bit until no edge is left.
 * Matching settings skip the sampling. Times are in microseconds from the first start bit, kept as
 * doubles and rounded up in the result.
 */
#include "platform/serial/src/WireSampling.h"

#include <cmath>

namespace platform::serial {
namespace {

// A baud of 0 counts as 1, so the division stays finite.
double BitUs(const LineSettings& s) { return 1e6 / static_cast<double>(s.baud == 0 ? 1 : s.baud); }

double StopBitCount(const LineSettings& s)
{
    return s.stopBits == StopBits::Two ? 2.0 : s.stopBits == StopBits::OneAndHalf ? 1.5 : 1.0;
}

// The level of the parity bit. For 0x06 with 8 data bits there are two ones, so Odd sends 1 to
// make three and Even sends 0.
bool ParityBit(uint8_t byte, int dataBits, Parity parity)
{
    int ones = 0;
    for (int i = 0; i < dataBits; ++i) ones += byte >> i & 1;
    switch (parity) {
    case Parity::Odd: return ones % 2 == 0;
    case Parity::Even: return ones % 2 == 1;
    case Parity::Mark: return true;
    default: return false;
    }
}

// The sender's line level at a time from the first start bit: idle (1)
// outside its frames.
class Waveform {
public:
    Waveform(const LineSettings& s, const uint8_t* data, size_t size)
        : s_(s), data_(data), size_(size), bitUs_(BitUs(s)), frameUs_(FrameUs(s))
    {}
    double lengthUs() const { return frameUs_ * static_cast<double>(size_); }
    bool level(double tUs) const
    {
        if (tUs < 0 || tUs >= lengthUs()) return true;
        // At 9600 8N2 a bit lasts 104.17 and a frame 1145.83, so time 1300 falls in frame 1 at
        // offset 154.17, which is bit 1, the lowest data bit.
        const size_t k = static_cast<size_t>(tUs / frameUs_);
        const int bit = static_cast<int>((tUs - static_cast<double>(k) * frameUs_) / bitUs_);
        if (bit == 0) return false;
        if (bit <= s_.dataBits) return (data_[k] >> (bit - 1) & 1) != 0;
        if (bit == s_.dataBits + 1 && s_.parity != Parity::None) return ParityBit(data_[k], s_.dataBits, s_.parity);
        return true;
    }
    // The first falling edge at or after tUs, or a negative value.
    double fallingEdgeFrom(double tUs) const
    {
        const double end = lengthUs();
        // Edges only fall on the sender's bit boundaries.
        for (size_t k = 0; k < size_; ++k) {
            const double frame = static_cast<double>(k) * frameUs_;
            for (int bit = 0; bit <= s_.dataBits + 1; ++bit) {
                const double at = frame + bit * bitUs_;
                // The small tolerance keeps an edge that rounding puts just before tUs.
                if (at + 1e-6 < tUs || at >= end) continue;
                // Levels are compared half a bit to each side, away from the boundary where
                // rounding could pick the wrong bit.
                if (!level(at + bitUs_ / 2) && level(at - bitUs_ / 2)) return at;
            }
        }
        return -1;
    }

private:
    const LineSettings& s_;
    const uint8_t* data_;
    size_t size_;
    double bitUs_;
    double frameUs_;
};

} // namespace

double FrameUs(const LineSettings& s)
{
    return BitUs(s) * (1 + s.dataBits + (s.parity == Parity::None ? 0 : 1) + StopBitCount(s));
}

WireBytes SampleWire(const LineSettings& sender, const LineSettings& receiver, const uint8_t* data, size_t size)
{
    WireBytes out;
    const Waveform wave(sender, data, size);
    out.lengthUs = static_cast<int64_t>(std::ceil(wave.lengthUs()));
    // Stop bits are left out of the comparison, as the receiver checks only the first one.
    if (sender.baud == receiver.baud && sender.dataBits == receiver.dataBits && sender.parity == receiver.parity) {
        const double frameUs = FrameUs(sender);
        for (size_t i = 0; i < size; ++i)
            out.bytes.push_back({static_cast<int64_t>(std::ceil(frameUs * static_cast<double>(i + 1))), data[i]});
        return out;
    }
    const double bitUs = BitUs(receiver);
    const int parityBits = receiver.parity == Parity::None ? 0 : 1;
    double from = 0;
    for (;;) {
        const double edge = wave.fallingEdgeFrom(from);
        if (edge < 0) break;
        if (wave.level(edge + bitUs / 2)) { // a glitch, not a start bit
            from = edge + bitUs / 2;
            continue;
        }
        uint8_t byte = 0;
        for (int i = 0; i < receiver.dataBits; ++i)
            if (wave.level(edge + (1.5 + i) * bitUs)) byte = static_cast<uint8_t>(byte | 1u << i);
        // The 1.5 skips the start bit and lands mid-bit: with 8 data bits and no parity the stop
        // bit is sampled 9.5 bit times after the edge.
        const double stopAt = edge + (1.5 + receiver.dataBits + parityBits) * bitUs;
        if (!wave.level(stopAt)) out.framingError = true;
        out.bytes.push_back({static_cast<int64_t>(std::ceil(stopAt + bitUs / 2)), byte});
        // Resuming mid-stop-bit still catches a start edge that follows directly. After a low stop
        // bit the line must first rise and fall again.
        from = stopAt;
    }
    return out;
}

} // namespace platform::serial
