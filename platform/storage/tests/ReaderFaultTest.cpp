// Files the reader cannot open, and elements it cannot find, each with the
// code callers test; a failed open leaves nothing open.
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "CompoundFileFixture.h"
#include "testing/TempDir.h"

namespace platform::storage::testing {
namespace {

using beacon::testing::TempDir;

// Puts `bytes` in the folder as they are and answers the path. The string's own length decides the
// file size, so an empty string gives a file of zero bytes.
std::string WriteBytes(const TempDir& dir, const std::string& name, const std::string& bytes)
{
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is handed to a reader.
    std::ofstream(dir.File(name), std::ios::binary) << bytes;
    return dir.File(name);
}

// A compound file with a 1 MB stream, cut to `keepBytes`. This writer puts
// the directory and allocation tables after the streams, so every cut below
// loses tables the open needs.
std::string CutCompoundFile(const TempDir& dir, off_t keepBytes)
{
    const std::string path = dir.File("cut.kjf");
    // EXPECT and not ASSERT here and below: gtest's ASSERT macros return without a value, which a
    // function returning a string cannot do.
    EXPECT_EQ(WriteElements(path, {{"1", ElementKind::Storage}, {"1/Logbook", ElementKind::Stream, 1024 * 1024},
                                   {"Coding", ElementKind::Stream, 300}}),
              S_OK);
    // `keepBytes` must be smaller than the file written above, since truncate would otherwise
    // lengthen it with zeros. 512 keeps just the header; 512 * 1024 ends halfway through the size
    // of the 1 MB stream.
    EXPECT_EQ(::truncate(path.c_str(), keepBytes), 0);
    return path;
}

// One way an open can fail. The path comes from a function because the rows are built before any
// test has a folder; the test calls it with its own TempDir, which outlives the reader's open.
struct OpenFault {
    const char* description;
    std::function<std::string(const TempDir&)> makePath;
    HRESULT expected;
};

class ReaderOpenFaultTest : public ::testing::TestWithParam<OpenFault> {};

// Makes the faulty path first, then opens it. Both checks are EXPECT, so a wrong code does not
// hide whether the reader was also left open.
TEST_P(ReaderOpenFaultTest, OpenFailsWithTheCodeAndLeavesTheReaderClosed)
{
    TempDir dir;
    const std::string path = GetParam().makePath(dir);
    CompoundFileReader reader;
    EXPECT_EQ(reader.Open(path, Sharing::Exclusive), GetParam().expected);
    EXPECT_FALSE(reader.IsOpen());
}

// A missing last name and a missing or unusable folder on the way have different codes. Content
// shorter than the 512-byte header, or without the signature, answers STG_E_INVALIDHEADER: 0
// bytes, 2000 letters, 8 signature bytes. From 512 bytes on the cuts keep the whole header, so the
// answer becomes STG_E_DOCFILECORRUPT.
INSTANTIATE_TEST_SUITE_P(
    Faults, ReaderOpenFaultTest,
    ::testing::Values(
        OpenFault{"missing file", [](const TempDir& d) { return d.File("none.kjf"); }, STG_E_FILENOTFOUND},
        OpenFault{"missing folder", [](const TempDir& d) { return d.File("nowhere/none.kjf"); }, STG_E_PATHNOTFOUND},
        OpenFault{"folder on the way is a file",
                  [](const TempDir& d) { return WriteBytes(d, "plain", "x") + "/none.kjf"; }, STG_E_PATHNOTFOUND},
        OpenFault{"a folder", [](const TempDir& d) { return d.Path(); }, STG_E_ACCESSDENIED},
        OpenFault{"a pipe",
                  [](const TempDir& d) {
                      ::mkfifo(d.File("pipe").c_str(), 0600);
                      // Nobody writes to this pipe, and a plain blocking open for reading would
                      // wait for a writer. The case therefore also needs Open to return at all,
                      // not just to return the right code.
                      return d.File("pipe");
                  },
                  STG_E_ACCESSDENIED},
        OpenFault{"empty file", [](const TempDir& d) { return WriteBytes(d, "empty.kjf", ""); }, STG_E_INVALIDHEADER},
        OpenFault{"text file",
                  [](const TempDir& d) { return WriteBytes(d, "text.kjf", std::string(2000, 'A')); }, STG_E_INVALIDHEADER},
        OpenFault{"signature only",
                  [](const TempDir& d) { return WriteBytes(d, "sig.kjf", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"); },
                  STG_E_INVALIDHEADER},
        OpenFault{"header without tables",
                  [](const TempDir& d) { return CutCompoundFile(d, 512); }, STG_E_DOCFILECORRUPT},
        OpenFault{"cut after the first sector",
                  [](const TempDir& d) { return CutCompoundFile(d, 700); }, STG_E_DOCFILECORRUPT},
        OpenFault{"cut inside the big stream",
                  [](const TempDir& d) { return CutCompoundFile(d, 512 * 1024); }, STG_E_DOCFILECORRUPT},
        OpenFault{"cut after the streams",
                  [](const TempDir& d) { return CutCompoundFile(d, 1024 * 1024 + 1024); }, STG_E_DOCFILECORRUPT}),
    [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

// `held` is the sharing of the reader that opens first and keeps the file, `asked` that of the
// second, and `expected` the second one's answer.
struct ShareCase {
    const char* description;
    Sharing held;
    Sharing asked;
    HRESULT expected;
};

class ReaderShareTest : public ::testing::TestWithParam<ShareCase> {};

// Both readers live in one process, so the sharing rule has to hold between two handles of the
// same process; the fork test below covers two processes.
TEST_P(ReaderShareTest, ASecondOpenerIsAnsweredByTheFirstOnesSharing)
{
    TempDir dir;
    const std::string path = dir.File("locked.kjf");
    ASSERT_EQ(WriteElements(path, {{"Units", ElementKind::Stream, 10}}), S_OK);
    CompoundFileReader first, second;
    ASSERT_EQ(first.Open(path, GetParam().held), S_OK);
    EXPECT_EQ(second.Open(path, GetParam().asked), GetParam().expected);
    // The second reader is open exactly when its answer is a success: true for the one S_OK row,
    // false for the three refusals.
    EXPECT_EQ(second.IsOpen(), SUCCEEDED(GetParam().expected));
    // Both are closed because in the S_OK row the second holds the file as well. The reopen then
    // succeeds in each row, which shows that the refusal came from the first reader's hold and
    // that a refused reader can be used again.
    first.Close();
    second.Close();
    EXPECT_EQ(second.Open(path, GetParam().asked), S_OK);
}

// All four pairs of the two modes: only deny write with deny write can share the file, and the
// order of opening makes no difference.
INSTANTIATE_TEST_SUITE_P(Sharing, ReaderShareTest,
                         ::testing::Values(ShareCase{"exclusive then exclusive", Sharing::Exclusive, Sharing::Exclusive, STG_E_SHAREVIOLATION},
                                           ShareCase{"exclusive then deny write", Sharing::Exclusive, Sharing::DenyWrite, STG_E_SHAREVIOLATION},
                                           ShareCase{"deny write then exclusive", Sharing::DenyWrite, Sharing::Exclusive, STG_E_SHAREVIOLATION},
                                           ShareCase{"deny write then deny write", Sharing::DenyWrite, Sharing::DenyWrite, S_OK}),
                         [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

TEST(ReaderFaultTest, ASecondProcessIsRefusedTooWhileTheFileIsOpen)
{
    TempDir dir;
    const std::string path = dir.File("locked.kjf");
    ASSERT_EQ(WriteElements(path, {{"Units", ElementKind::Stream, 10}}), S_OK);
    CompoundFileReader reader;
    ASSERT_EQ(reader.Open(path, Sharing::Exclusive), S_OK);
    // The fork comes after the open, so the parent holds the file while the child tries. The child
    // reports through its exit code, 0 for the expected refusal and 1 for any other answer. It
    // leaves with _exit, which runs no destructors, so the folder the parent still uses is not
    // removed and no further tests run in the child.
    const pid_t child = ::fork();
    if (child == 0) {
        CompoundFileReader other;
        ::_exit(other.Open(path, Sharing::DenyWrite) == STG_E_SHAREVIOLATION ? 0 : 1);
    }
    // -1 does not read as an exit with code 0, so the last check fails if waitpid never fills it
    // in.
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code has a meaning only if the child ended by itself, so WIFEXITED is asked first;
    // a child killed by a signal fails the test.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A name looked up inside storage "1", with `asStorage` choosing between OpenStorage and
// OpenStream.
struct LookupFault {
    const char* description;
    const char* name;
    bool asStorage;
    HRESULT expected;
};

class ReaderLookupFaultTest : public ::testing::TestWithParam<LookupFault> {};

// Looks the name up one level below the root, where "Patient" is the only element. Just one of the
// two handles is passed to a call, but both must be closed at the end.
TEST_P(ReaderLookupFaultTest, LookupFailsWithTheCode)
{
    TempDir dir;
    const std::string path = dir.File("lookup.kjf");
    ASSERT_EQ(WriteElements(path, {{"1", ElementKind::Storage}, {"1/Patient", ElementKind::Stream, 524}}), S_OK);
    CompoundFileReader reader;
    ASSERT_EQ(reader.Open(path, Sharing::Exclusive), S_OK);
    StorageReader one;
    ASSERT_EQ(reader.Root().OpenStorage("1", one), S_OK);
    StorageReader storage;
    StreamReader stream;
    const HRESULT hr = GetParam().asStorage ? one.OpenStorage(GetParam().name, storage) : one.OpenStream(GetParam().name, stream);
    EXPECT_EQ(hr, GetParam().expected);
    EXPECT_FALSE(storage.IsOpen());
    EXPECT_FALSE(stream.IsOpen());
}

// "Patien" must not match as the beginning of "Patient". "patient" differs from the stored name
// only in case, which lookups ignore, so it is the kind that does not fit. A lookup takes one name
// and does not walk a path, hence the slash is invalid. The last name has 26 letters and 6 digits,
// one more than the 31 characters a compound file's name field holds beside its terminator.
INSTANTIATE_TEST_SUITE_P(
    Lookups, ReaderLookupFaultTest,
    ::testing::Values(LookupFault{"missing stream", "Logbook", false, STG_E_FILENOTFOUND},
                      LookupFault{"missing storage", "2", true, STG_E_FILENOTFOUND},
                      LookupFault{"name of a prefix", "Patien", false, STG_E_FILENOTFOUND},
                      LookupFault{"stream asked as a storage", "patient", true, STG_E_FILENOTFOUND},
                      LookupFault{"empty name", "", false, STG_E_INVALIDNAME},
                      LookupFault{"name with a slash", "1/Patient", false, STG_E_INVALIDNAME},
                      LookupFault{"name of 32 characters", "abcdefghijklmnopqrstuvwxyz012345", false, STG_E_INVALIDNAME}),
    [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

} // namespace
} // namespace platform::storage::testing
