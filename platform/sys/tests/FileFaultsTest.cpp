// The fault seam: a matched operation fails with the fault's error and
// leaves every file as it was; unmatched operations and the scope's end
// bring normal work back.
#include "platform/sys/FileFaults.h"

#include "platform/sys/Files.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

using namespace platform::sys;
using beacon::testing::ReadFile;
using beacon::testing::TempDir;

namespace {

// One operation and the error injected for it; the name becomes the test's suffix, so it must be
// unique and alphanumeric.
struct FaultCase {
    const char* name;
    FileOperation operation;
    DWORD error;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FileFaults : public ::testing::TestWithParam<FaultCase> {
protected:
    // Runs the case's operation on "from" (and "to").
    DWORD Run(FileOperation operation)
    {
        switch (operation) {
        // The target exists already, so the flags here and for the move must allow replacing it,
        // or the run after the fault's scope would fail.
        case FileOperation::Copy: return CopyFile(from, to, false);
        case FileOperation::Move: return MoveFile(from, to, true);
        case FileOperation::Delete: return DeleteFile(from);
        case FileOperation::Write:
        case FileOperation::Read:
        case FileOperation::SyncFolder:
        case FileOperation::SetMode: break;
        }
        // Reached by operations without a call above: a case added for one fails its test instead
        // of passing unnoticed.
        return ERROR_INVALID_FUNCTION;
    }

    // Must stay declared before the two paths, whose initialisers write their files into it.
    TempDir dir;
    std::string from = dir.WriteFile("from", "new");
    std::string to = dir.WriteFile("to", "old");
};

TEST_P(FileFaults, AMatchedOperationFailsAndChangesNothing)
{
    const FaultCase& c = GetParam();
    std::string seenFrom, seenTo;
    {
        ScopedFileFault fault([&](FileOperation operation, const std::string& f, const std::string& t) {
            // ERROR_SUCCESS means no fault, so the real operation goes on. The paths are recorded
            // only on a match and stay empty if the fault is never asked.
            if (operation != c.operation) return ERROR_SUCCESS;
            seenFrom = f;
            seenTo = t;
            return c.error;
        });
        EXPECT_EQ(Run(c.operation), c.error);
        EXPECT_EQ(ReadFile(from), "new");
        EXPECT_EQ(ReadFile(to), "old");
        EXPECT_EQ(seenFrom, from);
        // A delete has one path, so the fault gets an empty second one.
        EXPECT_EQ(seenTo, c.operation == FileOperation::Delete ? "" : to);
    }
    // Out of the scope the same operation works again.
    EXPECT_EQ(Run(c.operation), ERROR_SUCCESS);
}

const FaultCase cases[] = {
    {"CopyDiskFull", FileOperation::Copy, ERROR_DISK_FULL},
    {"CopyAccessDenied", FileOperation::Copy, ERROR_ACCESS_DENIED},
    {"MoveAccessDenied", FileOperation::Move, ERROR_ACCESS_DENIED},
    {"MoveSharing", FileOperation::Move, ERROR_SHARING_VIOLATION},
    {"DeleteAccessDenied", FileOperation::Delete, ERROR_ACCESS_DENIED},
};

INSTANTIATE_TEST_SUITE_P(Operations, FileFaults, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileFaultScopes, NestedScopesRestoreTheOuterFault)
{
    TempDir dir;
    const std::string file = dir.WriteFile("a", "x");
    // The error is captured by value because the inner lambda outlives this call.
    auto failing = [](DWORD error) {
        return [error](FileOperation, const std::string&, const std::string&) { return error; };
    };
    {
        ScopedFileFault outer(failing(ERROR_DISK_FULL));
        {
            // The innermost scope answers alone while it lives; its end brings back the outer
            // fault, not normal work.
            ScopedFileFault inner(failing(ERROR_ACCESS_DENIED));
            EXPECT_EQ(CopyFile(file, dir.File("b"), false), ERROR_ACCESS_DENIED);
        }
        EXPECT_EQ(CopyFile(file, dir.File("b"), false), ERROR_DISK_FULL);
    }
    // Asks the seam directly, so a fault left behind shows up here apart from any error of the
    // real copy.
    EXPECT_EQ(InjectedFileFault(FileOperation::Copy, file, dir.File("b")), ERROR_SUCCESS);
    EXPECT_EQ(CopyFile(file, dir.File("b"), false), ERROR_SUCCESS);
}

} // namespace

TEST(FreeDiskSpaceAnswer, StandsInForTheFileSystemWhileSet)
{
    beacon::testing::TempDir dir;
    std::uint64_t real = 0;
    // Shows that the real query works on this folder, so the answers below come from the scopes
    // and not from a failing file system.
    ASSERT_EQ(GetFreeDiskSpace(dir.Path(), real), ERROR_SUCCESS);
    {
        ScopedFreeDiskSpace full({ERROR_SUCCESS, 5242879});
        std::uint64_t bytes = 0;
        EXPECT_EQ(GetFreeDiskSpace(dir.Path(), bytes), ERROR_SUCCESS);
        EXPECT_EQ(bytes, 5242879u);
        {
            ScopedFreeDiskSpace unreadable({ERROR_ACCESS_DENIED, 0});
            // A marker unlike both injected byte counts: it must survive, since a failed query
            // leaves the caller's value alone and does not store the injected 0.
            bytes = 7;
            EXPECT_EQ(GetFreeDiskSpace(dir.Path(), bytes), ERROR_ACCESS_DENIED);
            EXPECT_EQ(bytes, 7u);
        }
        EXPECT_EQ(GetFreeDiskSpace(dir.Path(), bytes), ERROR_SUCCESS);
        EXPECT_EQ(bytes, 5242879u);
    }
    // With both scopes ended no answer is set, which is distinct from an answer of zero bytes.
    EXPECT_FALSE(InjectedFreeDiskSpace().has_value());
}
