// Checks the readable sources of VelUtilities' satellite bundles and the
// bundles built from them.
#include "platform/locale/SatelliteBundle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A folder the test environment names; empty (and a failure) when it is not set.
fs::path EnvFolder(const char* name)
{
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that returns one. The caller therefore goes on with an empty path.
    const char* value = std::getenv(name);
    EXPECT_NE(value, nullptr) << name << " is not set";
    return value ? fs::path(value) : fs::path();
}

fs::path ResourcesFolder() { return EnvFolder("BEACON_SOURCE_DIR") / "common" / "resources"; }

// A file that cannot be opened gives an empty table and no failure, so a language may lack one of
// the two files. A file that opens but does not parse fails the test and also gives an empty
// table.
std::map<std::uint32_t, std::string> Table(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::stringstream source;
    source << in.rdbuf();
    std::string error;
    auto table = platform::locale::ParseResourceTable(source.str(), &error);
    EXPECT_TRUE(table.has_value()) << file << " " << error;
    return table ? *table : std::map<std::uint32_t, std::string>{};
}

TEST(SatelliteResources, EveryLanguageParsesAndEnuHoldsEveryId)
{
    const auto enuStrings = Table(ResourcesFolder() / "ENU" / "strings.txt");
    const auto enuMessages = Table(ResourcesFolder() / "ENU" / "messages.txt");
    // A missing ENU file would show up only as an empty table, so both are checked before other
    // languages are measured against them.
    ASSERT_FALSE(enuStrings.empty());
    ASSERT_FALSE(enuMessages.empty());
    // Walks the folders on disk, so a new language is checked without a change here.
    for (const auto& entry : fs::directory_iterator(ResourcesFolder())) {
        if (!entry.is_directory()) continue;
        SCOPED_TRACE(entry.path().filename().string());
        for (const auto& [id, text] : Table(entry.path() / "strings.txt"))
            EXPECT_EQ(enuStrings.count(id), 1u) << "string " << id << " is missing from ENU";
        for (const auto& [id, text] : Table(entry.path() / "messages.txt"))
            EXPECT_EQ(enuMessages.count(id), 1u) << "message " << std::hex << id << " is missing from ENU";
    }
}

TEST(SatelliteResources, UserMessagesHaveATitleAndABody)
{
    for (const char* lang : {"ENU", "ENG"}) {
        for (const auto& [id, text] : Table(ResourcesFolder() / lang / "messages.txt")) {
            // Only ids whose upper 16 bits are 0x4F2F are held to this form: 0x4F2F0005 is
            // checked, 0xCF1F0001 is skipped.
            if ((id & 0xFFFF0000u) != 0x4F2F0000u) continue;
            const auto lineBreak = text.find('\n');
            // Both parts must be non-empty: in "Delete Records\nDo you want..." the break is at 14
            // with text after it, while a break at 0 or at the very end fails.
            EXPECT_TRUE(lineBreak != std::string::npos && lineBreak > 0 && lineBreak + 1 < text.size())
                << lang << " " << std::hex << id;
        }
    }
}

TEST(SatelliteResources, BuiltBundlesLoadBesideTheLibrary)
{
    const fs::path bin = EnvFolder("BEACON_BIN_DIR");
    for (const char* lang : {"ENU", "ENG"}) {
        SCOPED_TRACE(lang);
        auto bundle =
            platform::locale::SatelliteBundle::Load((bin / (std::string("VelUtilities") + lang + ".rcc")).string());
        // Stops here when loading fails, as the checks below dereference the bundle.
        ASSERT_TRUE(bundle);
        EXPECT_EQ(bundle->FindString(103), "Before Breakfast");
        EXPECT_EQ(bundle->FindMessage(0x4F2F0005), "Delete Records\nDo you want to delete the selected records?");
        EXPECT_TRUE(bundle->FindMessage(0xCF1F0001).has_value());
    }
}

} // namespace
