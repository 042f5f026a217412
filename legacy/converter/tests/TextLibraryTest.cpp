/*
 * Checks a text table loaded from a file of number, tab and text lines: how its lines are parsed,
 * what a lookup answers for known, unknown and negative numbers, and that the installed file
 * covers a fixed list of numbers. The tests share no state. The last one needs BEACON_BIN_DIR to
 * be set.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "TextLibrary.h"
#include "testing/TempDir.h"

namespace VelKjfConv {
namespace {

TEST(TextLibraryTest, LooksUpByNumberLeavesNegativeNumbersAndCutsLongTexts) {
    beacon::testing::TempDir dir;
    std::string path = dir.WriteFile("texts.txt", "# comment\n\n0\tzero\r\n7\tTwo\\nlines\nx\tnot a number\n9 no tab\n12\t" +
                                                      std::string(300, 'L') + "\n");
    TextLibrary library;
    ASSERT_TRUE(library.Load(path));
    struct Case {
        int number;
        std::optional<std::string> text;
    } cases[] = {{0, "zero"}, {-1, std::nullopt}, {7, "Two\nlines"}, {9, "n/a"}, {8, "n/a"}, {12, std::string(256, 'L')}};
    // "9 no tab" is dropped, so 9 answers "n/a" like the absent 8, while -1 gives no text at all.
    // The 300 letters of 12 come back as 256.
    for (const Case& c : cases) EXPECT_EQ(library.LoadText(c.number), c.text) << c.number;
}

TEST(TextLibraryTest, AMissingFileIsReported) {
    beacon::testing::TempDir dir;
    TextLibrary library;
    EXPECT_FALSE(library.Load(dir.File("VelTXConv.txt")));
}

TEST(TextLibraryTest, TheInstalledFileHoldsEveryTextTheConverterShows) {
    const char* bin = std::getenv("BEACON_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    TextLibrary library;
    ASSERT_TRUE(library.Load(std::string(bin) + "/" + TextLibrary::kFileName));
    for (int number : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 17, 18, 19, 20, 21, 23, 36, 37, 38, 40, 41, 42, 43, 46,
                       47, 48, 50, 51, 53, 54, 3268, 3269, 3270, 44032}) {
        EXPECT_NE(library.LoadText(number), "n/a") << number;
    }
}

} // namespace
} // namespace VelKjfConv
