// The digest the automatic import knows files by: the published SHA-256
// values, and a file's digest equal to that of its bytes however long.
#include "app/patient/FileDigest.h"

#include "platform/storage/CompoundFileWriter.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>
#include <string>

namespace {

// The digest is written as 64 lowercase hexadecimal digits, the form the functions under test
// return.
struct DigestCase {
    const char* name;
    std::string bytes;
    const char* digest;
};

// The lengths exercise the padding. SHA-256 adds at least 9 bytes, so the 56 bytes of "TwoBlocks"
// become 65 and spill into a second 64-byte block. The million bytes fill exactly 15625 blocks,
// and the padding takes one more.
const DigestCase kDigests[] = {
    {"Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"Abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"TwoBlocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"AMillionAs", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

class FileDigest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(FileDigest, IsTheDigestOfItsBytes)
{
    const DigestCase& c = GetParam();
    EXPECT_EQ(file_digest::OfBytes(c.bytes), c.digest);
    beacon::testing::TempDir dir;
    const std::string path = dir.File("f");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read back.
    std::ofstream(path, std::ios::binary) << c.bytes;
    EXPECT_EQ(file_digest::OfFile(path), c.digest);
}

INSTANTIATE_TEST_SUITE_P(Published, FileDigest, ::testing::ValuesIn(kDigests),
                         [](const auto& info) { return std::string(info.param.name); });

// No file, or none to read: a pipe (which would wait for a writer), a folder.
TEST(FileDigestOfNoFile, IsEmpty)
{
    beacon::testing::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
    // The empty string means no digest. It differs from the digest of an empty file, which is the
    // 64 digits of the "Empty" case above.
    for (const std::string& path : {std::string("/nonexistent/f"), dir.File("pipe"), dir.Path()})
        EXPECT_EQ(file_digest::OfFile(path), "") << path;
}

// The shifts are done in off_t because a plain int is too narrow for a shift by 40. The values are
// 1,048,576 and 16,492,674,416,640.
constexpr off_t kMiB = off_t{1} << 20;
constexpr off_t kHuge = off_t{15} << 40;

// Writes at an offset and keeps what the file already holds, since it does not truncate. Writing
// past the end leaves a hole: "tail" at 5 MiB after "head" at 0 gives a file of 5 MiB and 4 bytes.
// A failed ASSERT leaves only this helper, not the calling test.
void Put(const std::string& path, const std::string& bytes, off_t at)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // A short write counts as a failure too; it is not continued.
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// Sets the file's size, creating the file if needed. Every use here makes the file longer, and the
// added part reads as zeros without being written.
void Cut(const std::string& path, off_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

// Two ways to the same bytes, and other bytes that differ by little.
struct SameBytesCase {
    const char* name;
    // The first two build files of equal content, the third a near miss. Each is given the path to
    // fill.
    std::function<void(const std::string&)> one, other, different;
};

void PrintTo(const SameBytesCase& c, std::ostream* os) { *os << c.name; }

const SameBytesCase kSameBytes[] = {
    {"HolesOrWrittenZeros",
     [](const std::string& p) {
         Put(p, "head", 0);
         Put(p, "tail", 5 * kMiB);
     },
     [](const std::string& p) {
         // Four bytes of "head" and 5 MiB less 4 of zeros end exactly at 5 MiB, where "tail"
         // follows.
         Put(p, "head" + std::string(static_cast<std::size_t>(5 * kMiB - 4), '\0'), 0);
         Put(p, "tail", 5 * kMiB);
     },
     [](const std::string& p) {
         Put(p, "head", 0);
         // One byte later than above, so the two words are the same but one more zero lies between
         // them.
         Put(p, "tail", 5 * kMiB + 1);
     }},
    // Holes of 15 TiB are counted, not read.
    {"FifteenTebibytesOfHoles",
     [](const std::string& p) {
         Put(p, "head", 0);
         Cut(p, kHuge);
     },
     [](const std::string& p) {
         // The same steps in the other order: the size is set first and the start filled in
         // afterwards.
         Cut(p, kHuge);
         Put(p, "head", 0);
     },
     [](const std::string& p) {
         Put(p, "head", 0);
         // One more zero at the end, so the exact length must enter the digest and not just the
         // whole mebibytes.
         Cut(p, kHuge + 1);
     }},
    {"NothingButFifteenTebibytesOfHoles", [](const std::string& p) { Cut(p, kHuge); },
     [](const std::string& p) {
         // Really writes the last mebibyte of zeros, ending at the full size, where the first file
         // has only a hole.
         Put(p, std::string(static_cast<std::size_t>(kMiB), '\0'), kHuge - kMiB);
     },
     [](const std::string& p) { Cut(p, kHuge - kMiB); }},
};

class EqualBytes : public ::testing::TestWithParam<SameBytesCase> {};

TEST_P(EqualBytes, GiveEqualDigestsHoweverTheyLieOnDisk)
{
    beacon::testing::TempDir dir;
    const std::string one = dir.File("one"), other = dir.File("other"), different = dir.File("different");
    // Put and Cut never empty a file, so each builder is given one that starts out empty.
    std::ofstream(one).close();
    std::ofstream(other).close();
    std::ofstream(different).close();
    GetParam().one(one);
    GetParam().other(other);
    GetParam().different(different);
    const std::string digest = file_digest::OfFile(one);
    // Checked before comparing: two files that both failed to give a digest would return equal
    // empty strings.
    EXPECT_EQ(digest.size(), 64U);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << digest;
    EXPECT_EQ(file_digest::OfFile(other), digest);
    EXPECT_NE(file_digest::OfFile(different), digest);
}

INSTANTIATE_TEST_SUITE_P(Files, EqualBytes, ::testing::ValuesIn(kSameBytes),
                         [](const auto& info) { return std::string(info.param.name); });

// Only a compound file is digested for the automatic import: any other file
// is known by its path alone, whatever its size, and never read whole.
struct CompoundCase {
    const char* name;
    std::function<void(const std::string&)> make;
    // Whether a digest is expected; otherwise the result must be the empty string.
    bool digested;
};

void PrintTo(const CompoundCase& c, std::ostream* os) { *os << c.name; }

const CompoundCase kCompound[] = {
    {"Empty", [](const std::string& p) { std::ofstream(p).close(); }, false},
    {"RandomBytes",
     [](const std::string& p) {
         // The fixed seed gives the same bytes on every run, so the case cannot start like a
         // compound file by chance.
         std::mt19937 random(3);
         std::string bytes(static_cast<std::size_t>(2 * kMiB), '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         Put(p, bytes, 0);
     },
     false},
    {"FifteenTebibytesOfNothing", [](const std::string& p) { Cut(p, kHuge); }, false},
    {"ACompoundFile",
     [](const std::string& p) {
         platform::storage::CompoundFileWriter file;
         ASSERT_EQ(file.Create(p), S_OK);
         // The file is closed before the digest is taken, so nothing is still waiting to be
         // written.
         ASSERT_EQ(file.Close(), S_OK);
     },
     true},
    {"ACompoundFileOfFifteenTebibytes",
     [](const std::string& p) {
         platform::storage::CompoundFileWriter file;
         ASSERT_EQ(file.Create(p), S_OK);
         ASSERT_EQ(file.Close(), S_OK);
         // The start of the compound file is untouched and only a hole is added behind it, so it
         // must still be recognised at this size.
         Cut(p, kHuge);
     },
     true},
};

class CompoundDigest : public ::testing::TestWithParam<CompoundCase> {};

TEST_P(CompoundDigest, IsTakenOfCompoundFilesAlone)
{
    beacon::testing::TempDir dir;
    const std::string path = dir.File("f.kjf");
    GetParam().make(path);
    // OfFile is called only for the compound cases, whose digest must equal the one for the file
    // as a whole.
    EXPECT_EQ(file_digest::OfCompoundFile(path), GetParam().digested ? file_digest::OfFile(path) : "");
}

INSTANTIATE_TEST_SUITE_P(Files, CompoundDigest, ::testing::ValuesIn(kCompound),
                         [](const auto& info) { return std::string(info.param.name); });

// Bytes that spell out how another file's runs are hashed never take that
// file's digest: a mebibyte of zeros is not the 38 bytes of its runs' tag,
// "Z" and a count of 1, nor a block of data and a run of zeros the bytes
// its runs are hashed as.
struct TwoFormsCase {
    const char* name;
    // The first builds a file with a run of zeros, the second a file whose plain content imitates
    // the hashed form of that run.
    std::function<void(const std::string&)> one, other;
};

void PrintTo(const TwoFormsCase& c, std::ostream* os) { *os << c.name; }

// The tag, its ending zero included, and what follows it.
std::string Tagged(const std::string& rest) { return std::string("beacon digest of zero runs 1", 29) + rest; }

// Builds the mark for a run of zeros: "Z", then the number of mebibytes in 8 bytes, lowest first.
// A count of 1 gives "Z", a byte of 1 and seven zero bytes; with the 29-byte tag that makes 38
// bytes.
std::string ZeroRun(std::uint64_t blocks)
{
    std::string mark(1, 'Z');
    // The cast keeps the lowest 8 bits of each shifted value.
    for (int i = 0; i < 8; ++i) mark += static_cast<char>(blocks >> (8 * i));
    return mark;
}

const TwoFormsCase kTwoForms[] = {
    {"AMebibyteOfZeros", [](const std::string& p) { Cut(p, kMiB); }, [](const std::string& p) { Put(p, Tagged(ZeroRun(1)), 0); }},
    {"DataThenZeros",
     [](const std::string& p) {
         Put(p, std::string(static_cast<std::size_t>(kMiB), 'x'), 0);
         // Grows the file from 1 MiB to 2 MiB, so a full mebibyte of zeros follows the data.
         Cut(p, 2 * kMiB);
     },
     [](const std::string& p) { Put(p, Tagged("D" + std::string(static_cast<std::size_t>(kMiB), 'x') + ZeroRun(1)), 0); }},
};

class TwoForms : public ::testing::TestWithParam<TwoFormsCase> {};

TEST_P(TwoForms, NeverMeet)
{
    beacon::testing::TempDir dir;
    const std::string one = dir.File("one"), other = dir.File("other");
    std::ofstream(one).close();
    std::ofstream(other).close();
    GetParam().one(one);
    GetParam().other(other);
    // Makes sure the imitation really begins with the tag, its zero byte included. Without it the
    // digests would differ for a trivial reason and the test would prove nothing.
    ASSERT_EQ(beacon::testing::ReadFile(other).compare(0, 29, Tagged("")), 0);
    const std::string digest = file_digest::OfFile(one);
    ASSERT_EQ(digest.size(), 64U);
    EXPECT_NE(file_digest::OfFile(other), digest);
}

INSTANTIATE_TEST_SUITE_P(Files, TwoForms, ::testing::ValuesIn(kTwoForms),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
