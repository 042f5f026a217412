// Each file step of this layer whose result is a name (a file written or
// copied over another, a folder made, a file appended to or made) with each
// of its calls met by a fault in turn, and cut just after it ends, then a
// fresh read: a step told done is there after any power cut that follows;
// a step that failed (a folder sync that fails included) is told and,
// where it replaces a file, leaves it as it was; the next step works.
#include "platform/sys/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "testing/FileCallFaults.h"
#include "testing/TempDir.h"

namespace {

using beacon::testing::CallFault;
using beacon::testing::ReadFile;

struct Target {
    std::string folder; // the swept folder
    std::string file;   // the file the step makes or replaces in it
    std::string source; // a file outside it, to copy
};

struct StepCase {
    const char* name;
    const char* earlier; // the file's content before, or nullptr for none
    std::function<DWORD(const Target&)> step;
    std::function<bool(const Target&)> done; // what the step told done leaves
    bool undone;                             // a failed step leaves the file as it was
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

const StepCase kSteps[] = {
    {"AnAtomicWriteOverAFile", "earlier",
     [](const Target& t) { return platform::sys::WriteFileAtomically(t.file, "new"); },
     [](const Target& t) { return ReadFile(t.file) == "new"; }, true},
    {"AnAtomicWriteOfANewFile", nullptr,
     [](const Target& t) { return platform::sys::WriteFileAtomically(t.file, "new"); },
     [](const Target& t) { return ReadFile(t.file) == "new"; }, true},
    {"ACopyOverAFile", "earlier", [](const Target& t) { return platform::sys::CopyFile(t.source, t.file, false); },
     [](const Target& t) { return ReadFile(t.file) == "copied"; }, true},
    {"FoldersMadeAnew", nullptr,
     [](const Target& t) { return platform::sys::CreateDirectories(t.folder + "/made/deeper"); },
     [](const Target& t) { return platform::sys::DirectoryExists(t.folder + "/made/deeper"); }, false},
    {"AnAppendToANewFile", nullptr, [](const Target& t) { return platform::sys::AppendToFile(t.file, "line\n"); },
     [](const Target& t) { return ReadFile(t.file) == "line\n"; }, false},
    {"AnAppendToAFile", "earlier\n", [](const Target& t) { return platform::sys::AppendToFile(t.file, "line\n"); },
     [](const Target& t) { return ReadFile(t.file) == "earlier\nline\n"; }, false},
};

class FolderSyncTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(FolderSyncTest, AStepToldDoneLastsAndAFailedOneIsTold)
{
    const StepCase& c = GetParam();
    beacon::testing::TempDir dir;
    int runs = 0, attempts = 0, failedByAnIoError = 0;
    for (const CallFault fault : beacon::testing::kEveryFaultAndCut) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::string(beacon::testing::CallFaultName(fault)) + " at call " + std::to_string(nth));
            const std::string run = dir.File("run" + std::to_string(attempts++));
            const Target t{run + "/out", run + "/out/f", run + "/source"};
            std::filesystem::create_directories(t.folder);
            if (c.earlier) std::ofstream(t.file, std::ios::binary) << c.earlier;
            std::ofstream(t.source, std::ios::binary) << "copied";
            // What the step told, kept outside the swept folder: a cut does
            // not take it back.
            const std::string told = run + "/told";
            const bool struck =
                beacon::testing::RunWithCallFault(t.folder, nth, fault, [&] { std::ofstream(told) << c.step(t); });
            const std::string result = ReadFile(told);
            if (result == "0") {
                EXPECT_TRUE(c.done(t)) << "told done, then lost";
            }
            if (!struck) {
                EXPECT_EQ(result, "0");
                break;
            }
            ++runs;
            if (result != "0" && (!beacon::testing::IsPowerCut(fault) || !result.empty())) {
                EXPECT_NE(result, "") << "a failed call not told";
                if (fault == CallFault::IoError) ++failedByAnIoError;
                if (c.undone) {
                    EXPECT_EQ(ReadFile(t.file), c.earlier ? c.earlier : "");
                    EXPECT_EQ(platform::sys::FileExists(t.file), c.earlier != nullptr);
                }
            }
            // The next step, without a fault, does it whole.
            if (c.earlier) std::ofstream(t.file, std::ios::binary | std::ios::trunc) << c.earlier;
            if (!c.earlier && !c.undone) std::filesystem::remove(t.file);
            EXPECT_EQ(c.step(t), ERROR_SUCCESS);
            EXPECT_TRUE(c.done(t));
        }
    }
    // Each step has a call (its folder's sync at least) whose failure fails it.
    EXPECT_GT(failedByAnIoError, 0);
    ::testing::Test::RecordProperty("runs", runs);
}

INSTANTIATE_TEST_SUITE_P(Steps, FolderSyncTest, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
