#include "platform/sys/Files.h"

#include "platform/sys/FileFaults.h"
#include "platform/sys/FileModes.h"

#include "testing/FreshProcess.h"
#include "testing/PermissionsBind.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

using namespace platform::sys;
using beacon::testing::TempDir;

TEST(Files, CheckTellsMissingFromPresent)
{
    TempDir dir;
    std::string file = dir.WriteFile("a.txt", "x");
    EXPECT_EQ(CheckFile(file), ERROR_SUCCESS);
    EXPECT_EQ(CheckFile(dir.File("missing.txt")), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(CheckFile(dir.File("no/such/folder/x.db")), ERROR_FILE_NOT_FOUND);
    // A file used as a folder on the way is "not found" too, not "other".
    EXPECT_EQ(CheckFile(file + "/x"), ERROR_FILE_NOT_FOUND);
}

TEST(Files, ErrnoMapsToWindowsNumbers)
{
    struct Case {
        int err;
        DWORD win;
    };
    const Case cases[] = {{0, 0},     {ENOENT, 2},   {ENOTDIR, 3}, {EACCES, 5}, {EPERM, 5},
                          {EROFS, 5}, {ENOSPC, 112}, {EEXIST, 80}, {EIO, 31},   {ELOOP, 31}};
    for (const Case& c : cases) EXPECT_EQ(Win32ErrorFromErrno(c.err), c.win) << "errno " << c.err;
}

TEST(Files, CopyRespectsFailIfExists)
{
    TempDir dir;
    std::string from = dir.WriteFile("from", "new");
    std::string to = dir.WriteFile("to", "old");
    EXPECT_EQ(CopyFile(from, to, true), ERROR_FILE_EXISTS);
    EXPECT_EQ(beacon::testing::ReadFile(to), "old");
    EXPECT_EQ(CopyFile(from, to, false), ERROR_SUCCESS);
    EXPECT_EQ(beacon::testing::ReadFile(to), "new");
    EXPECT_EQ(CopyFile(dir.File("nothing"), to, false), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(beacon::testing::ReadFile(to), "new");
}

TEST(Files, UniqueFilesNeverReplaceAnExistingOne)
{
    TempDir dir;
    const std::string base = dir.WriteFile("work", "the user's");
    dir.WriteFile("work-1", "also the user's");
    std::string made, second;
    EXPECT_EQ(CreateUniqueFile(base, made), ERROR_SUCCESS);
    EXPECT_EQ(made, dir.File("work-2"));
    EXPECT_EQ(beacon::testing::ReadFile(made), "");
    EXPECT_EQ(CreateUniqueFile(base, second), ERROR_SUCCESS);
    EXPECT_EQ(second, dir.File("work-3"));
    EXPECT_EQ(beacon::testing::ReadFile(base), "the user's");
    EXPECT_EQ(beacon::testing::ReadFile(dir.File("work-1")), "also the user's");
    EXPECT_EQ(CreateUniqueFile(dir.File("fresh"), made), ERROR_SUCCESS);
    EXPECT_EQ(made, dir.File("fresh"));
    EXPECT_EQ(CreateUniqueFile(dir.File("no-folder/work"), made), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(made, "");
}

// A file system that keeps no modes (FAT) refuses a change of mode: a file
// that can be written needs none, one that is not there is told.
TEST(Files, AModeRefusedIsNoFailureForAFileThatCanBeWritten)
{
    TempDir dir;
    const std::string file = dir.WriteFile("copy", "x");
    for (int refusal : {ENOSYS, EPERM}) {
        ScopedFileFault noModes([&](FileOperation operation, const std::string&, const std::string&) {
            return operation == FileOperation::SetMode ? Win32ErrorFromErrno(refusal) : ERROR_SUCCESS;
        });
        EXPECT_EQ(SetNewFileMode(file), ERROR_SUCCESS) << refusal;
        EXPECT_EQ(SetNewFileMode(dir.File("missing")), ERROR_FILE_NOT_FOUND) << refusal;
        // Marked read-only, it stays so: refused.
        const std::string marked = dir.WriteFile("marked", "x");
        ASSERT_EQ(::chmod(marked.c_str(), 0444), 0);
        EXPECT_EQ(SetNewFileMode(marked), ERROR_ACCESS_DENIED) << refusal;
    }
}

// A file made to replace another takes its mode and its group whatever the
// umask; where this user may not give that group (not a member of it), this
// user's own group gets only what both the group and the others had, as its
// members were one or the other.
TEST(Files, AReplacingFileTakesTheModeAndTheGroupOfTheOneItReplaces)
{
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    // The other user's own group is 65534; it is a member of 100 too, not of 0.
    const struct {
        gid_t replacedGroup;
        mode_t replacedMode, expected;
        gid_t expectedGroup;
    } cases[] = {{100, 0660, 0660, 100},     {100, 0444, 0644, 100}, {65534, 0604, 0604, 65534},
                 {65534, 0640, 0640, 65534}, {0, 0660, 0600, 65534}, {0, 0664, 0644, 65534}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.replacedGroup) + " " + std::to_string(c.replacedMode));
        const std::string replaced = dir.WriteFile("replaced", "old"), copy = dir.File("copy");
        ::unlink(copy.c_str());
        ASSERT_EQ(::chown(replaced.c_str(), 0, c.replacedGroup), 0);
        ASSERT_EQ(::chmod(replaced.c_str(), c.replacedMode), 0);
        // Made and given its mode by another user under umask 077.
        const pid_t child = ::fork();
        if (child == 0) {
            const gid_t member[] = {100};
            if (::setgroups(1, member) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            ::umask(077);
            const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            if (fd < 0) ::_exit(3);
            ::close(fd);
            ::_exit(SetReplacingFileMode(copy, replaced) == ERROR_SUCCESS ? 0 : 4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        struct stat st {};
        ASSERT_EQ(::stat(copy.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected);
        EXPECT_EQ(st.st_gid, c.expectedGroup);
    }
    // With nothing to replace, the mode of a new file.
    const std::string alone = dir.WriteFile("alone", "x");
    ASSERT_EQ(::chmod(alone.c_str(), 0600), 0);
    EXPECT_EQ(SetReplacingFileMode(alone, dir.File("missing")), ERROR_SUCCESS);
    const mode_t umask = ::umask(022);
    ::umask(umask);
    struct stat st {};
    ASSERT_EQ(::stat(alone.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644 & ~umask);
}

// A new file never replaces one; a medium that refuses it (write-protected)
// is told so and keeps nothing of it.
TEST(Files, ANewFileIsMadeOnlyWhereNoneIs)
{
    TempDir dir;
    const std::string taken = dir.WriteFile("taken", "the user's");
    EXPECT_EQ(CreateNewFile(taken), ERROR_FILE_EXISTS);
    EXPECT_EQ(beacon::testing::ReadFile(taken), "the user's");
    EXPECT_EQ(CreateNewFile(dir.File("new")), ERROR_SUCCESS);
    EXPECT_EQ(beacon::testing::ReadFile(dir.File("new")), "");
    EXPECT_EQ(CheckFolderWritable(dir.Path()), ERROR_SUCCESS);
    ScopedFileFault locked([](FileOperation operation, const std::string&, const std::string&) {
        return operation == FileOperation::Write ? ERROR_WRITE_PROTECT : ERROR_SUCCESS;
    });
    EXPECT_EQ(CreateNewFile(dir.File("refused")), ERROR_WRITE_PROTECT);
    EXPECT_FALSE(FileExists(dir.File("refused")));
    EXPECT_EQ(CheckFolderWritable(dir.Path()), ERROR_WRITE_PROTECT);
}

TEST(Files, MoveAndDelete)
{
    TempDir dir;
    std::string from = dir.WriteFile("from", "data");
    std::string other = dir.WriteFile("other", "keep");
    EXPECT_EQ(MoveFile(from, other), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(MoveFile(from, dir.File("to")), ERROR_SUCCESS);
    EXPECT_FALSE(FileExists(from));
    EXPECT_EQ(beacon::testing::ReadFile(dir.File("to")), "data");
    EXPECT_EQ(DeleteFile(dir.File("to")), ERROR_SUCCESS);
    EXPECT_EQ(DeleteFile(dir.File("to")), ERROR_FILE_NOT_FOUND);
}

TEST(Files, AtomicWriteReplacesWholeContent)
{
    TempDir dir;
    std::string path = dir.WriteFile("f", "a much longer old content");
    EXPECT_EQ(WriteFileAtomically(path, "new"), ERROR_SUCCESS);
    std::string content;
    EXPECT_EQ(ReadWholeFile(path, content), ERROR_SUCCESS);
    EXPECT_EQ(content, "new");
    EXPECT_EQ(WriteFileAtomically(dir.File("missing/f"), "x"), ERROR_FILE_NOT_FOUND);
}

// A temporary file a crashed process left under the name this process would
// take next (process ids come round again) costs a name, not the write.
TEST(Files, AtomicWritePassesOverATemporaryFileLeftBehind)
{
    beacon::testing::InFreshProcess([] {
        TempDir dir;
        const std::string path = dir.WriteFile("hive", "old");
        const std::string left = "hive.tmp" + std::to_string(::getpid()) + "_";
        for (int n = 1; n <= 3; ++n) dir.WriteFile(left + std::to_string(n), "left");
        EXPECT_EQ(WriteFileAtomically(path, "new"), ERROR_SUCCESS);
        std::string content;
        EXPECT_EQ(ReadWholeFile(path, content), ERROR_SUCCESS);
        EXPECT_EQ(content, "new");
        EXPECT_EQ(beacon::testing::ReadFile(dir.File(left + "1")), "left");
    });
}

TEST(Files, FoldersAndFreeSpace)
{
    TempDir dir;
    EXPECT_EQ(CreateDirectories(dir.File("a/b/c")), ERROR_SUCCESS);
    EXPECT_TRUE(DirectoryExists(dir.File("a/b/c")));
    EXPECT_EQ(CreateDirectories(dir.File("a/b/c")), ERROR_SUCCESS);
    std::uint64_t freeBytes = 0;
    EXPECT_EQ(GetFreeDiskSpace(dir.Path(), freeBytes), ERROR_SUCCESS);
    EXPECT_GT(freeBytes, 0u);
    EXPECT_EQ(GetFreeDiskSpace(dir.File("none"), freeBytes), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DirectoryOf("/a/b/c.so"), "/a/b");
    EXPECT_EQ(DirectoryOf("c.so"), ".");
}

// A folder made on a file system mounted read-only (a home on a read-only
// medium) is refused as the medium's write protection, told apart from a
// folder this user may not write to, as a new file there already is. Needs
// the right to mount.
TEST(Files, AFolderRefusedByAReadOnlyFileSystemIsWriteProtected)
{
    TempDir dir;
    const std::string home = dir.File("home");
    ASSERT_EQ(CreateDirectories(home), ERROR_SUCCESS);
    if (::mount(home.c_str(), home.c_str(), nullptr, MS_BIND, nullptr) != 0) GTEST_SKIP() << "no right to mount here";
    const bool readOnly = ::mount(nullptr, home.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    const DWORD folder = CreateDirectories(home + "/.config/beacon");
    const DWORD file = CreateNewFile(home + "/file");
    ::umount(home.c_str());
    ASSERT_TRUE(readOnly);
    EXPECT_EQ(folder, ERROR_WRITE_PROTECT);
    EXPECT_EQ(file, ERROR_WRITE_PROTECT);
    EXPECT_FALSE(DirectoryExists(home + "/.config"));
    // Where only the permissions refuse it, the access is denied.
    ASSERT_EQ(::chmod(home.c_str(), 0555), 0);
    beacon::testing::PermissionsBindThisThread bound;
    EXPECT_EQ(CreateDirectories(home + "/.config/beacon"), bound.Ok() ? ERROR_ACCESS_DENIED : ERROR_SUCCESS);
}

TEST(Files, SameFileSeesThroughEverySpelling)
{
    TempDir dir;
    const std::string file = dir.WriteFile("Data/Beacon.lock", "lock");
    const std::string other = dir.WriteFile("Data/Other.lock", "lock");
    ASSERT_EQ(::symlink(file.c_str(), dir.File("link").c_str()), 0);
    ASSERT_EQ(::link(file.c_str(), dir.File("hard").c_str()), 0);
    ASSERT_EQ(::symlink(dir.File("Data").c_str(), dir.File("folder").c_str()), 0);
    struct Case {
        std::string path;
        bool same;
    };
    const Case cases[] = {
        {file, true},
        {dir.File("link"), true},
        {dir.File("hard"), true},
        {dir.File("Data/../Data/Beacon.lock"), true},
        {dir.File("folder/Beacon.lock"), true},
        {other, false},
        {dir.File("Data"), false},
        {dir.File("Data/Missing.lock"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(SameFile(file, c.path), c.same) << c.path;
    // Files not made yet: the same place under two spellings.
    EXPECT_TRUE(SameFile(dir.File("Data/New.db"), dir.File("folder/../Data/New.db")));
    EXPECT_TRUE(SameFile(dir.File("Data/New.db"), dir.File("folder/New.db")));
    EXPECT_FALSE(SameFile(dir.File("Data/New.db"), dir.File("Data/New.bak")));
}
