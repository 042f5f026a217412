// A snapshot costs what the file holds, never what its size says: the copy
// lies on disk in the installation's folder, not in memory, holes and runs
// of zeros stay holes of it, and it still holds the file's bytes, unchanging.
#include "platform/sys/FileSnapshot.h"

#include "platform/sys/FileFaults.h"

#include "testing/FreshProcess.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr off_t kMiB = off_t{1} << 20;

struct Shape {
    const char* name;
    // Makes the file at `path`.
    std::function<void(int fd)> make;
    off_t mostCopiedBytes; // what the copy may take on disk
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

void Write(int fd, const std::string& bytes, off_t at)
{
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
}

std::string RandomBytes(std::size_t count)
{
    std::mt19937 random(7);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Makes the file at `path` by `make` and opens it for reading (-1 when it
// could not be made).
int MakeAndOpen(const std::string& path, const std::function<void(int fd)>& make)
{
    const int writer = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (writer < 0) {
        ADD_FAILURE() << "cannot make " << path;
        return -1;
    }
    make(writer);
    ::close(writer);
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

const Shape kShapes[] = {
    {"FifteenTebibytesOfHoles",
     [](int fd) {
         ASSERT_EQ(::ftruncate(fd, off_t{15} << 40), 0);
         Write(fd, "at the start", 0);
         Write(fd, "at the end", (off_t{15} << 40) - 10);
     },
     kMiB},
    {"WrittenZeros",
     [](int fd) {
         Write(fd, std::string(static_cast<std::size_t>(64 * kMiB), '\0'), 0);
         Write(fd, "one byte of data in the middle", 32 * kMiB);
     },
     kMiB},
    {"RandomBytes", [](int fd) { Write(fd, RandomBytes(static_cast<std::size_t>(4 * kMiB)), 0); }, 5 * kMiB},
};

class SnapshotOf : public ::testing::TestWithParam<Shape> {};

TEST_P(SnapshotOf, LiesOnDiskBesideTheInstallationAndHoldsWhatTheFileHolds)
{
    beacon::testing::TempDir dir;
    const std::string installation = dir.File("installation");
    ASSERT_EQ(::mkdir(installation.c_str(), 0700), 0);
    if (const int probe = ::open(installation.c_str(), O_TMPFILE | O_RDWR, 0600); probe >= 0)
        ::close(probe);
    else
        GTEST_SKIP() << "the folder's file system takes no unlinked temporaries";
    beacon::testing::ScopedEnv root("BEACON_ROOT", installation.c_str());
    const std::string path = dir.File("file.kjf");
    const int fd = MakeAndOpen(path, GetParam().make);
    ASSERT_GE(fd, 0);

    platform::sys::FileSnapshot snapshot;
    ASSERT_EQ(snapshot.TakeFrom(fd), 0);
    struct stat file {}, copy {}, folder {};
    ASSERT_EQ(::fstat(fd, &file), 0);
    ASSERT_EQ(::fstat(snapshot.Descriptor(), &copy), 0);
    ASSERT_EQ(::stat(installation.c_str(), &folder), 0);
    EXPECT_EQ(copy.st_dev, folder.st_dev) << "the copy lies in the installation's folder";
    EXPECT_EQ(copy.st_size, file.st_size);
    EXPECT_LE(copy.st_blocks * 512, GetParam().mostCopiedBytes);
    // Unchanging, read-only, and its bytes are the file's.
    EXPECT_TRUE(platform::sys::FileSnapshot::IsSealed(snapshot.Descriptor()));
    EXPECT_EQ(::fcntl(snapshot.Descriptor(), F_GETFL) & O_ACCMODE, O_RDONLY);
    EXPECT_NE(::fcntl(snapshot.Descriptor(), F_GETFD) & FD_CLOEXEC, 0);
    const int again = ::open(snapshot.Path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(again, 0);
    EXPECT_TRUE(platform::sys::FileSnapshot::IsSealed(again));
    ::close(again);
    std::vector<char> theirs(static_cast<std::size_t>(kMiB)), ours(theirs.size());
    for (const off_t at : {off_t{0}, file.st_size / 2, file.st_size - kMiB}) {
        ASSERT_EQ(::pread(fd, theirs.data(), theirs.size(), at), static_cast<ssize_t>(theirs.size()));
        ASSERT_EQ(::pread(snapshot.Descriptor(), ours.data(), ours.size(), at), static_cast<ssize_t>(ours.size()));
        EXPECT_EQ(theirs, ours) << "at " << at;
    }
    ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(Files, SnapshotOf, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// A copy reads the file's data twice (to copy them, then to compare the
// copy with them) and the copy once, whatever holes and runs of zeros the
// file has: where the file has a hole, the copy is told to hold none by where
// it holds data, not by reading it again.
struct Reads {
    const char* name;
    std::function<void(int fd)> make;
    off_t dataBytes; // what the file's map gives as data
};

void PrintTo(const Reads& r, std::ostream* os) { *os << r.name; }

constexpr off_t kPiece = static_cast<off_t>(platform::sys::FileSnapshot::kPieceBytes);

const Reads kReads[] = {
    {"Data", [](int fd) { Write(fd, RandomBytes(static_cast<std::size_t>(4 * kMiB)), 0); }, 4 * kMiB},
    {"DataAndHoles",
     [](int fd) {
         ASSERT_EQ(::ftruncate(fd, 8 * kMiB), 0);
         Write(fd, RandomBytes(static_cast<std::size_t>(kMiB)), 0);
         Write(fd, RandomBytes(static_cast<std::size_t>(kMiB)), 4 * kMiB);
         Write(fd, "the end", 8 * kMiB - 7);
     },
     2 * kMiB + 4096},
    {"DataAndWrittenZeros",
     [](int fd) {
         Write(fd, RandomBytes(static_cast<std::size_t>(3 * kMiB)), 0);
         Write(fd, std::string(static_cast<std::size_t>(kMiB), '\0'), kMiB);
     },
     3 * kMiB},
};

class SnapshotReads : public ::testing::TestWithParam<Reads> {};

TEST_P(SnapshotReads, TheFileTwiceAndTheCopyOnce)
{
    beacon::testing::TempDir dir;
    const std::string path = dir.File("file.kjf");
    const int fd = MakeAndOpen(path, GetParam().make);
    ASSERT_GE(fd, 0);
    const std::string name = std::filesystem::canonical(path).string();
    int fileReads = 0, copyReads = 0;
    platform::sys::FileSnapshot snapshot;
    {
        platform::sys::ScopedFileFault count([&](platform::sys::FileOperation operation, const std::string& from,
                                                 const std::string&) -> DWORD {
            if (operation == platform::sys::FileOperation::Read) ++(from == name ? fileReads : copyReads);
            return ERROR_SUCCESS;
        });
        ASSERT_EQ(snapshot.TakeFrom(fd), 0);
    }
    const int onePass = static_cast<int>((GetParam().dataBytes + kPiece - 1) / kPiece);
    EXPECT_LE(fileReads, 2 * onePass);
    EXPECT_LE(copyReads, onePass);
    struct stat file {};
    ASSERT_EQ(::fstat(fd, &file), 0);
    std::vector<char> theirs(static_cast<std::size_t>(file.st_size)), ours(theirs.size());
    ASSERT_EQ(::pread(fd, theirs.data(), theirs.size(), 0), file.st_size);
    ASSERT_EQ(::pread(snapshot.Descriptor(), ours.data(), ours.size(), 0), file.st_size);
    EXPECT_EQ(theirs, ours);
    ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(Files, SnapshotReads, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

// A writer that opens the file while it is copied gets in at once, not when
// the copy ends: the copy gives its lease up and is refused as in use, as a
// file held open for writing before the copy is; one whose writer closed it
// again unwritten may be copied whole at the next attempt. Each copying
// thread is held at its second read of the file, the writer then opens it,
// and the threads go on once the writer is in or the kernel shows it waiting
// for the leases to be given up.
struct OpenedForWriting;

// A program that handles SIGURG itself (in a process of its own), from
// before its first copy or from after it: its handler stays its own and
// hears no lease's break.
enum class ProgramHandles { Nothing, UrgentDataBeforeItsFirstCopy, UrgentDataAfterItsFirstCopy };

struct OpenedForWriting {
    const char* name;
    int copies;           // threads copying the file at once
    bool keepsOpen;       // the writer holds the file open until the copies end
    bool blocksSignals;   // the copying threads block every signal
    ProgramHandles programHandles = ProgramHandles::Nothing;
    // A child process forked (and not yet running a program of its own)
    // while the leases are held shares their descriptors until the copies end.
    bool childShares = false;
};

void PrintTo(const OpenedForWriting& o, std::ostream* os) { *os << o.name; }

const OpenedForWriting kOpenedForWriting[] = {
    {"ByAWriterThatStays", 1, true, false},
    {"TwiceAtOnceByAWriterThatStays", 2, true, false},
    {"ByAWriterThatClosesItUnwritten", 1, false, false},
    // No break is told to a thread that blocks it: the copy finds it before
    // its next piece.
    {"ByAWriterThatStaysWhileTheCopyBlocksSignals", 1, true, true},
    {"ByAWriterThatStaysInAProgramHandlingUrgentData", 1, true, false, ProgramHandles::UrgentDataBeforeItsFirstCopy},
    {"ByAWriterThatStaysInAProgramHandlingUrgentDataSinceItsFirstCopy", 1, true, false,
     ProgramHandles::UrgentDataAfterItsFirstCopy},
    // A lease lasts while any descriptor of it is open: it is given up, not
    // only closed.
    {"ByAWriterThatStaysWhileAChildProcessSharesTheLease", 1, true, true, ProgramHandles::Nothing, true},
};

std::atomic<int> programHandlerCalls{0};
extern "C" void ProgramHandler(int, siginfo_t*, void*) { ++programHandlerCalls; }

// Whether `signal` is handled by ProgramHandler.
bool HandledByTheProgram(int signal)
{
    struct sigaction now {};
    return ::sigaction(signal, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) != 0 &&
           now.sa_sigaction == ProgramHandler;
}

// Whether /proc/locks lists a lease on the file `ino` whose line holds
// `word` ("LEASE" for any, "BREAKING" for one being broken).
bool LeaseListed(ino_t ino, const char* word)
{
    std::ifstream locks("/proc/locks");
    const std::string file = ":" + std::to_string(ino) + " ";
    for (std::string line; std::getline(locks, line);)
        if (line.find(word) != std::string::npos && line.find(file) != std::string::npos) return true;
    return false;
}

class SnapshotOpenedForWriting : public ::testing::TestWithParam<OpenedForWriting> {};

void LetsTheWriterInAtOnce(const OpenedForWriting& c)
{
    constexpr off_t kBytes = 8 * kMiB;
    beacon::testing::TempDir dir;
    const std::string path = dir.File("file.kjf");
    const int fd = MakeAndOpen(path, [](int w) { Write(w, RandomBytes(static_cast<std::size_t>(kBytes)), 0); });
    ASSERT_GE(fd, 0);
    struct stat file {};
    ASSERT_EQ(::fstat(fd, &file), 0);
    if (const int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); ::fcntl(probe, F_SETLEASE, F_RDLCK) == 0) {
        ::close(probe);
    } else {
        ::close(probe);
        ::close(fd);
        GTEST_SKIP() << "the folder's file system grants no leases";
    }
    const std::string name = std::filesystem::canonical(path).string();

    std::mutex lock;
    std::condition_variable changed;
    std::map<std::thread::id, int> reads; // of the file, by copying thread
    int readsInAll = 0, held = 0, readsWhenIn = -1;
    bool writerDone = false;
    int writerFd = -1;
    std::array<int, 2> child{-1, -1};
    pid_t childPid = -1;
    std::thread writer;
    const auto opens = [&] {
        const int w = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (!c.keepsOpen && w >= 0) ::close(w);
        const std::lock_guard<std::mutex> hold(lock);
        writerFd = c.keepsOpen ? w : -1;
        readsWhenIn = readsInAll;
        writerDone = true;
        changed.notify_all();
    };
    platform::sys::ScopedFileFault hold([&](platform::sys::FileOperation operation, const std::string& from,
                                            const std::string&) -> DWORD {
        if (operation != platform::sys::FileOperation::Read || from != name) return ERROR_SUCCESS;
        std::unique_lock<std::mutex> guard(lock);
        ++readsInAll;
        if (++reads[std::this_thread::get_id()] != 2) return ERROR_SUCCESS;
        if (++held == c.copies) {
            if (c.childShares && ::pipe2(child.data(), O_CLOEXEC) == 0) {
                childPid = ::fork();
                if (childPid == 0) {
                    char go;
                    ::close(child[1]);
                    [[maybe_unused]] const ssize_t got = ::read(child[0], &go, 1);
                    ::_exit(0);
                }
            }
            writer = std::thread(opens);
            changed.notify_all();
        }
        changed.wait(guard, [&] { return held == c.copies; });
        while (!writerDone && !LeaseListed(file.st_ino, "BREAKING")) changed.wait_for(guard, std::chrono::milliseconds(1));
        return ERROR_SUCCESS;
    });
    std::vector<int> results(static_cast<std::size_t>(c.copies), -1);
    std::vector<platform::sys::FileSnapshot> snapshots(static_cast<std::size_t>(c.copies));
    {
        std::vector<std::thread> copying;
        for (int i = 0; i < c.copies; ++i)
            copying.emplace_back([&, i] {
                if (c.blocksSignals) {
                    sigset_t all;
                    sigfillset(&all);
                    pthread_sigmask(SIG_BLOCK, &all, nullptr);
                }
                results[static_cast<std::size_t>(i)] = snapshots[static_cast<std::size_t>(i)].TakeFrom(fd);
            });
        for (std::thread& t : copying) t.join();
    }
    // The copies leave no lease behind, whoever shares its descriptor.
    EXPECT_FALSE(LeaseListed(file.st_ino, "LEASE"));
    if (c.childShares) {
        EXPECT_GT(childPid, 0) << "no child process";
        ::close(child[1]);
        ::close(child[0]);
        if (childPid > 0) ::waitpid(childPid, nullptr, 0);
    }
    writer.join();
    if (writerFd >= 0) ::close(writerFd);

    const int pieces = static_cast<int>(kBytes / kPiece);
    EXPECT_GE(readsWhenIn, 0);
    EXPECT_LT(readsWhenIn, c.copies * pieces) << "the writer got in only once the copies had ended";
    std::vector<char> theirs(static_cast<std::size_t>(kBytes)), ours(theirs.size());
    ASSERT_EQ(::pread(fd, theirs.data(), theirs.size(), 0), kBytes);
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (c.keepsOpen || results[i] != 0) {
            EXPECT_EQ(results[i], EAGAIN) << "copy " << i;
            continue;
        }
        ASSERT_EQ(::pread(snapshots[i].Descriptor(), ours.data(), ours.size(), 0), kBytes);
        EXPECT_EQ(theirs, ours);
    }
    ::close(fd);
}

TEST_P(SnapshotOpenedForWriting, LetsTheWriterInAtOnce)
{
    const OpenedForWriting& c = GetParam();
    if (c.programHandles == ProgramHandles::Nothing) return LetsTheWriterInAtOnce(c);
    beacon::testing::InFreshProcess([&] {
        if (c.programHandles == ProgramHandles::UrgentDataAfterItsFirstCopy) {
            beacon::testing::TempDir dir;
            platform::sys::FileSnapshot first;
            ASSERT_EQ(first.Take(dir.WriteFile("first.kjf", "first")), 0);
        }
        struct sigaction program {};
        program.sa_sigaction = ProgramHandler;
        program.sa_flags = SA_SIGINFO;
        sigemptyset(&program.sa_mask);
        ASSERT_EQ(::sigaction(SIGURG, &program, nullptr), 0);
        LetsTheWriterInAtOnce(c);
        EXPECT_TRUE(HandledByTheProgram(SIGURG));
        EXPECT_EQ(programHandlerCalls.load(), 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Files, SnapshotOpenedForWriting, ::testing::ValuesIn(kOpenedForWriting),
                         [](const auto& info) { return std::string(info.param.name); });

// The comparison covers the whole file both ways, whatever changes the
// file's status does not show: a copy that came to hold bytes the file
// does not (as a stretch of the file that became a hole, or was written,
// since it was copied would leave it) is refused. The file holds data,
// a hole, data and a hole at its end; each copy is spoiled, within one of
// them, as the comparison reads it.
struct Spoiled {
    const char* name;
    off_t at;
};

void PrintTo(const Spoiled& s, std::ostream* os) { *os << s.name; }

const Spoiled kSpoiled[] = {
    {"InAHoleOfTheFile", 2 * kMiB},
    {"InTheFilesData", 3 * kMiB + 5},
    {"InTheHoleAtItsEnd", 5 * kMiB},
};

// The descriptor of this process open on what `name` (a /proc/self/fd link's
// target) names, opened again for writing.
int OpenAgainForWriting(const std::string& name)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string() == name)
            return ::open(entry.path().c_str(), O_WRONLY | O_CLOEXEC);
    }
    return -1;
}

class SnapshotOfACopySpoiled : public ::testing::TestWithParam<Spoiled> {};

TEST_P(SnapshotOfACopySpoiled, IsRefused)
{
    beacon::testing::TempDir dir;
    const std::string path = dir.File("file.kjf");
    const int fd = MakeAndOpen(path, [](int w) {
        ASSERT_EQ(::ftruncate(w, 6 * kMiB), 0);
        Write(w, RandomBytes(static_cast<std::size_t>(kMiB)), 0);
        Write(w, RandomBytes(static_cast<std::size_t>(kMiB)), 3 * kMiB);
    });
    ASSERT_GE(fd, 0);
    const std::string name = std::filesystem::canonical(path).string();
    int spoiled = 0;
    platform::sys::FileSnapshot snapshot;
    {
        platform::sys::ScopedFileFault spoil([&](platform::sys::FileOperation operation, const std::string& from,
                                                 const std::string&) -> DWORD {
            if (operation != platform::sys::FileOperation::Read || from == name) return ERROR_SUCCESS;
            const int copy = OpenAgainForWriting(from);
            if (copy >= 0 && ::pwrite(copy, "spoilt", 6, GetParam().at) == 6) ++spoiled;
            if (copy >= 0) ::close(copy);
            return ERROR_SUCCESS;
        });
        EXPECT_EQ(snapshot.TakeFrom(fd), EAGAIN);
    }
    EXPECT_GT(spoiled, 0);
    ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(Copies, SnapshotOfACopySpoiled, ::testing::ValuesIn(kSpoiled),
                         [](const auto& info) { return std::string(info.param.name); });

// A file written while it is copied is in use (EAGAIN) or copied whole as it
// was: never a copy of a mix. Here it is written before the copy within the
// file system's clock tick, so only a comparison of the bytes tells.
TEST(SnapshotOfAFileChangedWithinATick, HoldsItsLastBytes)
{
    beacon::testing::TempDir dir;
    const std::string path = dir.File("file.kjf");
    const int writer = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(writer, 0);
    Write(writer, RandomBytes(static_cast<std::size_t>(3 * kMiB)), 0);
    Write(writer, std::string(static_cast<std::size_t>(kMiB), '\0'), kMiB); // a run of zeros in the middle
    ::close(writer);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    platform::sys::FileSnapshot snapshot;
    ASSERT_EQ(snapshot.TakeFrom(fd), 0);
    std::vector<char> theirs(static_cast<std::size_t>(3 * kMiB)), ours(theirs.size());
    ASSERT_EQ(::pread(fd, theirs.data(), theirs.size(), 0), static_cast<ssize_t>(theirs.size()));
    ASSERT_EQ(::pread(snapshot.Descriptor(), ours.data(), ours.size(), 0), static_cast<ssize_t>(ours.size()));
    EXPECT_EQ(theirs, ours);
    ::close(fd);
}

// Another writer switches the file between two states of the same size,
// every page of a state holding its letter, while copies are taken: each
// copy is refused as in use or changing (EAGAIN), or holds one state whole.
// Never a mix, whatever the writer's means, and the file's status however
// long settled.
constexpr std::size_t kPage = 4096, kPages = 1024;

std::string State(char letter) { return std::string(kPage * kPages, letter); }

struct Writer {
    const char* name;
    // Made ready before the copies (the file holds state A); answers the
    // step that switches the file once more, to `letter`.
    std::function<std::function<void(char letter)>(const std::string& path)> start;
};

void PrintTo(const Writer& w, std::ostream* os) { *os << w.name; }

void WriteState(const std::string& path, int flags, char letter)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, 0600);
    ASSERT_GE(fd, 0);
    const std::string bytes = State(letter);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

const Writer kWriters[] = {
    {"WritesInPlace",
     [](const std::string& path) -> std::function<void(char)> {
         std::shared_ptr<int> fd(new int(::open(path.c_str(), O_WRONLY | O_CLOEXEC)), [](int* f) {
             ::close(*f);
             delete f;
         });
         return [fd](char letter) {
             const std::string page(kPage, letter);
             for (std::size_t p = 0; p < kPages; ++p) ::pwrite(*fd, page.data(), kPage, static_cast<off_t>(p * kPage));
         };
     }},
    // Through a shared mapping whose descriptor is closed and whose pages
    // are dirty already: its writes change no time. The file's status is
    // then left to settle past the file system's clock, as the import
    // copies only files settled longer.
    {"WritesThroughASharedMapping",
     [](const std::string& path) -> std::function<void(char)> {
         const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
         void* at = ::mmap(nullptr, kPage * kPages, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
         ::close(fd);
         if (at == MAP_FAILED) return [](char) { ADD_FAILURE() << "no mapping"; };
         std::shared_ptr<char> bytes(static_cast<char*>(at), [](char* m) { ::munmap(m, kPage * kPages); });
         std::memset(bytes.get(), 'A', kPage * kPages);
         std::this_thread::sleep_for(std::chrono::milliseconds(1200));
         return [bytes](char letter) {
             for (std::size_t p = 0; p < kPages; ++p) std::memset(bytes.get() + p * kPage, letter, kPage);
         };
     }},
    {"CutsAndRewrites", [](const std::string& path) -> std::function<void(char)> {
         return [path](char letter) { WriteState(path, O_TRUNC, letter); };
     }},
    {"PutsAnotherFileInItsPlace", [](const std::string& path) -> std::function<void(char)> {
         return [path](char letter) {
             WriteState(path + ".new", O_CREAT | O_TRUNC, letter);
             ::rename((path + ".new").c_str(), path.c_str());
         };
     }},
};

class SnapshotWhileWritten : public ::testing::TestWithParam<Writer> {};

TEST_P(SnapshotWhileWritten, IsRefusedOrHoldsOneStateWhole)
{
    beacon::testing::TempDir dir;
    const std::string path = dir.File("file.kjf");
    WriteState(path, O_CREAT | O_TRUNC, 'A');
    const std::function<void(char)> step = GetParam().start(path);
    std::atomic<bool> stop{false};
    std::atomic<int> steps{0};
    std::thread writer([&] {
        for (char letter = 'B'; !stop; letter = letter == 'A' ? 'B' : 'A') {
            step(letter);
            ++steps;
        }
    });
    while (steps < 2) std::this_thread::yield();
    int mixed = 0, refused = 0;
    for (int copy = 0; copy < 20; ++copy) {
        platform::sys::FileSnapshot snapshot;
        const int error = snapshot.Take(path);
        if (error == EAGAIN) {
            ++refused;
            continue;
        }
        ASSERT_EQ(error, 0);
        std::string bytes(kPage * kPages, '\0');
        ASSERT_EQ(::pread(snapshot.Descriptor(), bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        if (bytes != State('A') && bytes != State('B')) ++mixed;
    }
    stop = true;
    writer.join();
    EXPECT_EQ(mixed, 0) << refused << " of 20 refused";
}

INSTANTIATE_TEST_SUITE_P(Writers, SnapshotWhileWritten, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
