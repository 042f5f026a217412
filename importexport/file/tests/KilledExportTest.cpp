// An export killed part way (SIGKILL) leaves the exchange file it replaces
// whole, byte for byte, and the next export to the same file leaves nothing
// else beside it: no temporary of the killed exports stays behind.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KjfFileFixture.h"
#include "VelKjfFile/KjfFileReader.h"
#include "VelKjfFile/KjfFileWriter.h"
#include "platform/storage/WriteFaults.h"
#include "testing/PausedProcess.h"
#include "testing/TempDir.h"

namespace VelKjfFile::testing {
namespace {

using beacon::testing::PausedProcess;
using beacon::testing::ReadFile;
using beacon::testing::FolderNames;
using beacon::testing::TempDir;
using platform::storage::ScopedWriteFault;
using platform::storage::WriteStep;

KjfFile Export(int patients)
{
    KjfFile file;
    for (int n = 1; n <= patients; ++n) file.patients.push_back(SamplePatient(n));
    file.coding = SampleCoding();
    return file;
}

struct KillPoint {
    const char* description;
    WriteStep step;
    const char* element; // ignored for the file's own steps
};

void PrintTo(const KillPoint& p, std::ostream* os) { *os << p.description; }

class KilledExportTest : public ::testing::TestWithParam<KillPoint> {};

TEST_P(KilledExportTest, TheFileStaysWholeAndTheNextExportLeavesNothingBesideIt)
{
    TempDir dir;
    const std::string target = dir.File("export.kjf");
    WriteKjfFile(target, Export(2));
    const std::string before = ReadFile(target);
    for (int kill = 0; kill < 5; ++kill) {
        PausedProcess exporter([&](const std::function<void()>& pause) {
            ScopedWriteFault stop([&](WriteStep step, const std::string& element) {
                const bool fileStep = step == WriteStep::CreateFile || step == WriteStep::CloseFile;
                if (step == GetParam().step && (fileStep || element == GetParam().element)) pause();
                return S_OK;
            });
            WriteKjfFile(target, Export(30));
            return 0;
        });
        ASSERT_TRUE(exporter.Paused());
        exporter.Kill();
        EXPECT_EQ(ReadFile(target), before) << "kill " << kill;
    }
    WriteKjfFile(target, Export(3));
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"export.kjf"});
    EXPECT_EQ(ReadKjfFile(target).patients.size(), 3U);
}

INSTANTIATE_TEST_SUITE_P(
    Points, KilledExportTest,
    ::testing::Values(KillPoint{"before the first patient", WriteStep::CreateStorage, "1"},
                      KillPoint{"in the middle of the patients", WriteStep::CreateStorage, "15"},
                      KillPoint{"while the logbook of the last patient is written", WriteStep::Write, "30/Logbook"},
                      KillPoint{"with the file completed but not yet in place", WriteStep::CloseFile, ""}),
    [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

} // namespace
} // namespace VelKjfFile::testing
