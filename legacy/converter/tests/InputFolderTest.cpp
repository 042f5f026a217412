// A conversion only reads the older program's folder: what a table
// replacement left there unfinished (its commit record, temporary files) is
// told in the log and left as it is, the folder byte for byte as before, and
// the table converted as the record commits it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include "ConversionRun.h"
#include "QuietSinks.h"
#include "VelKjfFile/KjfFileReader.h"
#include "legacy/testing/ConverterInputFixture.h"
#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/LegacyDatabase.h"
#include "platform/legacydb/ParadoxFile.h"
#include "platform/legacydb/tests/IrregularCommitRecords.h"
#include "testing/TempDir.h"

namespace VelKjfConv {
namespace {

namespace fs = std::filesystem;
using namespace platform::legacydb;

// Patient 1's reading changed from 101 to 202 by a process that ends right
// after recording the replacement of LOGBOOK.DB, before any rename.
void RecordedButNotRenamed(const std::string& folder)
{
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        SetCommitStepHook([](CommitStep step) {
            if (step == CommitStep::RecordWritten) ::_exit(0);
        });
        std::unique_ptr<LegacyDatabase> db;
        ::_exit(LegacyDatabase::Open(folder, db) == kOk &&
                        db->Execute("UPDATE {0} SET BG = 202 WHERE ID = 1", {"LOGBOOK"}, {}) == kOk
                    ? 3
                    : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the change did not stop after its record";
}

TEST(InputFolderTest, AConversionLeavesTheFolderAsItWasAndTellsWhatAReplacementLeft)
{
    beacon::testing::TempDir dir;
    const std::string input = dir.File("in"), output = dir.File("out");
    legacy::testing::WriteSingleTableLayout(input, {{1, "Jane Doe", 55, 80, 180, {}}},
                                            {{1, "2025-05-05", 720, 101, std::nullopt, 6.0, 0}});
    fs::create_directories(output);
    ASSERT_NO_FATAL_FAILURE(RecordedButNotRenamed(input));
    // A temporary file no record names, of a process that is gone, left long ago.
    const std::string left = input + "/PATIENT.DB.new999999999";
    { std::ofstream(left) << "left over"; }
    for (const auto& entry : fs::directory_iterator(input))
        fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::hours(1));
    const auto before = beacon::testing::FolderContents(input);

    std::vector<std::string> shown, log;
    ConversionRun run(testing::QuietSinks([&](const std::string& m) { shown.push_back(m); },
                                          [&](const std::string& line) { log.push_back(line); }));
    EXPECT_EQ(run.Run(input, output, 12, 0x0409), RunOutcome::Written);
    EXPECT_EQ(beacon::testing::FolderContents(input), before);
    EXPECT_TRUE(shown.empty()) << shown.front();

    auto told = [&](const std::string& start) {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    EXPECT_TRUE(told("input: " + input + "/BEACON.commit: a replacement of LOGBOOK.DB recorded by process"));
    EXPECT_TRUE(told("input: " + left + ": a temporary file of a replacement"));
    VelKjfFile::KjfFileReader reader;
    reader.Open(run.FilePath());
    ASSERT_EQ(reader.PatientCount(), 1);
    const auto patient = reader.ReadPatient(1);
    ASSERT_TRUE(patient.logbook && patient.logbook->size() == 1);
    EXPECT_EQ(patient.logbook->front().m_fBG, 202);
}

// A run that holds one whole version of every table finishes from it when
// the input folder is renamed or taken away part way (after the tables
// were read, before the patients are written): nothing is looked up again.
TEST(InputFolderTest, ARunWhoseInputFolderGoesAwayPartWayFinishesFromTheVersionItHolds)
{
    beacon::testing::TempDir dir;
    const std::string input = dir.File("in"), output = dir.File("out");
    legacy::testing::WriteSingleTableLayout(input, {{1, "Jane Doe", 55, 80, 180, {}}, {2, "John Roe", 60, 90, 170, {}}},
                                            {{1, "2025-05-05", 720, 101, std::nullopt, 6.0, 0},
                                             {2, "2025-05-06", 480, 120, std::nullopt, std::nullopt, 0}});
    fs::create_directories(output);
    std::vector<std::string> shown;
    RunSinks sinks = testing::QuietSinks([&](const std::string& m) { shown.push_back(m); });
    sinks.progressStart = [&](std::int64_t, std::int64_t) { fs::rename(input, dir.File("moved")); };
    ConversionRun run(sinks);
    EXPECT_EQ(run.Run(input, output, 12, 0x0409), RunOutcome::Written);
    EXPECT_TRUE(shown.empty()) << shown.front();
    VelKjfFile::KjfFileReader reader;
    reader.Open(run.FilePath());
    ASSERT_EQ(reader.PatientCount(), 2);
    const auto patient = reader.ReadPatient(2);
    ASSERT_TRUE(patient.logbook && patient.logbook->size() == 1);
    EXPECT_EQ(patient.logbook->front().m_fBG, 120);
}

// A commit record the engine cannot follow (no regular file of a record's
// size, another form, naming files that are not regular files inside the
// folder) is damage: the run ends at once with a message naming it, and
// leaves no file behind and every file as it was.
TEST(InputFolderTest, AConversionOfAFolderWhoseCommitRecordCannotBeFollowedEndsWithItsMessageAndTouchesNothing)
{
    for (const auto& c : platform::legacydb::irregular::IrregularRecords()) {
        SCOPED_TRACE(c.name);
        beacon::testing::TempDir dir;
        const std::string input = dir.File("in"), output = dir.File("out"), outside = dir.File("outside");
        legacy::testing::WriteSingleTableLayout(input, {{1, "Jane Doe", 55, 80, 180, {}}},
                                                {{1, "2025-05-05", 720, 101, std::nullopt, 6.0, 0}});
        fs::create_directories(output);
        fs::create_directories(outside);
        ASSERT_NO_FATAL_FAILURE(c.make(input + "/BEACON.commit", outside));
        const auto before = beacon::testing::FolderContents(input);
        const auto outsideBefore = beacon::testing::FolderContents(outside);

        std::vector<std::string> shown;
        ConversionRun run(testing::QuietSinks([&](const std::string& m) { shown.push_back(m); }));
        EXPECT_EQ(run.Run(input, output, 12, 0x0409), RunOutcome::Failed);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown.front().find(input + "/BEACON.commit"), std::string::npos) << shown.front();
        EXPECT_TRUE(fs::is_empty(output));
        EXPECT_EQ(beacon::testing::FolderContents(input), before);
        EXPECT_EQ(beacon::testing::FolderContents(outside), outsideBefore);
    }
}

} // namespace
} // namespace VelKjfConv
