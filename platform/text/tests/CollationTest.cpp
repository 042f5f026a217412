// The collation of stored texts: case ignored, accents kept, root order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/Collation.h"

namespace platform::text {
namespace {

int Sign(int r) { return (r > 0) - (r < 0); }

struct CollateCase {
    const char* a;
    const char* b;
    int sign;
};

// A 0 row holds texts that differ at most in case, width, kana type or composition; the other rows
// differ in a letter or an accent.
const CollateCase kCases[] = {
    {"Ann Müller", "ANN MÜLLER", 0}, // case beyond ASCII
    {"Müller", "Mu\xCC\x88ller", 0}, // precomposed and combining diaeresis
    {"Müller", "Muller", 1},         // accents count
    {"Zoë", "ZOË", 0},
    {"Ελένη", "ΕΛΈΝΗ", 0}, // Greek case pair
    {"Σοφία", "σοφια", 1}, // ... but not its accent
    {"Алёна", "АЛЁНА", 0}, // Cyrillic case pair
    {"Борис", "Алёна", 1},
    {"ｶﾀｶﾅ", "カタカナ", 0}, // width is a tertiary difference
    {"さとう", "サトウ", 0}, // so is hiragana against katakana
    {"abc", "abd", -1},
    {"", "a", -1},
    {"", "", 0},
    {"Otto", "Özil", -1}, // Ö sorts with O in the root order
    {"Özil", "Zimmer", -1},
    {"MÜLLER", "Otto", -1},
};

class Collate : public ::testing::TestWithParam<CollateCase> {};

TEST_P(Collate, ComparesWithoutCaseButWithAccents)
{
    const CollateCase& c = GetParam();
    EXPECT_EQ(Sign(CollateNoCase(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(Sign(CollateNoCase(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
}

INSTANTIATE_TEST_SUITE_P(Table, Collate, ::testing::ValuesIn(kCases));

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    // The stable sort keeps texts that compare equal in input order, which is what fixes "Müller"
    // before "MÜLLER" in the expected list below. Testing for < 0 makes equal texts false both
    // ways, as the sort requires.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& x, const std::string& y) { return CollateNoCase(x, y) < 0; });
    return names;
}

TEST(Collation, SortsNamesTheWayReadersExpect)
{
    EXPECT_EQ(Sorted({"Zimmer", "Özil", "Müller", "Otto", "MÜLLER"}),
              (std::vector<std::string>{"Müller", "MÜLLER", "Otto", "Özil", "Zimmer"}));
    // Base letters decide before accents: "émile" precedes "Eva" because m comes before v, while
    // "Eva" and "Ève" share their letters, so the accent puts "Ève" last.
    EXPECT_EQ(Sorted({"émile", "Eva", "Edgar", "Ève"}), (std::vector<std::string>{"Edgar", "émile", "Eva", "Ève"}));
    EXPECT_EQ(Sorted({"Ωμέγα", "άλφα", "Βήτα"}), (std::vector<std::string>{"άλφα", "Βήτα", "Ωμέγα"}));
    EXPECT_EQ(Sorted({"Яков", "борис", "Алёна"}), (std::vector<std::string>{"Алёна", "борис", "Яков"}));
    EXPECT_EQ(Sorted({"Zeta", "Яков", "Alpha", "Ωμέγα"}), (std::vector<std::string>{"Alpha", "Zeta", "Ωμέγα", "Яков"}));
    EXPECT_EQ(Sorted({"たなか", "さとう", "あべ"}), (std::vector<std::string>{"あべ", "さとう", "たなか"}));
}

TEST(Collation, InvalidUtf8ComparesByBytesAfterValidText)
{
    const std::string bad1 = "M\xFCller"; // Latin-1, not UTF-8
    const std::string bad2 = "M\xDCLLER";
    // The two-byte spelling of "/" (0x2F), which UTF-8 allows only as one byte.
    const std::string overlong = "\xC0\xAF";
    const std::string cut = "Mu\xC3"; // a character cut short
    // Would decode to U+D800, a surrogate, which UTF-8 excludes.
    const std::string surrogate = "\xED\xA0\x80";
    for (const std::string& bad : {bad1, bad2, overlong, cut, surrogate}) {
        EXPECT_EQ(CollateNoCase(bad, bad), 0);
        EXPECT_GT(CollateNoCase(bad, "Zimmer"), 0);
        EXPECT_LT(CollateNoCase("Zimmer", bad), 0);
    }
    EXPECT_NE(CollateNoCase(bad1, bad2), 0); // not both U+FFFD and so equal
    // The first difference is 0xFC against 0xDC; std::string compares them as unsigned bytes, so
    // bad1 comes after bad2.
    EXPECT_EQ(Sign(CollateNoCase(bad1, bad2)), Sign(bad1.compare(bad2)));
}

TEST(Collation, EmbeddedZeroIsPartOfTheText)
{
    // The length 3 is given because a view built from the literal alone would end at the zero,
    // leaving "a" on both sides.
    EXPECT_NE(CollateNoCase(std::string_view("a\0b", 3), std::string_view("a\0c", 3)), 0);
}

TEST(Collation, ThreadsCompareAtTheSameTime)
{
    ASSERT_TRUE(CollationAvailable());
    std::vector<std::thread> threads;
    // One counter per thread: each writes only its own element and the vector is not resized
    // meanwhile, so no lock is needed.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 2000; ++i) {
                if (CollateNoCase("Ann Müller", "ANN MÜLLER") != 0 || CollateNoCase("Otto", "Özil") >= 0) ++wrong[t];
            }
        });
    }
    // Joining comes before the counters are read, and destroying a thread that is still joinable
    // would end the process.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

} // namespace
} // namespace platform::text
