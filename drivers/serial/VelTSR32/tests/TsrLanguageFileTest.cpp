// The language file: where it lies, how much of it is read, the texts cut
// from its sections for a selection, damaged headers, the language digits
// of the item text, and the frames that carry a text.
#include <gtest/gtest.h>

#include <fstream>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/VelTSR32/TsrFrames.h"
#include "drivers/serial/VelTSR32/TsrLanguageFile.h"
#include "drivers/serial/VelTSR32/TsrLanguageUpload.h"
#include "drivers/serial/VelTSR32/tests/TsrErrorOf.h"
#include "drivers/serial/VelTSR32/tests/TsrLanguageFileBuilder.h"
#include "platform/registry/RegKey.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

namespace beacon::tessera {
namespace {

using testing::ErrorOf;
using testing::ErrorPair;
using testing::LanguageFileBuilder;
using testing::Row;

// German with a 300-byte text, English with a 255-byte one; each holds
// tagged rows of several languages.
LanguageFileBuilder TwoLanguages()
{
    LanguageFileBuilder file;
    file.sections[0].before = std::string(200, 'g');
    // The row for language 3 lies between the two that "12" keeps, so the cut has to join rows
    // that are not neighbours. The text is then 200 + 2 * 11 + 78 = 300 bytes.
    file.sections[0].rows = {Row(1, 'a'), Row(3, 'c'), Row(2, 'b')};
    file.sections[0].after = std::string(78, 'G');
    file.sections[1].before = std::string(100, 'e');
    // One of the two rows stays for "12": 100 + 11 + 144 = 255 bytes, exactly the data of one full
    // frame.
    file.sections[1].rows = {Row(2, 'b'), Row(5, 'i')};
    file.sections[1].after = std::string(144, 'E');
    file.sections[4].before = "Italiano";
    return file;
}

TEST(TsrLanguageFileTest, CutsTheSectionsForTheSelection)
{
    const LanguageFileBuilder file = TwoLanguages();
    const LanguageSections sections = ParseLanguageFile(file.build(), "12");
    EXPECT_EQ(sections[0].text, file.expected(0, "12"));
    EXPECT_EQ(sections[0].text.size(), 300u);
    EXPECT_EQ(sections[1].text, file.expected(1, "12"));
    EXPECT_EQ(sections[1].text.size(), 255u);
    EXPECT_TRUE(sections[0].selected);
    EXPECT_TRUE(sections[1].selected);
    // Language 5 is not in "12", yet its text is still cut; selected merely marks the section.
    EXPECT_FALSE(sections[4].selected);
    EXPECT_EQ(sections[4].text, "Italiano");
    EXPECT_EQ(sections[6].text, "");
    // Another selection keeps other rows.
    EXPECT_EQ(ParseLanguageFile(file.build(), "3").at(0).text, file.expected(0, "3"));
}

TEST(TsrLanguageFileTest, DamagedHeadersAreRangeErrors)
{
    const std::string good = TwoLanguages().build();
    // Writes a 16-bit header value, high byte first. It takes the data by value, so good stays
    // whole for the next case.
    const auto put16 = [](std::string data, size_t at, unsigned value) {
        data[at] = static_cast<char>(value >> 8);
        data[at + 1] = static_cast<char>(value & 0xFF);
        return data;
    };
    // Each header entry has 7 bytes: the language, then the section's start, its table's start and
    // its table's length. Bytes 8 and 9 thus hold the second section's start, here 49 + 318 = 367.
    // The casts to uint8_t keep a byte above 0x7F from being sign-extended.
    const uint16_t start2 = static_cast<uint16_t>(static_cast<uint8_t>(good[8]) << 8 | static_cast<uint8_t>(good[9]));
    const struct {
        const char* name;
        // The offsets follow from the 7-byte entries: 7 * 6 + 1 is the seventh section's start,
        // and 7 * 2 + 1 the third's, where 60 falls before the second's 367. Offset 3 is the first
        // table's start: 365 leaves no room for its 39 bytes before 367, and 50 lies inside the 6
        // skipped bytes at 49 to 54. Offset 5 is its length, which counts 6 bytes beside the rows
        // and so cannot be 5.
        std::string data;
    } cases[] = {
        {"shorter than the header", good.substr(0, 48)},
        {"a section past the end", put16(good, 7 * 6 + 1, 0xFFF0)},
        {"sections out of order", put16(good, 7 * 2 + 1, 60)},
        {"a table past its section", put16(good, 3, start2 - 2)},
        {"a table before its text", put16(good, 3, 50)},
        {"a table length below 6", put16(good, 5, 5)},
        {"cut inside the last section", good.substr(0, 49 + 6)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { ParseLanguageFile(c.data, "12"); }), ErrorPair(1, 8))
            << c.name;
}

TEST(TsrLanguageFileTest, FileLiesBesideTheRegisteredDriver)
{
    beacon::testing::TempRegistry registry;
    // Has to run before the Driver value is written, since it checks the error for a driver that
    // is not registered.
    EXPECT_EQ(ErrorOf([] { LanguageFilePath(false); }), ErrorPair(5, 501));
    platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kTesseraDriverKey, "Driver", "/opt/beacon/Bin/VelTSR32.so");
    EXPECT_EQ(LanguageFilePath(false), "/opt/beacon/Bin/VelTSRLG.dat");
    EXPECT_EQ(LanguageFilePath(true), "/opt/beacon/Bin/VelTSRLG1.dat");
    // A driver registered without a directory gives no place to look, so the path is built from
    // BEACON_ROOT and its Bin directory instead. The variable belongs to the whole process and is
    // removed again for the tests that follow.
    platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kTesseraDriverKey, "Driver", "VelTSR32.so");
    ::setenv("BEACON_ROOT", "/srv/beacon", 1);
    EXPECT_EQ(LanguageFilePath(false), "/srv/beacon/Bin/VelTSRLG.dat");
    ::unsetenv("BEACON_ROOT");
}

TEST(TsrLanguageFileTest, ReadsAtMostTheLimit)
{
    beacon::testing::TempDir dir;
    const std::string path = dir.Path() + "/VelTSRLG.dat";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(path, std::ios::binary) << std::string(40000, 'x');
    EXPECT_EQ(ReadLanguageFile(path).size(), kLanguageFileLimit);
    EXPECT_EQ(ErrorOf([&] { ReadLanguageFile(dir.Path() + "/missing.dat"); }),
              ErrorPair(1, -1));
    // A directory exists but cannot be read as a file, and must give the same error as a missing
    // one.
    EXPECT_EQ(ErrorOf([&] { ReadLanguageFile(dir.Path()); }), ErrorPair(1, -1));
}

TEST(TsrLanguageFileTest, FramesEndWithAnEotFrame)
{
    // A frame carries up to 255 bytes, the most its LEN byte can state. A text that fills its last
    // frame gets an empty one after it, so 510 bytes go out as 255, 255 and 0, while 300 end with
    // a frame of 45.
    const struct {
        size_t size;
        std::vector<size_t> lengths;
    } cases[] = {
        {0, {0}}, {45, {45}}, {255, {255, 0}}, {300, {255, 45}}, {510, {255, 255, 0}},
    };
    for (const auto& c : cases) {
        std::string text(c.size, '\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>(i); // control bytes included: frames go by LEN
        const std::vector<std::string> frames = LanguageFrames(text);
        // Stops the test on a wrong count, because the loop below uses the same index for frames
        // and lengths.
        ASSERT_EQ(frames.size(), c.lengths.size()) << c.size;
        std::string carried;
        for (size_t i = 0; i < frames.size(); ++i) {
            const ParsedFrame f = ParseFrame(frames[i]);
            EXPECT_EQ(f.length, c.lengths[i]) << c.size;
            // The last frame alone may have more unset.
            EXPECT_EQ(f.more, i + 1 < frames.size()) << c.size;
            carried.append(reinterpret_cast<const char*>(f.data), f.length);
        }
        EXPECT_EQ(carried, text) << c.size;
    }
}

TEST(TsrLanguageFileTest, SelectionFromTheItemText)
{
    // The first byte states how many digits follow; the separators between them are dropped and
    // the order is kept, so 4 and "3;1;7;2" give "3172". Too few digits, a count of 0 and a digit
    // outside 1 to 7 are range errors. The count is a string of its own because "\x02" followed
    // directly by a 1 would be read as one longer hex escape.
    const struct {
        std::string text;
        const char* selection; // null: a range error
    } cases[] = {
        {std::string("\x02") + "1\t2", "12"},
        {std::string("\x04") + "3;1;7;2\r", "3172"},
        {std::string("\x02") + "1\t", nullptr},
        {std::string(1, '\0'), nullptr},
        {"", nullptr},
        {std::string("\x01") + "8", nullptr},
        {std::string("\x01") + "0", nullptr},
    };
    for (const auto& c : cases) {
        // A null selection must not reach the comparison, which would build a string from it.
        if (c.selection)
            EXPECT_EQ(LanguageSelection(c.text), c.selection);
        else
            EXPECT_EQ(ErrorOf([&] { LanguageSelection(c.text); }), ErrorPair(1, 8)) << c.text;
    }
}

} // namespace
} // namespace beacon::tessera
