// The display texts through the driver's exports (dlopen, JX_ functions
// only), the test build against the simulated Tessera on the in-memory pair:
// text messages, the language upload and the event list, in the OEM page of
// a German user's locale.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "drivers/serial/VelTSR32/tests/TsrLanguageFileBuilder.h"
#include "drivers/serial/VelTSR32/tests/sim/TesseraMeterSimulator.h"
#include "platform/registry/RegKey.h"
#include "testing/LoadedDriver.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

namespace beacon::tessera {
namespace {

// Sends text messages, a language upload and an event list through the driver's setup calls and
// compares the result with what the simulated meter then holds. The bench constructor prepares
// everything in order: locale, registry entry, meter slots, port, driver, connection; each test
// checks the connection result before it sends anything. An item starts with a byte that gives its
// count. The caller's text is Latin and the meter's is OEM, so one letter is expected as \xF6 on
// one side and \x94 on the other.
constexpr int16_t kPort = 9;

struct TextDriverBench {
    TextDriverBench() : meter(sim::Line::Memory)
    {
        const char* saved = std::getenv("LC_ALL");
        hadLocale = saved != nullptr;
        // Copied before setenv runs, which may invalidate the pointer getenv gave.
        previousLocale = saved ? saved : "";
        ::setenv("LC_ALL", "de_DE.UTF-8", 1);
        // The folder of this path is where LanguageUpload later puts VelTSRLG.dat; the library
        // that runs is the one loaded from ../TestBin.
        platform::registry::RegPutString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\VELCOM32\\Glimra Tessera", "Driver",
                                         dir.Path() + "/VelTSR32.so");
        for (int slot = 1; slot <= 16; ++slot)
            meter.setSetup("D," + std::to_string(slot), "0\tKein");
        for (int slot = 1; slot <= 10; ++slot)
            meter.setSetup("M," + std::to_string(slot), "");
        for (int block = 1; block <= 8; ++block)
            meter.setSetup("E," + std::to_string(block), "060000\t1.0\t2.0\t0.0\t30\t1\t000030\t22\t5\t0\t0");
        meter.setSetup("Q", "1\t2\t3\t7");
        beacon::testing::pointComAt(kPort, meter.devicePath(), true);
        drv = std::make_unique<beacon::testing::LoadedDriver>("../TestBin/VelTSR32_simunlock");
        char driverName[JX_NAME_SIZE] = {}, meterName[JX_NAME_SIZE] = {};
        // Kept for the tests to check, since ASSERT_EQ cannot be used in a constructor.
        online = drv->getMtrOnline(driverName, kPort, meterName);
    }
    ~TextDriverBench()
    {
        if (hadLocale)
            ::setenv("LC_ALL", previousLocale.c_str(), 1);
        else
            ::unsetenv("LC_ALL");
    }
    // Cuts the text at its first NUL, so a list whose count byte is 0 would come back empty. A
    // failed read is reported but does not end the test.
    std::string get(int16_t item) const
    {
        char text[JX_TEXT_BUFFER_SIZE] = {};
        EXPECT_EQ(drv->getMtrSetup(item, text), 0) << item << ": " << drv->lastErrorText();
        return text;
    }

    // Members are destroyed in reverse order: the driver goes first, while the meter, the folder
    // and the registry still exist.
    beacon::testing::TempRegistry registry;
    beacon::testing::TempDir dir;
    sim::TesseraMeterSimulator meter;
    std::unique_ptr<beacon::testing::LoadedDriver> drv;
    int32_t online = 1;
    std::string previousLocale;
    bool hadLocale = false;
};

TEST(TesseraTextItems, MessagesBothWays)
{
    TextDriverBench b;
    ASSERT_EQ(b.online, 0) << b.drv->lastErrorText();
    ASSERT_EQ(b.drv->putMtrSetup(SI_TEXTMESSAGES, "\x01" "Hallo\tW\xF6rld, 5\r"), 0) << b.drv->lastErrorText();
    // The CR ends the message and is not stored. The comma, which separates the fields of a meter
    // command, becomes a semicolon and stays one when read back.
    EXPECT_EQ(b.meter.setup("M,1"), "Hallo\tW\x94rld; 5");
    const std::string text = b.get(SI_TEXTMESSAGES);
    // The count is 10, for all M slots and not just the message sent; the final "0" begins the
    // empty second slot.
    EXPECT_EQ(text.substr(0, 17), "\x0A" "Hallo\tW\xF6rld; 5\r" "0");
    EXPECT_EQ(b.drv->putMtrSetup(SI_TEXTMESSAGES, ("\x01" + std::string(2047, 'x')).c_str()), 1);
    b.drv->expectError(EC_DLL, 104);
    EXPECT_EQ(b.meter.setup("M,2"), "");
}

TEST(TesseraTextItems, LanguageUpload)
{
    TextDriverBench b;
    testing::LanguageFileBuilder file;
    // Section 0 needs two frames. Section 1 has 200 + 44 bytes and 11 from its rows, 255 in all,
    // which fills one frame exactly.
    file.sections[0].before = std::string(300, 'd');
    file.sections[1].before = std::string(200, 'e');
    file.sections[1].rows = {testing::Row(2, 'x'), testing::Row(6, 'n')};
    file.sections[1].after = std::string(44, 'E');
    std::ofstream(b.dir.Path() + "/VelTSRLG.dat", std::ios::binary) << file.build();
    ASSERT_EQ(b.online, 0) << b.drv->lastErrorText();
    EXPECT_EQ(b.get(SI_TEXTLANGUAGES), "\x04" "1\t2\t3\t7\r");
    ASSERT_EQ(b.drv->putMtrSetup(SI_TEXTLANGUAGES, "\x02" "1,2"), 0) << b.drv->lastErrorText();
    const auto texts = b.meter.languageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts.at(1), std::string(300, 'd'));
    EXPECT_EQ(texts.at(2), file.expected(1, "12"));
    EXPECT_EQ(texts.at(2).size(), 255u);
    EXPECT_EQ(b.meter.languageFrames().size(), 4u); // 255 + 45, then 255 + the empty EOT frame
    EXPECT_EQ(b.meter.setup("7"), "1");
    EXPECT_EQ(b.meter.setup("D,1"), "0\tKein Event\tNo Event");
}

TEST(TesseraTextItems, EventList)
{
    TextDriverBench b;
    ASSERT_EQ(b.online, 0) << b.drv->lastErrorText();
    // The literals are split because a hex escape swallows every hex digit after it: unsplit, the
    // c of "ck" would join \xFC.
    const int32_t result = b.drv->putMtrSetup(SI_TEXTEVENTS, "\x02" "10\tVor Fr\xFChst\xFC" "ck\r" "22\tAlkohol\r");
    EXPECT_EQ(result, 0) << b.drv->lastErrorText();
    // The diary defaults keep event 22, which slot 2 holds, and lose 5.
    for (int block = 1; block <= 8; ++block)
        EXPECT_EQ(b.meter.setup("E," + std::to_string(block)), "060000\t1.0\t2.0\t0.0\t30\t1\t000030\t22\t0\t0\t0")
            << block;
    EXPECT_EQ(b.meter.setup("D,1"), "10\tVor Fr\x81hst\x81" "ck\tBefore Brekfast\tAvant pt-d\x82j\tF\x94re frukost");
    EXPECT_EQ(b.meter.setup("D,2").substr(0, 3), "22\t");
    // Slot 16 lies past the two entries sent and holds the first one's code.
    EXPECT_EQ(b.meter.setup("D,16").substr(0, 3), "10\t");
    const std::string text = b.get(SI_TEXTEVENTS);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0], 16);
    EXPECT_EQ(text.substr(1, text.find('\r') - 1), "10\tVor Fr\xFChst\xFC" "ck\tBefore Brekfast\tAvant pt-d\xE9j\tF\xF6re frukost");
    // A list that does not hold its count sends nothing.
    EXPECT_EQ(b.drv->putMtrSetup(SI_TEXTEVENTS, "\x03" "1\r"), 1);
    b.drv->expectError(EC_DLL, 104);
    EXPECT_EQ(b.meter.setup("D,1").substr(0, 3), "10\t");
}

TEST(TesseraTextItems, EventListWithAnUnreadableDiaryDefault)
{
    TextDriverBench b;
    ASSERT_EQ(b.online, 0) << b.drv->lastErrorText();
    // Blocks 1 and 2 still read well, so event 5 surviving in block 1 shows that the reads come
    // before the first write.
    b.meter.setSetup("E,3", "060000\tx");
    EXPECT_EQ(b.drv->putMtrSetup(SI_TEXTEVENTS, "\x01" "10\tVor Fr\xFChst\xFC" "ck\r"), 1);
    b.drv->expectError(EC_RUNTIME, -1);
    // The clean-up stopped at its read: no diary default was written.
    EXPECT_EQ(b.meter.setup("E,1"), "060000\t1.0\t2.0\t0.0\t30\t1\t000030\t22\t5\t0\t0");
}

} // namespace
} // namespace beacon::tessera
