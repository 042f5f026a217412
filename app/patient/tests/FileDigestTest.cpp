// The digest the automatic import knows files by: the published SHA-256
// values, and a file's digest equal to that of its bytes however long.
#include "app/patient/FileDigest.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace {

struct DigestCase {
    const char* name;
    std::string bytes;
    const char* digest;
};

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
    for (const std::string& path : {std::string("/nonexistent/f"), dir.File("pipe"), dir.Path()})
        EXPECT_EQ(file_digest::OfFile(path), "") << path;
}

} // namespace
