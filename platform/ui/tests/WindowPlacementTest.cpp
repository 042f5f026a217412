// The 44-byte placement record: every field at its offset, little-endian,
// negative coordinates kept, and only records of exactly 44 bytes read.
#include "platform/ui/WindowPlacement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ui::WINDOWPLACEMENT;

TEST(WindowPlacement, IsWrittenFieldByFieldLittleEndian)
{
    WINDOWPLACEMENT placement;
    placement.flags = 2;
    placement.showCmd = platform::ui::SW_SHOWMAXIMIZED;
    placement.ptMinPosition = {-1, -32000};
    placement.ptMaxPosition = {0x0102, 0x0304};
    placement.rcNormalPosition = {112, 84, 912, 0x12345678};
    const std::vector<std::uint8_t> expected{
        44, 0, 0, 0,    2, 0, 0, 0,    3, 0, 0, 0,    0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x83, 0xFF, 0xFF,
        2, 1, 0, 0,     4, 3, 0, 0,    112, 0, 0, 0,  84, 0, 0, 0,    0x90, 3, 0, 0, 0x78, 0x56, 0x34, 0x12};
    const auto bytes = platform::ui::SerializePlacement(placement);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expected);

    WINDOWPLACEMENT read;
    read.length = 0;
    ASSERT_TRUE(platform::ui::ParsePlacement(expected.data(), expected.size(), read));
    EXPECT_EQ(read, placement);
}

TEST(WindowPlacement, OnlyARecordOfExactly44BytesIsRead)
{
    const auto bytes = platform::ui::SerializePlacement(WINDOWPLACEMENT{});
    WINDOWPLACEMENT read;
    read.showCmd = 7;
    EXPECT_FALSE(platform::ui::ParsePlacement(bytes.data(), 43, read));
    std::vector<std::uint8_t> longer(bytes.begin(), bytes.end());
    longer.push_back(0);
    EXPECT_FALSE(platform::ui::ParsePlacement(longer.data(), longer.size(), read));
    EXPECT_FALSE(platform::ui::ParsePlacement(nullptr, 44, read));
    EXPECT_EQ(read.showCmd, 7u);
}

// Where a window's frame goes along one axis of a work area from 0 to 600:
// one reaching past the far edge comes back in, one larger than the area
// lies on its far edge (a dialog's buttons stay on the screen), and one
// inside stays where it is.
TEST(WindowPlacement, AFrameIsKeptReachableAlongEachAxis)
{
    const struct {
        int at, size, expected;
    } cases[] = {
        {20, 612, -12}, // taller than the area: its far edge on the area's
        {-30, 612, -12},
        {40, 500, 40},  // inside: left alone
        {150, 500, 100}, // past the far edge: moved back in
        {-20, 500, 0},  // before the near edge: moved in where it fits
        {0, 600, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.at) + "+" + std::to_string(c.size));
        EXPECT_EQ(platform::ui::ReachablePosition(c.at, c.size, 0, 600), c.expected);
    }
}

} // namespace
