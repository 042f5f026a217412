// Pixel arithmetic shared by the parts of the device context.
#include "DcImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::gdi {

namespace detail {

int MulDivRound(long long a, long long b, long long c)
{
    if (c == 0) return 0;
    const long long n = a * b;
    const long long q = n / c;
    const long long r = n % c;
    // Round half away from zero.
    if (2 * std::llabs(r) >= std::llabs(c)) return static_cast<int>(q + (((n < 0) != (c < 0)) ? -1 : 1));
    return static_cast<int>(q);
}

std::vector<QPoint> LinePixels(QPoint a, QPoint b, bool includeEnd)
{
    std::vector<QPoint> pixels;
    pixels.reserve(static_cast<std::size_t>(std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()))) + 1);
    WalkLine(a, b, includeEnd, [&](int x, int y) { pixels.emplace_back(x, y); });
    return pixels;
}

std::uint32_t Rop3(std::uint32_t rop, std::uint32_t pattern, std::uint32_t source, std::uint32_t dest)
{
    const std::uint32_t table = (rop >> 16) & 0xFF;
    // Bit (p << 2 | s << 1 | d) of the table is the result for those inputs.
    std::uint32_t result = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!((table >> i) & 1)) continue;
        const std::uint32_t p = (i & 4) ? pattern : ~pattern;
        const std::uint32_t s = (i & 2) ? source : ~source;
        const std::uint32_t d = (i & 1) ? dest : ~dest;
        result |= p & s & d;
    }
    return result & 0xFFFFFF;
}

std::uint32_t Rop2(int mode, std::uint32_t pen, std::uint32_t dest)
{
    // R2 codes are one more than a 4-bit truth table over (pen, dest).
    const unsigned table = static_cast<unsigned>(mode - 1) & 0xF;
    std::uint32_t result = 0;
    for (unsigned i = 0; i < 4; ++i) {
        if (!((table >> i) & 1)) continue;
        const std::uint32_t p = (i & 2) ? pen : ~pen;
        const std::uint32_t d = (i & 1) ? dest : ~dest;
        result |= p & d;
    }
    return result & 0xFFFFFF;
}

} // namespace detail

} // namespace platform::gdi
