// The builder's failures: names it refuses, elements used after they were
// closed, a target in use, and a medium that fills up, which must leave an
// existing target exactly as it was and no temporary behind.
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "CompoundFileFixture.h"
#include "testing/TempDir.h"

namespace platform::storage::testing {
namespace {

using beacon::testing::ReadFile;
using beacon::testing::FolderNames;
using beacon::testing::TempDir;

// These tests drive a CompoundFileWriter into a failure or an early end, then judge it by the code
// it answers, by the names left in the folder and by what a reader finds in the target. Handles
// follow their parents: closing a storage, the root or the writer closes what was opened below it.
// Three groups run from tables: refused names, targets that cannot be created, and full media. The
// full-medium cases work in a forked child, since a file size limit holds for a whole process.
struct NameCase {
    const char* description;
    std::string name;
    HRESULT expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase. Failures then show the description, not a name with raw bytes or zeros.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.description; }

class WriterNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(WriterNameTest, NamesAreCheckedBeforeAnythingIsCreated)
{
    TempDir dir;
    CompoundFileWriter writer;
    ASSERT_EQ(writer.Create(dir.File("names.kjf")), S_OK);
    StorageWriter storage;
    StreamWriter stream;
    // Made first so that the "Patient" and "PATIENT" rows have something to collide with.
    ASSERT_EQ(writer.Root().CreateStream("Patient", stream), S_OK);
    EXPECT_EQ(writer.Root().CreateStorage(GetParam().name, storage), GetParam().expected);
    // A name taken by the storage just made is taken for a stream too.
    const HRESULT streamExpected = SUCCEEDED(GetParam().expected) ? STG_E_FILEALREADYEXISTS : GetParam().expected;
    EXPECT_EQ(writer.Root().CreateStream(GetParam().name, stream), streamExpected);
    ASSERT_EQ(writer.Close(), S_OK);

    CompoundFileReader reader;
    ASSERT_EQ(reader.Open(dir.File("names.kjf"), Sharing::Exclusive), S_OK);
    std::vector<ElementStat> children;
    ASSERT_EQ(reader.Root().Enumerate(children), S_OK);
    const std::size_t added = SUCCEEDED(GetParam().expected) ? 1 : 0;
    // The 1 is "Patient". A refused name must add nothing, so "a/b" leaves one child, while an
    // accepted name leaves two: the storage was made and the stream of the same name was not.
    EXPECT_EQ(children.size(), 1 + added);
}

// The limit of 31 counts UTF-16 units, not bytes or characters. "Ü" and 30 letters take 32 bytes
// in UTF-8 but 31 units and pass. The emoji takes two units, so 29 letters before it give 31 and
// pass, and 30 give 32 and fail. The names with a zero character pass their length of 3 to
// std::string, which would otherwise stop at the zero.
INSTANTIATE_TEST_SUITE_P(
    Names, WriterNameTest,
    ::testing::Values(NameCase{"empty", "", STG_E_INVALIDNAME}, NameCase{"slash", "a/b", STG_E_INVALIDNAME},
                      NameCase{"backslash", "a\\b", STG_E_INVALIDNAME}, NameCase{"colon", "a:b", STG_E_INVALIDNAME},
                      NameCase{"exclamation mark", "a!", STG_E_INVALIDNAME},
                      NameCase{"32 characters", std::string(32, 'n'), STG_E_INVALIDNAME},
                      NameCase{"not UTF-8", "\xFF\xFE", STG_E_INVALIDNAME},
                      NameCase{"zero character", std::string("a\0b", 3), STG_E_INVALIDNAME},
                      NameCase{"zero character last", std::string("ab\0", 3), STG_E_INVALIDNAME},
                      NameCase{"same name", "Patient", STG_E_FILEALREADYEXISTS},
                      NameCase{"same name in another case", "PATIENT", STG_E_FILEALREADYEXISTS},
                      NameCase{"31 characters", std::string(31, 'n'), S_OK},
                      NameCase{"31 characters beyond ASCII", "Ü" + std::string(30, 'n'), S_OK},
                      NameCase{"31 units ending in a surrogate pair", std::string(29, 'n') + "\U0001F600", S_OK},
                      NameCase{"32 units ending in a surrogate pair", std::string(30, 'n') + "\U0001F600", STG_E_INVALIDNAME}),
    [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

TEST(WriterFaultTest, AStreamClosedByCreatingTheNextElementRefusesWritesAndTheFileKeepsWhatWasWritten)
{
    TempDir dir;
    const std::string path = dir.File("sequential.kjf");
    CompoundFileWriter writer;
    ASSERT_EQ(writer.Create(path), S_OK);
    StreamWriter first, second;
    ASSERT_EQ(writer.Root().CreateStream("First", first), S_OK);
    ASSERT_EQ(first.Write("0123456789", 10), S_OK);
    // Only one element of a storage is open at a time: creating "Second" closes "First" without a
    // call to Close.
    ASSERT_EQ(writer.Root().CreateStream("Second", second), S_OK);
    EXPECT_FALSE(first.IsOpen());
    // STG_E_REVERTED is the answer of a handle that was open once; one that never was answers
    // E_HANDLE.
    EXPECT_EQ(first.Write("x", 1), STG_E_REVERTED);
    ASSERT_EQ(second.Write("abcde", 5), S_OK);
    // A failed call does not spoil the container: closing completes it.
    ASSERT_EQ(writer.Close(), S_OK);
    // Closing again after a success is harmless and answers S_OK, unlike closing a writer that
    // never created a file.
    EXPECT_EQ(writer.Close(), S_OK);
    EXPECT_EQ(second.Write("f", 1), STG_E_REVERTED);
    StorageWriter late;
    EXPECT_EQ(writer.Root().CreateStorage("Late", late), STG_E_REVERTED);

    CompoundFileReader reader;
    ASSERT_EQ(reader.Open(path, Sharing::Exclusive), S_OK);
    std::vector<ElementStat> children;
    ASSERT_EQ(reader.Root().Enumerate(children), S_OK);
    ASSERT_EQ(children.size(), 2u);
    // The sizes also show that the refused writes added nothing: "First" has 10 bytes without the
    // "x", "Second" 5 without the "f".
    for (const auto& c : children) EXPECT_EQ(c.sizeBytes, c.name == "First" ? 10u : 5u) << c.name;
}

TEST(WriterFaultTest, ElementsOfAClosedStorageAreClosedWithIt)
{
    TempDir dir;
    CompoundFileWriter writer;
    ASSERT_EQ(writer.Create(dir.File("closed.kjf")), S_OK);
    StorageWriter one, inner;
    StreamWriter note;
    ASSERT_EQ(writer.Root().CreateStorage("1", one), S_OK);
    ASSERT_EQ(one.CreateStorage("Inner", inner), S_OK);
    ASSERT_EQ(inner.CreateStream("Note", note), S_OK);
    // Closes two levels at once: "Inner", and through it the stream "Note".
    ASSERT_EQ(one.Close(), S_OK);
    EXPECT_FALSE(inner.IsOpen());
    EXPECT_EQ(note.Write("x", 1), STG_E_REVERTED);
    EXPECT_EQ(one.CreateStream("After", note), STG_E_REVERTED);
    // The root goes on taking elements after a child storage was closed.
    StreamWriter after;
    ASSERT_EQ(writer.Root().CreateStream("After", after), S_OK);
    ASSERT_EQ(after.Write("after", 5), S_OK);
    EXPECT_EQ(writer.Close(), S_OK);

    CompoundFileReader reader;
    ASSERT_EQ(reader.Open(dir.File("closed.kjf"), Sharing::Exclusive), S_OK);
    std::vector<Element> listed;
    ListElements(reader.Root(), "", listed);
    // Sorted by path so that the comparison does not depend on the order in which the reader lists
    // elements.
    std::sort(listed.begin(), listed.end(), [](auto& a, auto& b) { return a.path < b.path; });
    // "Note" exists with size 0 because it was created before the close but its write was refused.
    // There is no "1/After", only the one made in the root.
    const std::vector<Element> expected = {{"1", ElementKind::Storage},
                                           {"1/Inner", ElementKind::Storage},
                                           {"1/Inner/Note", ElementKind::Stream, 0},
                                           {"After", ElementKind::Stream, 5}};
    EXPECT_EQ(listed, expected);
}

// Default-constructed handles belong to no file, so each call must fail with a code of its own
// rather than reach for a container.
TEST(WriterFaultTest, AnEmptyHandleAnswersEHandle)
{
    StorageWriter storage;
    StreamWriter stream;
    EXPECT_EQ(storage.CreateStream("x", stream), E_HANDLE);
    EXPECT_EQ(stream.Write("x", 1), E_HANDLE);
    CompoundFileWriter writer;
    EXPECT_EQ(writer.Close(), E_HANDLE);
}

TEST(WriterFaultTest, ClosingTheRootStorageCompletesTheFile)
{
    TempDir dir;
    CompoundFileWriter writer;
    ASSERT_EQ(writer.Create(dir.File("root.kjf")), S_OK);
    StreamWriter stream;
    ASSERT_EQ(writer.Root().CreateStream("Units", stream), S_OK);
    // Closing the root does the work of writer.Close(): the writer is no longer open and the file
    // is in place under its own name.
    ASSERT_EQ(writer.Root().Close(), S_OK);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"root.kjf"});
    CompoundFileReader reader;
    EXPECT_EQ(reader.Open(dir.File("root.kjf"), Sharing::Exclusive), S_OK);
}

TEST(WriterFaultTest, TheFileIsCompletedWhenTheWriterGoesWithoutClose)
{
    TempDir dir;
    const std::string path = dir.File("released.kjf");
    {
        // Locals go in reverse order, so the stream handle is destroyed before the writer, whose
        // end completes the file. A caller that wants to drop the file must therefore call
        // Abandon.
        CompoundFileWriter writer;
        ASSERT_EQ(writer.Create(path), S_OK);
        StreamWriter stream;
        ASSERT_EQ(writer.Root().CreateStream("Units", stream), S_OK);
        ASSERT_EQ(stream.Write("abc", 3), S_OK);
    }
    CompoundFileReader reader;
    ASSERT_EQ(reader.Open(path, Sharing::Exclusive), S_OK);
    StreamReader units;
    ASSERT_EQ(reader.Root().OpenStream("Units", units), S_OK);
    EXPECT_EQ(units.SizeBytes(), 3u);
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"released.kjf"});
}

// The path is made by a function because the temporary folder exists only once the test runs, and
// because some rows must first put something into it.
struct CreateFault {
    const char* description;
    std::function<std::string(const TempDir&)> makePath;
    HRESULT expected;
};

class WriterCreateFaultTest : public ::testing::TestWithParam<CreateFault> {};

TEST_P(WriterCreateFaultTest, CreateFailsWithTheCodeAndLeavesTheFolderAsItWas)
{
    TempDir dir;
    // Must run before the folder is listed: the pipe and the plain file are made here and belong
    // to the state that has to stay unchanged.
    const std::string path = GetParam().makePath(dir);
    const auto before = FolderNames(dir.Path());
    CompoundFileWriter writer;
    EXPECT_EQ(writer.Create(path), GetParam().expected);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(FolderNames(dir.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WriterCreateFaultTest,
    ::testing::Values(CreateFault{"missing folder", [](const TempDir& d) { return d.File("nowhere/new.kjf"); }, STG_E_PATHNOTFOUND},
                      CreateFault{"a folder", [](const TempDir& d) { return d.Path(); }, STG_E_ACCESSDENIED},
                      CreateFault{"a pipe",
                                  [](const TempDir& d) {
                                      ::mkfifo(d.File("pipe").c_str(), 0600);
                                      // The pipe exists at this path by now, so the writer meets
                                      // an existing target that is not a regular file.
                                      return d.File("pipe");
                                  },
                                  STG_E_ACCESSDENIED},
                      CreateFault{"folder on the way is a file",
                                  [](const TempDir& d) { return d.WriteFile("plain", "x") + "/new.kjf"; }, STG_E_PATHNOTFOUND}),
    [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

TEST(WriterFaultTest, ATargetOpenByAReaderIsNotReplaced)
{
    TempDir dir;
    const std::string path = dir.File("busy.kjf");
    ASSERT_EQ(WriteElements(path, {{"Coding", ElementKind::Stream, 148}}), S_OK);
    const std::string old = ReadFile(path);
    CompoundFileReader reader;
    // The reader stays open through the checks below; its hold on the file is what makes the
    // writer fail.
    ASSERT_EQ(reader.Open(path, Sharing::DenyWrite), S_OK);
    CompoundFileWriter writer;
    // The conflict shows at Create, before any element is written, and not only when the target
    // would be replaced.
    EXPECT_EQ(writer.Create(path), STG_E_SHAREVIOLATION);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"busy.kjf"});
}

// Writes a file with the stream "Old" at `path`, then has `writer` begin
// replacing it with one holding the stream "New"; answers the old bytes.
std::string BeginReplacing(const std::string& path, CompoundFileWriter& writer)
{
    // EXPECT is used throughout because GoogleTest's ASSERT macros return without a value and so
    // cannot stand in a function that returns a string.
    EXPECT_EQ(WriteElements(path, {{"Old", ElementKind::Stream, 5000}}), S_OK);
    StreamWriter stream;
    EXPECT_EQ(writer.Create(path), S_OK);
    EXPECT_EQ(writer.Root().CreateStream("New", stream), S_OK);
    EXPECT_EQ(stream.Write("new", 3), S_OK);
    // Read after "New" has been written, with the writer still open: the target holds its old
    // bytes until the writer is closed. The stream handle goes at the return, but the replacement
    // stays under way because the caller owns the writer.
    return ReadFile(path);
}

TEST(WriterFaultTest, TheOldTargetStaysReadableAndLockedUntilTheNewOneIsInPlace)
{
    TempDir dir;
    const std::string path = dir.File("replace.kjf");
    CompoundFileWriter writer;
    const std::string old = BeginReplacing(path, writer);
    CompoundFileReader reader;
    // The lock is for opening through the reader; ReadFile below still gets the bytes. The same
    // reader object can be opened once the writer has closed.
    EXPECT_EQ(reader.Open(path, Sharing::DenyWrite), STG_E_SHAREVIOLATION);
    EXPECT_EQ(ReadFile(path), old);
    ASSERT_EQ(writer.Close(), S_OK);
    ASSERT_EQ(reader.Open(path, Sharing::DenyWrite), S_OK);
    StreamReader replaced;
    EXPECT_EQ(reader.Root().OpenStream("New", replaced), S_OK);
    // The new file takes the place of the old one as a whole; elements are not merged.
    EXPECT_EQ(reader.Root().OpenStream("Old", replaced), STG_E_FILENOTFOUND);
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"replace.kjf"});
}

TEST(WriterFaultTest, AnAbandonedFileLeavesTheTargetAsItWas)
{
    TempDir dir;
    const std::string path = dir.File("abandon.kjf");
    CompoundFileWriter writer;
    const std::string old = BeginReplacing(path, writer);
    // Needed explicitly: a writer that is merely destroyed completes its file and would replace
    // the target.
    writer.Abandon();
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"abandon.kjf"});
}

// Results of a write into a medium that holds only `limitBytes`, done in a
// child process so the limit binds nobody else.
struct FullMediumResult {
    // S_OK here means that no write has failed so far, which is also the condition that keeps the
    // child's loop going. The struct holds plain values only, so it can cross the pipe as raw
    // bytes.
    HRESULT firstWriteFailure = S_OK;
    HRESULT close = S_OK;
};

// Forks a child that limits its own file size, writes one stream and sends both codes back through
// a pipe. The parent only waits and reads, so its own files are never limited.
FullMediumResult WriteIntoFullMedium(const std::string& path, rlim_t limitBytes, std::size_t streamBytes)
{
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // Past the limit a write fails with EFBIG instead of ending the process.
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are the same. The limit is on the size of each file the child
        // writes, not on their sum.
        const rlimit limit{limitBytes, limitBytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        FullMediumResult result;
        CompoundFileWriter writer;
        // If Create fails, both codes stay S_OK and the caller's check for STG_E_MEDIUMFULL from
        // Close reports it.
        if (writer.Create(path) == S_OK) {
            StorageWriter one;
            StreamWriter stream;
            writer.Root().CreateStorage("1", one);
            one.CreateStream("Logbook", stream);
            const auto bytes = PatternBytes("Logbook", streamBytes);
            // Writes pieces of up to 4096 bytes and stops at the first failure, so that its code
            // is the one kept. A stream of 3000 bytes is a single write; 1 MiB would be 256, of
            // which a limit of 256 KiB cannot hold more than 64.
            for (std::size_t at = 0; at < bytes.size() && SUCCEEDED(result.firstWriteFailure); at += 4096) {
                result.firstWriteFailure = stream.Write(bytes.data() + at, std::min<std::size_t>(4096, bytes.size() - at));
            }
            // Called after a failed write too, since Close must then answer the failure and not
            // complete the file.
            result.close = writer.Close();
        }
        // The size limit applies to regular files, not to this pipe. The child then leaves through
        // _exit, so it never returns into its copy of the test runner.
        const ssize_t ignored = ::write(fds[1], &result, sizeof result);
        (void)ignored;
        ::_exit(0);
    }
    ::close(fds[1]);
    // Starts as E_FAIL so that a child that dies before answering cannot pass for a result.
    FullMediumResult result{E_FAIL, E_FAIL};
    // The parent's own write end must be closed by now: only then does the read return 0, and not
    // wait for ever, when the child ends without writing.
    EXPECT_EQ(::read(fds[0], &result, sizeof result), static_cast<ssize_t>(sizeof result));
    ::close(fds[0]);
    // Waiting also makes sure the child is gone before the caller looks at the folder.
    int status = 0;
    ::waitpid(child, &status, 0);
    return result;
}

struct FullMediumCase {
    const char* description;
    rlim_t limitBytes;
    std::size_t streamBytes;
    bool writeFails; // the medium fills during the writes, not only at Close
};

class FullMediumTest : public ::testing::TestWithParam<FullMediumCase> {};

TEST_P(FullMediumTest, GivesMediumFullAndLeavesTheExistingTargetUntouched)
{
    TempDir dir;
    const std::string path = dir.File("full.kjf");
    // The target is written by the parent, without a limit, and its bytes are kept for comparison.
    ASSERT_EQ(WriteElements(path, {{"Coding", ElementKind::Stream, 296}}), S_OK);
    const std::string old = ReadFile(path);

    const FullMediumResult result = WriteIntoFullMedium(path, GetParam().limitBytes, GetParam().streamBytes);
    EXPECT_EQ(result.close, STG_E_MEDIUMFULL);
    // Where writeFails is false every write was accepted, so a caller that checks only Write would
    // miss the failure; Close has to report it.
    EXPECT_EQ(result.firstWriteFailure, GetParam().writeFails ? STG_E_MEDIUMFULL : S_OK);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"full.kjf"});
    CompoundFileReader reader;
    StreamReader coding;
    ASSERT_EQ(reader.Open(path, Sharing::Exclusive), S_OK);
    EXPECT_EQ(reader.Root().OpenStream("Coding", coding), S_OK);
}

// 100 bytes cannot hold even the 512-byte header. 1024 bytes hold the header and one more sector
// of 512, too little for 3000 bytes of data. The last row asks for four times its limit, so it
// fails while still writing.
INSTANTIATE_TEST_SUITE_P(
    Limits, FullMediumTest,
    ::testing::Values(FullMediumCase{"no room for the header", 100, 10, false},
                      FullMediumCase{"small stream without room for the tables", 1024, 3000, false},
                      FullMediumCase{"big stream filling the medium", 256 * 1024, 1024 * 1024, true}),
    [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

} // namespace
} // namespace platform::storage::testing
