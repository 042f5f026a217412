// The hold's record on media that keep no modes or no hard links (a FAT
// stick, one mounted through FUSE, a share whose server or client refuses
// links): in a process of the test's own the kernel answers those calls as
// the medium does. The record is made and goes as on any other medium, and
// whatever a cut, a crash or a full disk leaves of a process of this
// workstation that ended, the next start settles without asking.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ReleaseWaitsOnATestClock.h"
#include "TempDir.h"
#include "platform/db/DatabaseHold.h"
#include "platform/db/HolderRecord.h"
#include "platform/sys/FileFaults.h"
#include "testing/FileCallFaults.h"
#include "testing/FullDisk.h"
#include "testing/RefusedCalls.h"
#include "testing/ToldByAChild.h"

namespace {

namespace fs = std::filesystem;
using beacon::testing::CallFault;
using beacon::testing::FileCall;
using platform::db::DatabaseHold;
using platform::db::HolderRecord;
using Names = std::vector<std::string>;

struct Medium {
    const char* name;
    std::vector<std::pair<FileCall, int>> refused;
};

void PrintTo(const Medium& m, std::ostream* os) { *os << m.name; }

const Medium kFuseWithoutModes{"FuseWithoutModes", {{FileCall::ChangeMode, ENOSYS}}};
const Medium kShareWithoutModes{"ShareWithoutModes", {{FileCall::ChangeMode, EOPNOTSUPP}}};
const Medium kFat{"Fat", {{FileCall::ChangeMode, EPERM}, {FileCall::Link, EPERM}, {FileCall::ChangeOwner, EPERM}}};
const Medium kFatThroughFuse{"FatThroughFuse", {{FileCall::ChangeMode, ENOSYS}, {FileCall::Link, ENOSYS}}};
const Medium kShareWithoutLinks{"ShareWithoutLinks", {{FileCall::Link, EOPNOTSUPP}}};

const Medium kWithoutLinks[] = {kFat, kFatThroughFuse, kShareWithoutLinks};

std::string Joined(const Names& names)
{
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return "[" + text + "]";
}

class OnAMedium {
protected:
    OnAMedium()
    {
        lock = dir.path() / "Beacon.lock";
        std::ofstream(lock).put('\0');
        record = HolderRecord::pathBeside(lock);
    }

    // The files beside the lock file (a full disk's filler aside).
    Names Beside() const
    {
        Names names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path() != lock && entry.path().filename() != "filler")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A start on the medium: it holds, its record is whole and alone beside
    // the lock file, what it found left it settled, and it lets go leaving
    // nothing. "" where so, else what was not.
    std::string Start(const Medium& medium, bool settles)
    {
        return beacon::testing::ToldByAChild([&]() -> std::string {
            if (!beacon::testing::RefuseCalls(medium.refused)) return "the medium's refusals could not be set";
            auto hold = DatabaseHold::claim(lock);
            std::ifstream in(record);
            const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            std::string fault;
            if (!HolderRecord::parse(text, fault)) return "its record: " + fault;
            if (Beside() != Names{"Beacon.lock.holder"}) return "beside its record: " + Joined(Beside());
            if (settles && hold->settled().empty()) return "nothing told settled";
            hold->release();
            if (!Beside().empty()) return "left after it let go: " + Joined(Beside());
            return "";
        });
    }

    platform::db::testing::TempDir dir;
    fs::path lock, record;
    // A medium that keeps failing is not waited out.
    platform::db::testing::ReleaseWaitsOnATestClock waits;
};

class EveryMedium : public OnAMedium, public ::testing::TestWithParam<Medium> {};

// Refused a change of mode or a link as the medium refuses it, the start
// holds with its record made whole and lets go without a trace.
TEST_P(EveryMedium, AStartHoldsAndLetsGo) { EXPECT_EQ(Start(GetParam(), false), ""); }

INSTANTIATE_TEST_SUITE_P(Media, EveryMedium,
                         ::testing::Values(kFuseWithoutModes, kShareWithoutModes, kFat, kFatThroughFuse,
                                           kShareWithoutLinks),
                         [](const auto& info) { return std::string(info.param.name); });

// A start while another process holds is refused as held by it and leaves
// nothing of its own beside the record.
TEST_P(EveryMedium, AStartWhileAnotherHoldsIsRefusedAndLeavesNothing)
{
    const Medium& medium = GetParam();
    EXPECT_EQ(beacon::testing::ToldByAChild([&]() -> std::string {
                  if (!beacon::testing::RefuseCalls(medium.refused)) return "the medium's refusals could not be set";
                  auto hold = DatabaseHold::claim(lock);
                  const Names held = Beside();
                  const std::string refused = beacon::testing::ToldByAChild([&] {
                      DatabaseHold::claim(lock);
                      return std::string("held");
                  });
                  if (refused.find("is held by process") == std::string::npos) return "the other start: " + refused;
                  if (Beside() != held) return "beside the record: " + Joined(Beside());
                  hold->release();
                  return "";
              }),
              "");
}

// Another workstation's record takes the place of the run's (the clinic
// removed it and the other started) just as the run's Exit moves it aside
// to look at it: the other's record is put back in its place, on a medium
// without hard links too, and nothing of the run's is left.
TEST_P(EveryMedium, AnExitThatMovesAsideAnothersRecordPutsItBack)
{
    const Medium& medium = GetParam();
    EXPECT_EQ(beacon::testing::ToldByAChild([&]() -> std::string {
                  if (!beacon::testing::RefuseCalls(medium.refused)) return "the medium's refusals could not be set";
                  auto hold = DatabaseHold::claim(lock);
                  HolderRecord other;
                  other.workstation = "EXAM-ROOM";
                  other.machineId = "elsewhere";
                  other.bootId = "its-boot";
                  other.pid = 4242;
                  other.token = "theirs";
                  bool taken = false;
                  const platform::sys::ScopedFileFault meanwhile(
                      [&](platform::sys::FileOperation operation, const std::string& from, const std::string& to) {
                          if (!taken && operation == platform::sys::FileOperation::Write && from == record.string() &&
                              to.find(".gone-") != std::string::npos) {
                              taken = true;
                              std::ofstream(record.string() + ".theirs") << other.text();
                              fs::rename(record.string() + ".theirs", record);
                          }
                          return static_cast<DWORD>(ERROR_SUCCESS);
                      });
                  hold->release();
                  std::ifstream in(record);
                  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
                  if (!taken) return "never moved aside";
                  if (text != other.text()) return "the other's record: '" + text + "'";
                  if (Beside() != Names{"Beacon.lock.holder"}) return "beside it: " + Joined(Beside());
                  return "";
              }),
              "");
}

// The medium turns read-only while a run holds (a share remounted so, a
// medium that fails): a start meanwhile is refused by that cause, the
// run's release fails and the run ends; once the medium can be written
// again, the next start settles what the run left.
TEST_P(EveryMedium, ARunWhoseMediumTurnsReadOnlyIsSettledByTheNextStart)
{
    const Medium& medium = GetParam();
    const std::string told = beacon::testing::ToldByAChild([&]() -> std::string {
        // The folder on a small file system of this process's own.
        const std::string folder = dir.path().string(), aside = folder + ".before";
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "no mounts";
        fs::copy(folder, aside, fs::copy_options::recursive);
        if (::mount("beacon-read-only", folder.c_str(), "tmpfs", 0, "size=1m") != 0) return "no mounts";
        fs::copy(aside, folder, fs::copy_options::recursive);
        fs::remove_all(aside);
        if (!beacon::testing::RefuseCalls(medium.refused)) return "the medium's refusals could not be set";
        int held[2], letGo[2];
        if (::pipe(held) != 0 || ::pipe(letGo) != 0) return "no pipe";
        const pid_t run = ::fork();
        if (run == 0) {
            char byte = 0;
            try {
                auto hold = DatabaseHold::claim(lock);
                (void)!::write(held[1], "h", 1);
                (void)!::read(letGo[0], &byte, 1);
                hold->release();
            } catch (...) {
            }
            ::_exit(0);
        }
        char byte = 0;
        if (::read(held[0], &byte, 1) != 1) return "the run did not hold";
        const auto remount = [&](unsigned long flags) {
            return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | flags, nullptr) == 0;
        };
        if (!remount(MS_RDONLY)) return "could not remount read-only";
        std::string meanwhile = "held";
        try {
            DatabaseHold::claim(lock);
        } catch (const std::exception& e) {
            meanwhile = e.what();
        }
        (void)!::write(letGo[1], "g", 1);
        ::waitpid(run, nullptr, 0);
        if (meanwhile.find(std::strerror(EROFS)) == std::string::npos) return "a start meanwhile: " + meanwhile;
        if (Beside() != Names{"Beacon.lock.holder"}) return "the run left " + Joined(Beside());
        if (!remount(0)) return "could not remount writable";
        return Start(medium, true);
    });
    if (told == "no mounts") GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(told, "");
}

enum class Act { Start, Exit };

class CutOnAMediumWithoutLinks : public OnAMedium,
                                 public ::testing::TestWithParam<std::tuple<Medium, CallFault, Act>> {};

// A cut or a crash at each file call of a start or of its release, with
// names made kept or lost and writes not synced lost, or that call failed
// (a broken medium, a full disk) and the program going on to its end: the
// next start holds without asking and leaves nothing once it lets go.
TEST_P(CutOnAMediumWithoutLinks, TheNextStartHoldsWithoutAsking)
{
    const auto& [medium, fault, act] = GetParam();
    const bool ends = beacon::testing::IsPowerCut(fault);
    int cuts = 0;
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE("at call " + std::to_string(nth));
        for (const std::string& name : Beside()) fs::remove(dir.path() / name);
        std::shared_ptr<DatabaseHold> hold;
        const auto sweep = [&] {
            return beacon::testing::RunWithCallFault(
                dir.path().string(), nth, fault,
                [&] {
                    if (!beacon::testing::RefuseCalls(medium.refused)) ::_exit(6);
                    try {
                        if (act == Act::Exit) hold = DatabaseHold::claim(lock);
                    } catch (...) {
                        ::_exit(7);
                    }
                },
                [&] {
                    try {
                        if (act == Act::Start) hold = DatabaseHold::claim(lock);
                        // A failed call is told; the program goes on to its end and lets go.
                        if (act == Act::Exit || (!ends && hold)) hold->release();
                    } catch (...) {
                        if (ends) ::_exit(8);
                    }
                });
        };
        bool cut = false;
        if (ends) {
            cut = sweep();
        } else {
            // In a process of its own, which the medium's refusals stay with.
            const std::string told = beacon::testing::ToldByAChild([&] { return std::string(sweep() ? "failed" : "ran"); });
            ASSERT_TRUE(told == "failed" || told == "ran") << told;
            cut = told == "failed";
        }
        if (!cut) break;
        ++cuts;
        const Names left = Beside();
        EXPECT_EQ(Start(medium, !left.empty()), "") << "left " << Joined(left);
        if (HasFailure()) break;
    }
    EXPECT_GT(cuts, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, CutOnAMediumWithoutLinks,
    ::testing::Combine(::testing::ValuesIn(kWithoutLinks),
                       ::testing::Values(CallFault::Crash, CallFault::PowerCutNamesKept, CallFault::PowerCut,
                                         CallFault::PowerCutJournaled, CallFault::IoError, CallFault::DiskFull),
                       ::testing::Values(Act::Start, Act::Exit)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" +
               beacon::testing::CallFaultName(std::get<1>(info.param)) +
               (std::get<2>(info.param) == Act::Start ? "_Start" : "_Exit");
    });

class FullDiskWithoutLinks : public OnAMedium, public ::testing::TestWithParam<Medium> {};

// A run begun on a full disk keeps a record without content all its run;
// it crashes, and so does the run after it, once more on the full disk and
// once with room made: each next start settles what the one before left.
TEST_P(FullDiskWithoutLinks, ARunThatCrashesIsSettledByTheNextStart)
{
    const Medium& medium = GetParam();
    const int ended = beacon::testing::RunOnAFullDisk(dir.path().string(), false, [&] {
        if (!beacon::testing::RefuseCalls(medium.refused)) return 3;
        for (int run = 0; run < 3; ++run) {
            if (run == 2) fs::remove(dir.path() / "filler");
            const pid_t crashing = ::fork();
            if (crashing == 0) {
                try {
                    auto hold = DatabaseHold::claim(lock);
                    // Ends without letting go, as a crash ends it.
                    ::_exit(run > 0 && hold->settled().empty() ? 4 : 0);
                } catch (...) {
                    ::_exit(5);
                }
            }
            int status = 0;
            if (::waitpid(crashing, &status, 0) != crashing || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                return 10 + run;
        }
        return Start(medium, true).empty() ? 0 : 20;
    });
    if (ended == beacon::testing::kNoMounts) GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(ended, 0);
}

// A run begun on a full disk whose folder has room for the files of one
// run only (no free directory entry on a FAT stick once they are made)
// crashes holding its record without content, or its power is cut at each
// file call of its start (names made kept, as on FAT). The next start,
// still on the full disk, clears what the ended run left before it makes
// its own names, and holds.
TEST_P(FullDiskWithoutLinks, TheNextStartWithoutAFreeFileClearsWhatTheEndedRunLeftFirst)
{
    const Medium& medium = GetParam();
    // Room for the files of one run (empty: no room for bytes is freed).
    const Names spare{"spare-1", "spare-2"};
    for (const std::string& name : spare) std::ofstream(dir.path() / name).flush();
    const int ended = beacon::testing::RunOnAFullDisk(dir.path().string(), true, [&] {
        if (!beacon::testing::RefuseCalls(medium.refused)) return 3;
        for (const std::string& name : spare) fs::remove(dir.path() / name);
        // It settles what the ended run left (where it left anything) and lets go leaving nothing.
        const auto nextStartHolds = [&] {
            const bool left = !Beside().empty();
            try {
                auto hold = DatabaseHold::claim(lock);
                if (hold->settled().empty() == left) return false;
                hold->release();
                return Beside().empty();
            } catch (...) {
                return false;
            }
        };
        const pid_t crashing = ::fork();
        if (crashing == 0) {
            try {
                auto hold = DatabaseHold::claim(lock);
                ::_exit(hold->recordWhole() ? 4 : 0);
            } catch (...) {
                ::_exit(5);
            }
        }
        int status = 0;
        if (::waitpid(crashing, &status, 0) != crashing || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 10;
        // Not a file more can be made.
        if (::open((dir.path() / "one-more").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600) >= 0) return 6;
        if (!nextStartHolds()) return 20;
        for (int nth = 1;; ++nth) {
            const bool cut = beacon::testing::RunWithCallFault(dir.path().string(), nth, CallFault::PowerCutNamesKept, [&] {
                try {
                    DatabaseHold::claim(lock);
                } catch (...) {
                }
            });
            if (!cut) return nth > 2 ? 0 : 30;
            if (!nextStartHolds()) return 30 + nth;
        }
    });
    if (ended == beacon::testing::kNoMounts) GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(ended, 0);
}

INSTANTIATE_TEST_SUITE_P(Media, FullDiskWithoutLinks, ::testing::ValuesIn(kWithoutLinks),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
