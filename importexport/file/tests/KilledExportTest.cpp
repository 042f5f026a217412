// An export killed part way (SIGKILL) leaves the exchange file it replaces
// whole, byte for byte, and the next export to the same file leaves nothing
// else beside it: no temporary of the killed exports stays behind.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KjfFileFixture.h"
#include "VelKjfFile/KjfFileReader.h"
#include "VelKjfFile/KjfFileWriter.h"
#include "VelKjfFile/KjfWriteFailure.h"
#include "platform/storage/WriteFaults.h"
#include "testing/FileCallFaults.h"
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

// An export over an earlier one with each call it asks the file seam for
// (putting the new file in the old one's place, the folder's sync) met in
// turn by an I/O error, a full disk, a power cut (either model of what it
// does to names) or an I/O error and then a power cut, and an export cut
// just after it ends: an export told done is there whatever cut follows;
// one that failed,
// its folder's sync included, is told and leaves the earlier file byte for
// byte; the next export writes its file and leaves nothing beside it.
TEST(SweptExport, IsToldAndWhatWasToldLasts)
{
    using beacon::testing::CallFault;
    TempDir dir;
    const std::string folder = dir.File("out"), target = folder + "/export.kjf";
    std::filesystem::create_directories(folder);
    WriteKjfFile(target, Export(2));
    const std::string earlier = ReadFile(target);
    WriteKjfFile(target, Export(30));
    const std::string whole = ReadFile(target);
    // What the export told, kept outside the swept folder: a cut does not take it back.
    const std::string toldFile = dir.File("told");
    int runs = 0;
    for (const CallFault fault : beacon::testing::kEveryFaultAndCut) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::string(beacon::testing::CallFaultName(fault)) + " at call " + std::to_string(nth));
            WriteKjfFile(target, Export(2));
            std::filesystem::remove(toldFile);
            const bool struck = beacon::testing::RunWithCallFault(folder, nth, fault, [&] {
                bool done = true;
                try {
                    WriteKjfFile(target, Export(30));
                } catch (const KjfWriteFailure&) {
                    done = false;
                }
                std::ofstream(toldFile) << (done ? "done" : "failed");
            });
            const std::string told = ReadFile(toldFile);
            if (told == "done")
                EXPECT_EQ(ReadFile(target), whole) << "told done, then lost";
            else
                EXPECT_EQ(ReadFile(target), earlier) << (told.empty() ? "cut" : "told failed");
            if (!struck) {
                EXPECT_EQ(told, "done");
                break;
            }
            ++runs;
            WriteKjfFile(target, Export(3));
            EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"export.kjf"});
            EXPECT_EQ(ReadKjfFile(target).patients.size(), 3U);
        }
    }
    // The rename and the folder's sync, each met four ways; the sync also
    // failed before a cut.
    EXPECT_GE(runs, 2 * 4 + 1);
    ::testing::Test::RecordProperty("runs", runs);
}

} // namespace
} // namespace VelKjfFile::testing
