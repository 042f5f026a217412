#include "platform/locale/SatelliteBundle.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::locale {
namespace {

std::string Fixture(const char* name)
{
    return std::string(BEACON_LOCALE_FIXTURES) + "/LocaleFixture_" + name + "ENU.rcc";
}

TEST(SatelliteBundle, AnswersStringAndMessageLookups)
{
    auto bundle = SatelliteBundle::Load(Fixture("alpha"));
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->FindString(1), "Alpha one");
    EXPECT_EQ(bundle->FindString(2), " leading blank");
    EXPECT_EQ(bundle->FindString(3), std::nullopt);
    EXPECT_EQ(bundle->FindMessage(0x4F2F0001), "Alpha title\nAlpha body %1");
    EXPECT_EQ(bundle->FindMessage(1), std::nullopt);
    EXPECT_EQ(bundle->ReadFile("data/blob.txt"), "alpha data");
    EXPECT_EQ(bundle->ReadFile("data/none.txt"), std::nullopt);
}

TEST(SatelliteBundle, MissingFileIsALoadFailure)
{
    EXPECT_FALSE(SatelliteBundle::Load(Fixture("missing")));
    EXPECT_FALSE(SatelliteBundle::Load(std::string(BEACON_LOCALE_FIXTURES))); // a folder
}

TEST(SatelliteBundle, BrokenTableIsALoadFailure) { EXPECT_FALSE(SatelliteBundle::Load(Fixture("broken"))); }

TEST(SatelliteBundle, TwoBundlesWithTheSameFilesDoNotClash)
{
    auto alpha = SatelliteBundle::Load(Fixture("alpha"));
    auto beta = SatelliteBundle::Load(Fixture("beta"));
    ASSERT_TRUE(alpha && beta);
    EXPECT_EQ(alpha->ReadFile("data/blob.txt"), "alpha data");
    EXPECT_EQ(beta->ReadFile("data/blob.txt"), "beta data");
    EXPECT_NE(alpha->ResourcePath("data/blob.txt"), beta->ResourcePath("data/blob.txt"));
    // Freeing one leaves the other whole.
    alpha.reset();
    EXPECT_EQ(beta->ReadFile("data/blob.txt"), "beta data");
    EXPECT_EQ(beta->FindString(1), "Beta one");
}

TEST(SatelliteBundle, FreedBundleNoLongerServesItsFiles)
{
    auto alpha = SatelliteBundle::Load(Fixture("alpha"));
    ASSERT_TRUE(alpha);
    const std::string path = alpha->ResourcePath("data/blob.txt");
    alpha.reset();
    auto again = SatelliteBundle::Load(Fixture("alpha"));
    ASSERT_TRUE(again);
    EXPECT_NE(again->ResourcePath("data/blob.txt"), path);
    EXPECT_EQ(again->ReadFile("data/blob.txt"), "alpha data");
}

struct ParseCase {
    const char* source;
    bool ok;
    std::uint32_t id; // checked when ok
    const char* text; // text of `id` when ok; error fragment otherwise
};

const ParseCase kParses[] = {
    {"103\tBefore Breakfast\n", true, 103, "Before Breakfast"},
    {"  0x4F2F0010   Title\\nBody\r\n", true, 0x4F2F0010, "Title\nBody"},
    {"0XCF1F0001 Text", true, 0xCF1F0001, "Text"},
    {"# comment\n\n7\ta\\tb\\\\c\\s", true, 7, "a\tb\\c "},
    {"1\tone\n1\ttwo\n", false, 0, "line 2: the id is given twice"},
    {"x1\ttext\n", false, 0, "line 1: the line does not start with a number"},
    {"12\n", false, 0, "line 1: the line has no text"},
    {"12   \n", false, 0, "line 1: the line has no text"},
    {"5\tbad \\q escape\n", false, 0, "line 1: unknown escape"},
    {"5\ttrailing backslash\\\n", false, 0, "line 1: unknown escape"},
    {"0x1FFFFFFFF\tbeyond 32 bits\n", false, 0, "line 1: the line does not start with a number"},
};

class ResourceTables : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ResourceTables, ParseOrReportTheLine)
{
    const ParseCase& c = GetParam();
    std::string error;
    const auto table = ParseResourceTable(c.source, &error);
    ASSERT_EQ(table.has_value(), c.ok) << error;
    if (c.ok) {
        ASSERT_EQ(table->count(c.id), 1u);
        EXPECT_EQ(table->at(c.id), c.text);
    } else {
        EXPECT_NE(error.find(c.text), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ResourceTables, ::testing::ValuesIn(kParses));

} // namespace
} // namespace platform::locale
