// Each layout converted with the factor 12 and read back gives exactly the
// records of its golden text. BEACON_WRITE_GOLDEN=1 writes the golden texts
// instead (to be read through before they are committed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "ConversionRun.h"
#include "KjfDump.h"
#include "LayoutFolders.h"
#include "QuietSinks.h"
#include "platform/sys/Clock.h"
#include "testing/TempDir.h"

namespace VelKjfConv::testing {
namespace {

// Runs a whole conversion for each input layout and compares a text dump of the exchange file with
// a stored text. A case's function fills the input folder, its name picks the golden text, and one
// test body serves every case. The outcome, messages, progress and log are checked before the
// dump, so a run that writes golden texts passes through those checks too.
struct GoldenCase {
    const char* name;
    std::function<void(const std::string&)> write;
};

class GoldenFileTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenFileTest, TheConvertedFileHoldsTheGoldenRecords) {
    const GoldenCase& c = GetParam();
    beacon::testing::TempDir dir;
    const std::string input = dir.File("in"), output = dir.File("out");
    c.write(input);
    std::filesystem::create_directories(output);
    SYSTEMTIME day{};
    day.wYear = 2026, day.wMonth = 12, day.wDay = 12, day.wHour = 10;
    // The date enters the exchange file's name (12 December gives Dec_12.KJF), so the clock is
    // held for the whole run.
    platform::sys::ScopedClock clock(day);
    std::int64_t maximum = -1, last = -1;
    std::vector<std::string> messages, log;
    // The sinks capture these locals by reference, so the locals must outlive the run.
    RunSinks sinks = QuietSinks([&](const std::string& message) { messages.push_back(message); },
                                [&](const std::string& line) { log.push_back(line); });
    sinks.progressStart = [&](std::int64_t max, std::int64_t) { maximum = max; };
    sinks.progressMove = [&](std::int64_t position) { last = position; };
    ConversionRun run(sinks);
    ASSERT_EQ(run.Run(input, output, 12, 0x0409), RunOutcome::Written);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(last, maximum) << "the bar ends at its end";
    ASSERT_FALSE(log.empty());
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(log.back().rfind("run: end, ", 0), 0u) << log.back();

    const std::string golden =
        std::string(std::getenv("BEACON_SOURCE_DIR")) + "/legacy/converter/tests/golden/" + c.name + ".txt";
    const std::string dump = DumpExchangeFile(run.FilePath());
    if (const char* write = std::getenv("BEACON_WRITE_GOLDEN"); write && std::string(write) == "1") {
        std::ofstream(golden, std::ios::binary) << dump;
        // The skip leaves the test here, so a text just written is not compared with itself.
        GTEST_SKIP() << "wrote " << golden;
    }
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << golden;
    std::ostringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(dump, expected.str());
}

// The case name also becomes the test's suffix, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, GoldenFileTest, ::testing::Values(
    GoldenCase{"single_table", WriteSingleTableFolder},
    GoldenCase{"split", WriteSplitFolder},
    GoldenCase{"text_files", WriteTextFilesFolder}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace VelKjfConv::testing
