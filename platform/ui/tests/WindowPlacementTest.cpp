// The 44-byte placement record: every field at its offset, little-endian,
// negative coordinates kept, and only records of exactly 44 bytes read.
#include "platform/ui/WindowPlacement.h"

#include <gtest/gtest.h>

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

} // namespace
