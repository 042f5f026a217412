#include <gtest/gtest.h>

#include <filesystem>

#include "StartCheck.h"
#include "legacy/testing/ConverterInputFixture.h"
#include "testing/TempDir.h"

namespace VelKjfConv {
namespace {

// The program may run in a folder that holds the older program's files: an
// empty input folder must not find them there.
TEST(StartCheckTest, AnEmptyInputFolderIsNotTheCurrentFolder) {
    beacon::testing::TempDir dir;
    legacy::testing::WritePatname(dir.Path(), 0, {});
    legacy::testing::WriteSingleTableLayout(dir.Path(), {}, {});
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    const StartDecision decision = DecideStart("", dir.Path());
    std::filesystem::current_path(before);
    EXPECT_EQ(decision.action, StartAction::ShowText);
    EXPECT_EQ(decision.text, 23);
}

} // namespace
} // namespace VelKjfConv
