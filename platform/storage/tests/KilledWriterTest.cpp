// A writer process killed part way (SIGKILL, nothing of it runs after) leaves
// the target whole, as it was, and its temporary beside it; the next write
// of the target removes the temporaries whose writer is gone, and nothing
// else: not a live writer's, not another target's, not links, folders,
// pipes or files of other names.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "GsfReading.h"
#include "platform/storage/WriteFaults.h"
#include "testing/PausedProcess.h"
#include "testing/TempDir.h"

namespace platform::storage::testing {
namespace {

using beacon::testing::FolderNames;
using beacon::testing::TempDir;

const std::vector<Element> c_old = {{"Old", ElementKind::Stream, 5000}, {"Coding", ElementKind::Stream, 300}};
const std::vector<Element> c_new = {{"1", ElementKind::Storage},
                                    {"1/Patient", ElementKind::Stream, 524},
                                    {"1/Logbook", ElementKind::Stream, 6 << 20},
                                    {"Coding", ElementKind::Stream, 100}};

// Where the writer process stops to be killed or let go on.
enum class Stop { None, AfterCreate, InBigStream, BeforeClose, WhileCompleting };

Reading ReadingOf(const std::string& path)
{
    Reading reading;
    CompoundFileReader reader;
    if (reader.Open(path, Sharing::DenyWrite) == S_OK) reading = OurReading(reader);
    return reading;
}

Reading ReadingOfElements(const TempDir& dir, const std::vector<Element>& elements, const std::string& name)
{
    EXPECT_EQ(WriteElements(dir.File(name), elements), S_OK);
    return ReadingOf(dir.File(name));
}

std::size_t TemporariesOf(const std::string& dir, const std::string& base)
{
    const std::vector<std::string> names = FolderNames(dir);
    return static_cast<std::size_t>(std::count_if(names.begin(), names.end(), [&](const std::string& n) {
        return n.rfind("." + base + ".beacon-", 0) == 0;
    }));
}

// Writes c_new to `target` in a process of its own, pausing at `stop`; the
// process ends with 0 when the file was completed.
class WriterProcess : public beacon::testing::PausedProcess {
public:
    WriterProcess(const std::string& target, Stop stop)
        : PausedProcess([target, stop](const std::function<void()>& pause) {
              return Write(target, [&](Stop at) {
                  if (at == stop) pause();
              }) == S_OK
                         ? 0
                         : 1;
          })
    {
    }

private:
    static HRESULT Write(const std::string& target, const std::function<void(Stop)>& reached)
    {
        CompoundFileWriter writer;
        if (HRESULT hr = writer.Create(target); FAILED(hr)) return hr;
        reached(Stop::AfterCreate);
        StorageWriter storage;
        StreamWriter stream;
        if (FAILED(writer.Root().CreateStorage("1", storage)) || FAILED(storage.CreateStream("Patient", stream))) return E_FAIL;
        const auto patient = PatternBytes("1/Patient", 524);
        if (FAILED(stream.Write(patient.data(), patient.size())) || FAILED(stream.Close())) return E_FAIL;
        if (FAILED(storage.CreateStream("Logbook", stream))) return E_FAIL;
        const auto logbook = PatternBytes("1/Logbook", 6 << 20);
        const std::size_t half = logbook.size() / 2;
        if (FAILED(stream.Write(logbook.data(), half))) return E_FAIL;
        reached(Stop::InBigStream);
        if (FAILED(stream.Write(logbook.data() + half, logbook.size() - half)) || FAILED(stream.Close())) return E_FAIL;
        const auto coding = PatternBytes("Coding", 100);
        if (FAILED(writer.Root().CreateStream("Coding", stream)) || FAILED(stream.Write(coding.data(), coding.size())) ||
            FAILED(stream.Close()))
            return E_FAIL;
        reached(Stop::BeforeClose);
        // Completing asks the fault seam after the container is written and
        // before it is renamed over the target.
        ScopedWriteFault seam([&](WriteStep step, const std::string&) {
            if (step == WriteStep::CloseFile) reached(Stop::WhileCompleting);
            return S_OK;
        });
        return writer.Close();
    }
};

struct KillCase {
    const char* description;
    Stop stop;
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.description; }

class KilledWriterTest : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledWriterTest, TheTargetStaysWholeAndTheNextWriteRemovesTheTemporary)
{
    TempDir dir;
    const Reading before = ReadingOfElements(dir, c_old, "before.kjf");
    const std::string target = dir.File("target.kjf");
    ASSERT_EQ(WriteElements(target, c_old), S_OK);
    for (int kill = 0; kill < 3; ++kill) {
        WriterProcess writer(target, GetParam().stop);
        ASSERT_TRUE(writer.Paused());
        writer.Kill();
        EXPECT_EQ(ReadingOf(target), before) << "kill " << kill;
    }
    // Each writer removed the one its killed predecessor left.
    EXPECT_EQ(TemporariesOf(dir.Path(), "target.kjf"), 1U) << "the last killed writer left its temporary";

    const Reading after = ReadingOfElements(dir, c_new, "after.kjf");
    ASSERT_EQ(WriteElements(target, c_new), S_OK);
    EXPECT_EQ(ReadingOf(target), after);
    EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"after.kjf", "before.kjf", "target.kjf"}));
}

INSTANTIATE_TEST_SUITE_P(Stops, KilledWriterTest,
                         ::testing::Values(KillCase{"right after the file was created", Stop::AfterCreate},
                                           KillCase{"in the middle of a big stream", Stop::InBigStream},
                                           KillCase{"with every element written", Stop::BeforeClose},
                                           KillCase{"with the file completed but not yet in place", Stop::WhileCompleting}),
                         [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

TEST(KilledWriterTest, ALiveWritersTemporaryStaysAndItsFileIsCompleted)
{
    TempDir dir;
    const std::string target = dir.File("target.kjf");
    WriterProcess live(target, Stop::InBigStream);
    ASSERT_TRUE(live.Paused());
    ASSERT_EQ(TemporariesOf(dir.Path(), "target.kjf"), 1U);
    // The target does not exist yet, so nothing stops a second writer.
    ASSERT_EQ(WriteElements(target, c_old), S_OK);
    EXPECT_EQ(TemporariesOf(dir.Path(), "target.kjf"), 1U);
    EXPECT_EQ(live.Resume(), 0);
    EXPECT_EQ(ReadingOf(target), ReadingOfElements(dir, c_new, "new.kjf"));
    EXPECT_EQ(TemporariesOf(dir.Path(), "target.kjf"), 0U);
}

TEST(KilledWriterTest, ManyKillsAtAnyMomentLeaveTheTargetWholeAndNoTemporaryAfterTheNextWrite)
{
    TempDir dir;
    const Reading before = ReadingOfElements(dir, c_old, "before.kjf");
    const auto started = std::chrono::steady_clock::now();
    const Reading after = ReadingOfElements(dir, c_new, "after.kjf");
    const auto writeTime = std::chrono::steady_clock::now() - started;
    const std::string target = dir.File("target.kjf");
    ASSERT_EQ(WriteElements(target, c_old), S_OK);
    constexpr int c_kills = 40;
    for (int kill = 0; kill < c_kills; ++kill) {
        WriterProcess writer(target, Stop::None);
        std::this_thread::sleep_for(writeTime * kill / c_kills);
        writer.Kill();
        const Reading now = ReadingOf(target);
        EXPECT_TRUE(now == before || now == after) << "kill " << kill << " left" << now;
    }
    ASSERT_EQ(WriteElements(target, c_old), S_OK);
    EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"after.kjf", "before.kjf", "target.kjf"}));
}

// Writers of a target that is removed again and again race between one's
// removal of abandoned temporaries and another's new temporary: each write
// either completes or finds the target held, and no temporary is left.
TEST(KilledWriterTest, WritersRacingForOneTargetEachCompleteOrFindItHeld)
{
    TempDir dir;
    const std::string target = dir.File("target.kjf");
    std::vector<pid_t> writers;
    for (int w = 0; w < 4; ++w) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            int unexpected = 0;
            for (int round = 0; round < 40; ++round) {
                ::unlink(target.c_str());
                const HRESULT hr = WriteElements(target, c_old);
                if (hr != S_OK && hr != STG_E_SHAREVIOLATION) {
                    std::fprintf(stderr, "write answered 0x%08X\n", static_cast<unsigned>(hr));
                    ++unexpected;
                }
            }
            ::_exit(unexpected == 0 ? 0 : 1);
        }
        writers.push_back(pid);
    }
    for (const pid_t pid : writers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed otherwise than on a held target";
    }
    EXPECT_EQ(TemporariesOf(dir.Path(), "target.kjf"), 0U);
}

// What lies beside a target when it is written again, and whether the write
// removes it.
struct Neighbour {
    const char* description;
    std::string name;
    void (*make)(const TempDir& dir, const std::string& path);
    bool removed;
};

void PrintTo(const Neighbour& n, std::ostream* os) { *os << n.description; }

void WriteOld(const std::string& path) { ASSERT_EQ(WriteElements(path, c_old), S_OK); }
void PlainFile(const TempDir&, const std::string& path) { WriteOld(path); }

class TemporaryNeighbourTest : public ::testing::TestWithParam<Neighbour> {};

TEST_P(TemporaryNeighbourTest, OnlyAbandonedTemporariesOfTheTargetAreRemoved)
{
    TempDir dir;
    const std::string path = dir.File(GetParam().name);
    GetParam().make(dir, path);
    const auto before = beacon::testing::FolderContents(dir.Path());
    ASSERT_EQ(WriteElements(dir.File("target.kjf"), c_old), S_OK);
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st) == 0, !GetParam().removed);
    if (!GetParam().removed) {
        // Whatever it was or pointed to is as it was.
        auto now = beacon::testing::FolderContents(dir.Path());
        now.erase("target.kjf");
        EXPECT_EQ(now, before);
    }
}

const std::string c_self = std::to_string(::getpid());

INSTANTIATE_TEST_SUITE_P(
    Neighbours, TemporaryNeighbourTest,
    ::testing::Values(
        Neighbour{"unlocked temporary of a running pid", ".target.kjf.beacon-1-0", PlainFile, true},
        Neighbour{"unlocked temporary of this process's pid", ".target.kjf.beacon-" + c_self + "-999", PlainFile, true},
        Neighbour{"temporary locked by its writer", ".target.kjf.beacon-1-1",
                  [](const TempDir&, const std::string& path) {
                      WriteOld(path);
                      // Held open and locked for the rest of the test program, as a writer holds it.
                      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                      ASSERT_EQ(::flock(fd, LOCK_EX), 0);
                  },
                  false},
        Neighbour{"link named as a temporary", ".target.kjf.beacon-1-2",
                  [](const TempDir& dir, const std::string& path) {
                      WriteOld(dir.File("elsewhere.kjf"));
                      ASSERT_EQ(::symlink(dir.File("elsewhere.kjf").c_str(), path.c_str()), 0);
                  },
                  false},
        Neighbour{"second name of another file", ".target.kjf.beacon-1-3",
                  [](const TempDir& dir, const std::string& path) {
                      WriteOld(dir.File("kept.kjf"));
                      ASSERT_EQ(::link(dir.File("kept.kjf").c_str(), path.c_str()), 0);
                  },
                  false},
        Neighbour{"folder named as a temporary", ".target.kjf.beacon-1-4",
                  [](const TempDir&, const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); }, false},
        Neighbour{"pipe named as a temporary", ".target.kjf.beacon-1-5",
                  [](const TempDir&, const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, false},
        Neighbour{"temporary of another target", ".other.kjf.beacon-1-0", PlainFile, false},
        Neighbour{"name without the leading dot", "target.kjf.beacon-1-0", PlainFile, false},
        Neighbour{"name with letters for the number", ".target.kjf.beacon-1-x", PlainFile, false},
        Neighbour{"name with more after the number", ".target.kjf.beacon-1-0.bak", PlainFile, false},
        Neighbour{"name without a number", ".target.kjf.beacon--0", PlainFile, false}),
    [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

} // namespace
} // namespace platform::storage::testing
