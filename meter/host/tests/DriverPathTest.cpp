// Which registered driver files the host loads: the refusals come before any
// code of the file runs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "DriverPath.h"
#include "VelComConException.h"

namespace velcom32 {
namespace {

namespace fs = std::filesystem;

// Builds a small installation in the temporary folder and asks ResolveDriverPath about names that
// are plain, missing, linked, nested, outside Bin or writable by others. An accepted name comes
// back as a canonical path, a refused one as a VelComConException whose number tells the reason.
class DriverPathTest : public testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("velcom32-path-" + std::to_string(::getpid()));
        // The process id keeps parallel runs apart, but ids are reused, so a run that died before
        // TearDown may have left this folder.
        fs::remove_all(root_);
        fs::create_directories(bin_ = root_ / "Bin");
        fs::create_directories(root_ / "Elsewhere");
        Touch(bin_ / "VelOK32.so", 0755);
        Touch(bin_ / "VelGroupW32.so", 0775);
        Touch(bin_ / "VelOtherW32.so", 0757);
        Touch(root_ / "Elsewhere" / "VelOut32.so", 0755);
        fs::create_symlink(root_ / "Elsewhere" / "VelOut32.so", bin_ / "VelLink32.so");
        fs::create_directories(bin_ / "sub");
        Touch(bin_ / "sub" / "VelSub32.so", 0755);
    }
    void TearDown() override { fs::remove_all(root_); }

    static void Touch(const fs::path& path, mode_t mode)
    {
        // The temporary stream is closed at the end of this statement. The mode is set separately
        // because the umask limits a new file's mode: 022 would turn 0775 into 0755.
        std::ofstream(path) << "x";
        ::chmod(path.c_str(), mode);
    }

    fs::path root_;
    fs::path bin_;
};

TEST_F(DriverPathTest, OnlyTrustedFilesDirectlyInBinAreAccepted)
{
    struct Case {
        std::string driver; // relative to Bin/ unless it starts with '/'
        int number;         // 0: accepted
    };
    // VelOut32.so and VelSub32.so have the accepted mode 0755, so their 205 comes from where they
    // lie.
    const Case cases[] = {
        {"VelOK32.so", 0},
        {"", 202},
        {"VelMissing32.so", 202},
        {"nofolder/VelOK32.so", 203},
        {"VelGroupW32.so", 205},
        {"VelOtherW32.so", 205},
        {"VelLink32.so", 205},
        {"sub/VelSub32.so", 205},
        {"../Elsewhere/VelOut32.so", 205},
        {(root_ / "Elsewhere" / "VelOut32.so").string(), 205},
        {(bin_ / "VelOK32.so").string(), 0},
    };
    for (const Case& c : cases) {
        try {
            const std::string real = ResolveDriverPath(c.driver, bin_.string());
            EXPECT_EQ(c.number, 0) << c.driver;
            EXPECT_EQ(real, fs::canonical(bin_ / "VelOK32.so").string());
        } catch (const VelComConException& e) {
            EXPECT_EQ(e.Number(), c.number) << c.driver << ": " << e.Message();
        }
    }
}

} // namespace
} // namespace velcom32
