// Version stamps read from files: this test program carries a stamp of its
// own (see CMakeLists.txt), a module built without one has none, and copies
// of the program damaged in chosen places must fail cleanly.
#include "platform/sys/Files.h"
#include "platform/sys/Library.h"
#include "platform/sys/VersionStamp.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

using namespace platform::sys;

namespace {

std::string SelfPath() { return ModuleFileName(nullptr); }

// A failed read is recorded with EXPECT, because ASSERT needs a function that returns void; the
// caller still gets a string and must check it before using offsets.
std::string Contents(const std::string& path)
{
    std::string data;
    EXPECT_EQ(ReadWholeFile(path, data), ERROR_SUCCESS) << path;
    return data;
}

// Overwrites four bytes in little-endian order, lowest byte first: 16 becomes 10 00 00 00. There
// is no bounds check, so at + 3 must lie inside the string.
void Put32(std::string& bytes, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

// Offset of the stamp note's header in an ELF image.
std::size_t StampNoteAt(const std::string& bytes)
{
    // An ELF note starts with three 32-bit words: name size 7 (the terminating zero counts),
    // content size 24 and type 1; then comes the name. The length 19 (12 + 7) is passed because
    // the literal holds zero bytes, and without it the string would end at the first.
    const std::string marker("\x07\0\0\0\x18\0\0\0\x01\0\0\0Beacon\0", 19);
    std::size_t at = bytes.find(marker);
    EXPECT_NE(at, std::string::npos);
    return at;
}

} // namespace

TEST(VersionStamp, ReadsTheStampOfAProgramAndOfAModule)
{
    VersionStamp stamp;
    ASSERT_EQ(ReadVersionStamp(SelfPath(), stamp), ERROR_SUCCESS);
    EXPECT_EQ(FormatVersion(stamp.fileVersionMS, stamp.fileVersionLS), "3.0.0.12");
    EXPECT_EQ(FormatVersion(stamp.productVersionMS, stamp.productVersionLS), "3.1.65535.7");
    ASSERT_EQ(stamp.translations.size(), 1u);
    EXPECT_EQ(stamp.translations[0].language, 1031);
    EXPECT_EQ(stamp.translations[0].codePage, 1252);

    // Modules in Bin/ carry the build's own stamp: US English, code page 1252.
    VersionStamp module;
    ASSERT_EQ(ReadVersionStamp(std::string(std::getenv("BEACON_BIN_DIR")) + "/libplatform_sys.so", module),
              ERROR_SUCCESS);
    ASSERT_EQ(module.translations.size(), 1u);
    EXPECT_EQ(module.translations[0].language, 1033);
    EXPECT_EQ(module.translations[0].codePage, 1252);
    EXPECT_EQ(module.fileVersionMS, module.productVersionMS);
}

TEST(VersionStamp, FileFailuresAreTold)
{
    beacon::testing::TempDir dir;
    const struct {
        std::string path;
        DWORD error;
    } cases[] = {
        {UNSTAMPED_MODULE, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {dir.File("missing.so"), ERROR_FILE_NOT_FOUND},
        {dir.File("no/such/folder.so"), ERROR_FILE_NOT_FOUND},
        {dir.WriteFile("plainfile", "x") + "/below.so", ERROR_PATH_NOT_FOUND},
        {dir.Path(), ERROR_BAD_EXE_FORMAT},
        {dir.WriteFile("empty.so", ""), ERROR_BAD_EXE_FORMAT},
        {dir.WriteFile("text.so", "this is no program at all, only a line of text"), ERROR_BAD_EXE_FORMAT},
    };
    for (const auto& c : cases) {
        VersionStamp stamp;
        // A mark that a failed read must not overwrite: 77 has to be there still after the call.
        stamp.fileVersionMS = 77;
        std::string why;
        EXPECT_EQ(ReadVersionStamp(c.path, stamp, &why), c.error) << c.path;
        EXPECT_EQ(stamp.fileVersionMS, 77u) << "left as it was: " << c.path;
        EXPECT_NE(why.find(c.path), std::string::npos) << why;
    }
}

TEST(VersionStamp, DamagedFilesFailWithoutReadingPastTheirEnd)
{
    const std::string good = Contents(SelfPath());
    // The damages below write to header fields at fixed places up to 0x3D, which lie inside the
    // 64-byte ELF header.
    ASSERT_GT(good.size(), 64u);
    const std::size_t note = StampNoteAt(good);
    // StampNoteAt only records a missing note and still returns npos; going on would make the
    // damages write outside the string.
    ASSERT_NE(note, std::string::npos);
    using Damage = std::function<void(std::string&)>;
    // In a 64-bit ELF header byte 4 is the class, byte 5 the byte order, 0x28 the section table's
    // offset, 0x3A the size of an entry and 0x3C their number. The note's content begins at note +
    // 20: 12 bytes of header and the 7-byte name padded to 8. Its language count sits 16 bytes in,
    // which leaves 4 of the 24 bytes for languages, too few for the 5 claimed.
    const struct {
        const char* what;
        Damage damage;
        DWORD error;
    } cases[] = {
        {"cut inside the identification", [](std::string& b) { b.resize(10); }, ERROR_BAD_EXE_FORMAT},
        {"cut inside the header", [](std::string& b) { b.resize(40); }, ERROR_BAD_EXE_FORMAT},
        {"cut in half", [](std::string& b) { b.resize(b.size() / 2); }, ERROR_BAD_EXE_FORMAT},
        {"big-endian mark", [](std::string& b) { b[5] = 2; }, ERROR_BAD_EXE_FORMAT},
        {"unknown class", [](std::string& b) { b[4] = 9; }, ERROR_BAD_EXE_FORMAT},
        {"section table past the end", [](std::string& b) { Put32(b, 0x28, 0xFFFFFF00u); }, ERROR_BAD_EXE_FORMAT},
        {"section entries too small", [](std::string& b) { b[0x3A] = 8, b[0x3B] = 0; }, ERROR_BAD_EXE_FORMAT},
        {"too many sections", [](std::string& b) { b[0x3C] = b[0x3D] = '\xff'; }, ERROR_BAD_EXE_FORMAT},
        {"note name runs past its section", [note](std::string& b) { Put32(b, note, 0x7FFFFFF0u); },
         ERROR_BAD_EXE_FORMAT},
        {"stamp too short", [note](std::string& b) { Put32(b, note + 4, 16); }, ERROR_INVALID_DATA},
        {"more languages than the stamp holds", [note](std::string& b) { Put32(b, note + 20 + 16, 5); },
         ERROR_INVALID_DATA},
        {"another note type", [note](std::string& b) { Put32(b, note + 8, 2); }, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"another owner", [note](std::string& b) { b[note + 12] = 'X'; }, ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    beacon::testing::TempDir dir;
    for (const auto& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        const std::string path = dir.WriteFile("damaged", bytes);
        VersionStamp stamp;
        std::string why;
        EXPECT_EQ(ReadVersionStamp(path, stamp, &why), c.error) << c.what << ": " << why;
        // The reason has to be at least three characters longer than the path, so the path alone
        // does not pass.
        EXPECT_GT(why.size(), path.size() + 2) << c.what;
    }
}

TEST(VersionStamp, EveryTruncationFails)
{
    const std::string good = Contents(SelfPath());
    beacon::testing::TempDir dir;
    for (std::size_t parts = 0; parts < 64; ++parts) {
        // Multiplying before dividing spreads the cuts evenly: 6400 bytes would give 0, 100, 200
        // and so on to 6300. The whole file is not among them, as parts stops at 63.
        const std::size_t size = good.size() * parts / 64;
        const std::string path = dir.WriteFile("cut", good.substr(0, size));
        VersionStamp stamp;
        EXPECT_EQ(ReadVersionStamp(path, stamp), ERROR_BAD_EXE_FORMAT) << size << " of " << good.size();
    }
}

TEST(VersionStamp, AFileWithoutSectionTableIsReadThroughItsNoteSegment)
{
    std::string bytes = Contents(SelfPath());
    // Offset and count are both cleared, so the header consistently claims no sections and the
    // stamp has to be found through the program headers.
    std::memset(&bytes[0x28], 0, 8); // no section table
    bytes[0x3C] = bytes[0x3D] = 0;
    beacon::testing::TempDir dir;
    VersionStamp stamp;
    ASSERT_EQ(ReadVersionStamp(dir.WriteFile("stripped", bytes), stamp), ERROR_SUCCESS);
    EXPECT_EQ(FormatVersion(stamp.fileVersionMS, stamp.fileVersionLS), "3.0.0.12");
}

TEST(VersionStamp, FormatsEachNumberInDecimal)
{
    // Each 32-bit half packs two numbers, the high 16 bits first: 0x00030000 is 3 and 0,
    // 0x0000000C is 0 and 12.
    EXPECT_EQ(FormatVersion(0x00030000u, 0x0000000Cu), "3.0.0.12");
    EXPECT_EQ(FormatVersion(0xFFFF0001u, 0x00100000u), "65535.1.16.0");
}
