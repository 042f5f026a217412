// The display texts against the simulated Tessera on the in-memory pair:
// event slots, the event list and its diary-default clean-up, text
// messages, and the language upload, with the refusals that leave nothing
// reported as done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/VelTSR32/TsrEventList.h"
#include "drivers/serial/VelTSR32/TsrLanguageFile.h"
#include "drivers/serial/VelTSR32/TsrLanguageUpload.h"
#include "drivers/serial/VelTSR32/TsrTextItems.h"
#include "drivers/serial/VelTSR32/tests/TesseraConnection.h"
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

const std::string kFf(1, '\f');

// A woken connection under a fixed locale (its OEM page), with sixteen
// event slots and the meter's four languages.
struct TextBench {
    explicit TextBench(const char* locale = "en_US.UTF-8")
    {
        // getenv's pointer may not survive the setenv below, so the old value is copied first.
        // hadLocale keeps an unset LC_ALL apart from an empty one, and the destructor restores
        // whichever it was.
        const char* saved = std::getenv("LC_ALL");
        previousLocale = saved ? saved : "";
        hadLocale = saved != nullptr;
        ::setenv("LC_ALL", locale, 1);
        // Slots 1 and 2 start with events 1 and 2, the others with event 0, which stands for an
        // empty slot and ends the list reads below.
        for (int slot = 1; slot <= 16; ++slot)
            c.meter.setSetup("D," + std::to_string(slot), slot <= 2 ? std::to_string(slot) + "\tOld" : "0\tKein");
        c.meter.setSetup("Q", "2\t1\t3\t5");
    }
    ~TextBench()
    {
        if (hadLocale)
            ::setenv("LC_ALL", previousLocale.c_str(), 1);
        else
            ::unsetenv("LC_ALL");
    }
    // EnablePassword belongs here because the simulator refuses writes while locked, and the tests
    // expect no unlock commands among those they count afterwards. A failed ASSERT leaves only
    // this helper, not the calling test.
    void wake(const char* model = "210")
    {
        c.meter.setConfig(4, model);
        ASSERT_TRUE(c.com.WakeUpTessera());
        c.com.EnablePassword();
    }
    size_t sent() const { return c.meter.commands().size(); }
    // Both iterators must come from one local copy, since commands() returns a new vector on each
    // call. The min makes a start past the end give an empty result.
    std::vector<std::string> commandsFrom(size_t from) const
    {
        const auto all = c.meter.commands();
        return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
    }

    TesseraConnection c;
    std::string previousLocale;
    bool hadLocale = false;
};

// Diary defaults held in the test: the event-list write reads and writes
// them through these, and either can fail.
struct FakeDiary {
    DIARYDEFAULTREC entries[kDiaryDefaults] = {};
    int gets = 0, puts = 0;
    bool failGet = false, failPut = false;
    // The lambdas capture this, so the FakeDiary must outlive the returned calls. Nonzero means
    // failure; a failing call still copies its entries, so failure shows only in the return value.
    DiaryDefaultCalls calls()
    {
        return {[this](int16_t count, DIARYDEFAULTREC* e) {
                    ++gets;
                    std::copy(entries, entries + count, e);
                    return failGet ? 1 : 0;
                },
                [this](int16_t count, DIARYDEFAULTREC* e) {
                    ++puts;
                    std::copy(e, e + count, entries);
                    return failPut ? 1 : 0;
                }};
    }
};

// The digits of the last argument pick the languages and their order: "21" gives "Before Meal",
// then "Vor Mahlzeit". Only the number before the TAB is used from the input text, and it is also
// the return value.
TEST(TsrTextItemsTest, PutEventsWritesOneSlot)
{
    TextBench b;
    b.wake();
    const size_t before = b.sent();
    EXPECT_EQ(PutEvents(b.c.com, 3, "1\tignored names", "21"), 1);
    // The write, then the poll until the meter is ready.
    EXPECT_EQ(b.commandsFrom(before), (std::vector<std::string>{kFf + "D,3,1,Before Meal,Vor Mahlzeit", ""}));
    EXPECT_EQ(b.c.meter.setup("D,3"), "1\tBefore Meal\tVor Mahlzeit");
    // Numbers that yield no event give -1 and no traffic. Text that is not a number, or one beyond
    // 16 bits such as 70000, raises an error instead.
    for (const char* noEvent : {"7\tx", "16", "45\t", "-2\t"}) {
        const size_t now = b.sent();
        EXPECT_EQ(PutEvents(b.c.com, 4, noEvent, "2"), -1) << noEvent;
        EXPECT_EQ(b.sent(), now) << noEvent;
    }
    EXPECT_EQ(ErrorOf([&] { PutEvents(b.c.com, 4, "x\tname", "2"); }), ErrorPair(1, -1));
    EXPECT_EQ(ErrorOf([&] { PutEvents(b.c.com, 4, "\tname", "2"); }), ErrorPair(1, -1));
    EXPECT_EQ(ErrorOf([&] { PutEvents(b.c.com, 4, "70000\t", "2"); }), ErrorPair(1, 8));
}

TEST(TsrTextItemsTest, EventNamesGoInTheUserOemPage)
{
    TextBench b("de_DE.UTF-8");
    b.wake();
    EXPECT_EQ(PutEvents(b.c.com, 1, "10", "17"), 10);
    // The literals are split because a hex escape takes every hex digit that follows, so "\x81ck"
    // would swallow the c. The OEM page has 0x81 and 0x94 where Windows-1252 has 0xFC and 0xF6.
    EXPECT_EQ(b.c.meter.setup("D,1"), "10\tVor Fr\x81hst\x81" "ck\tF\x94re frukost");
    // Read back as Windows-1252.
    b.c.meter.setSetup("D,2", "0\tKein");
    EXPECT_EQ(GetTextItem(b.c.com, SI_TEXTEVENTS), "\x01" "10\tVor Fr\xFChst\xFC" "ck\tF\xF6re frukost\r");
}

TEST(TsrTextItemsTest, EventListFillsTheSlotsAndCleansTheDiaryDefaults)
{
    TextBench b;
    b.wake();
    FakeDiary diary;
    diary.entries[0].eventA = 22; // held in slot 2: kept
    diary.entries[0].eventB = 9;  // held in slot 3: kept
    diary.entries[1].eventA = 5;  // no slot holds it: cleared
    diary.entries[1].eventC = 50; // above 47: cleared
    diary.entries[7].eventD = 1;  // held: kept
    // The first byte is the number of lines, here 3; each line is an event number, a TAB, a name
    // and a CR. Slots 4 to 16, which the list does not reach, end up holding event 1.
    const std::string list = "\x03" "1\tBefore Meal\r" "22\tDrank Alcohol\r" "9\tFeel Hypo.\r";
    ASSERT_TRUE(PutEventList(b.c.com, list, diary.calls()));
    // The meter's languages are those of its "Q" reply: 2, 1, 3, 5.
    EXPECT_EQ(b.c.meter.setup("D,2"), "22\tDrank Alcohol\tAlkohol getr.\tAlcool consomm\x82\tBevuto alcool");
    EXPECT_EQ(b.c.meter.setup("D,3").substr(0, 2), "9\t");
    for (int slot = 4; slot <= 16; ++slot)
        EXPECT_EQ(b.c.meter.setup("D," + std::to_string(slot)).substr(0, 2), "1\t") << slot;
    EXPECT_EQ(diary.gets, 1);
    EXPECT_EQ(diary.puts, 1);
    EXPECT_EQ(diary.entries[0].eventA, 22);
    EXPECT_EQ(diary.entries[0].eventB, 9);
    EXPECT_EQ(diary.entries[1].eventA, 0);
    EXPECT_EQ(diary.entries[1].eventC, 0);
    EXPECT_EQ(diary.entries[7].eventD, 1);

    // Without a slot holding 22 the diary default loses it.
    ASSERT_TRUE(PutEventList(b.c.com, "\x01" "1\tBefore Meal\r", diary.calls()));
    EXPECT_EQ(diary.entries[0].eventA, 0);
    EXPECT_EQ(diary.entries[7].eventD, 1);
}

TEST(TsrTextItemsTest, FailedDiaryDefaultCallsAreReported)
{
    TextBench b;
    b.wake();
    FakeDiary failingRead;
    failingRead.failGet = true;
    EXPECT_FALSE(PutEventList(b.c.com, "\x01" "1\r", failingRead.calls()));
    // The fake copies its entries even when it fails, so only the return value can have stopped
    // the write-back here.
    EXPECT_EQ(failingRead.puts, 0);
    FakeDiary failingWrite;
    failingWrite.failPut = true;
    EXPECT_FALSE(PutEventList(b.c.com, "\x01" "1\r", failingWrite.calls()));
}

TEST(TsrTextItemsTest, BadEventListsSendNothing)
{
    // The first byte is the line count: 3 with two lines following, or 17 for sixteen slots. The
    // overrun text is 1 + 2 + 2050 + 1 = 2054 bytes. The last case has a good first line, so the
    // unchanged command count shows that the whole list is checked before any slot is written.
    const struct {
        const char* name;
        std::string text;
        ErrorPair error;
    } cases[] = {
        {"fewer lines than its count", "\x03" "1\r2\r", {5, 104}},
        {"more than sixteen events", std::string(1, '\x11') + "1\r", {5, 104}},
        {"the host's buffer overrun", "\x01" "1\t" + std::string(2050, 'x') + "\r", {5, 104}},
        {"empty", "", {5, 104}},
        {"a slot text without a number", "\x02" "1\r" "x\tname\r", {1, -1}},
    };
    for (const auto& c : cases) {
        TextBench b;
        b.wake();
        FakeDiary diary;
        const size_t before = b.sent();
        EXPECT_EQ(ErrorOf([&] { PutEventList(b.c.com, c.text, diary.calls()); }), c.error) << c.name;
        EXPECT_EQ(b.sent(), before) << c.name;
        EXPECT_EQ(diary.gets, 0) << c.name;
    }
    TextBench b;
    b.wake();
    // Two languages instead of four are refused. The error rests on the meter's own reply, so some
    // traffic has gone by then and the command count is not compared.
    b.c.meter.setSetup("Q", "2\t1");
    FakeDiary diary;
    EXPECT_EQ(ErrorOf([&] { PutEventList(b.c.com, "\x01" "1\r", diary.calls()); }), ErrorPair(1, 8));
}

TEST(TsrTextItemsTest, EventListReadsUpToTheFirstEmptySlot)
{
    TextBench b;
    b.wake();
    b.c.meter.setSetup("D,3", "9\tFeel Hypo.");
    EXPECT_EQ(GetTextItem(b.c.com, SI_TEXTEVENTS), "\x03" "1\tOld\r" "2\tOld\r" "9\tFeel Hypo.\r");
    // An empty slot 1 does not end the list: the count is still 3 although that slot now holds
    // event 0. Only the count byte is compared.
    b.c.meter.setSetup("D,1", "0\tKein");
    EXPECT_EQ(GetTextItem(b.c.com, SI_TEXTEVENTS).substr(0, 1), "\x03");
    // Sixteen full slots do not fit the host's buffer: refused, never cut.
    for (int slot = 1; slot <= 16; ++slot)
        b.c.meter.setSetup("D," + std::to_string(slot), "1\t" + std::string(250, 'n'));
    // Sixteen lines of 253 bytes (digit, TAB, 250 letters, CR) and the count byte would make 4049
    // bytes.
    EXPECT_EQ(ErrorOf([&] { GetTextItem(b.c.com, SI_TEXTEVENTS); }), ErrorPair(1, 8));
}

TEST(TsrTextItemsTest, TextMessagesBothWays)
{
    TextBench b("de_DE.UTF-8");
    b.wake();
    const size_t before = b.sent();
    ASSERT_TRUE(PutTextItem(b.c.com, SI_TEXTMESSAGES, "\x02" "1\tInsulin\r" "2\tZw\xF6lf Uhr\r", {}));
    EXPECT_EQ(b.commandsFrom(before),
              (std::vector<std::string>{kFf + "M,1,1,Insulin", "", kFf + "M,2,2,Zw\x94lf Uhr", ""}));
    b.c.meter.setSetup("M,3", "plain");
    // Unlike the event list, an empty slot does not end this one, so the count is 10. A stored
    // text without a TAB, such as "plain", comes back behind an empty number field.
    std::string expected = "\x0A" "1\tInsulin\r" "2\tZw\xF6lf Uhr\r" "\tplain\r";
    for (int slot = 4; slot <= 10; ++slot) {
        b.c.meter.setSetup("M," + std::to_string(slot), "");
        expected += "0\t\t\t\t\r"; // an empty slot
    }
    EXPECT_EQ(GetTextItem(b.c.com, SI_TEXTMESSAGES), expected);
    for (int slot = 1; slot <= 10; ++slot)
        b.c.meter.setSetup("M," + std::to_string(slot), "1\t" + std::string(250, 'm'));
    EXPECT_EQ(ErrorOf([&] { GetTextItem(b.c.com, SI_TEXTMESSAGES); }), ErrorPair(1, 8));
}

TEST(TsrTextItemsTest, BadMessageWritesSendNothing)
{
    // The first text is exactly 2048 bytes: count, 2046 letters, CR. The control byte stands in
    // the second line, so an unchanged command count shows that all lines are checked before the
    // first is sent. In the last text 0x80 is the Windows-1252 euro sign.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"2048 bytes", "\x01" + std::string(2046, 'x') + "\r"},
        {"fewer lines than its count", "\x03" "a\rb\r"},
        {"more than ten messages", "\x0B" "a\r"},
        {"a control byte in a line", "\x02" "a\r" "b\x01" "c\r"},
        {"a character the OEM page lacks", "\x01" "5 \x80\r"},
    };
    for (const auto& c : cases) {
        TextBench b;
        b.wake();
        const size_t before = b.sent();
        EXPECT_EQ(ErrorOf([&] { PutTextItem(b.c.com, SI_TEXTMESSAGES, c.text, {}); }), ErrorPair(5, 104)) << c.name;
        EXPECT_EQ(b.sent(), before) << c.name;
    }
}

// A language file in a folder of its own, registered as the driver's.
struct LanguageBench : TextBench {
    // Only the folder of the registered path matters, as the library named there is never created.
    // registry and dir are members, so both exist before this body runs.
    LanguageBench()
    {
        platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kTesseraDriverKey, "Driver", dir.Path() + "/VelTSR32.so");
        // These sizes decide the frames. For languages 1 and 2, section 0 comes to 200 + 2 x 11 +
        // 78 = 300 bytes, and section 1 to 100 + 11 + 144 = 255, as only one of its rows is asked
        // for.
        file.sections[0].before = std::string(200, 'g');
        file.sections[0].rows = {Row(1, 'a'), Row(3, 'c'), Row(2, 'b')};
        file.sections[0].after = std::string(78, 'G');
        file.sections[1].before = std::string(100, 'e');
        file.sections[1].rows = {Row(2, 'b'), Row(5, 'i')};
        // Bytes that end frames and commands travel as text: frames go by LEN.
        file.sections[1].after = std::string(140, 'E') + "\x02\x03\x04\r";
    }
    void write(const std::string& data, const char* name = "VelTSRLG.dat") const
    {
        std::ofstream(dir.Path() + "/" + name, std::ios::binary) << data;
    }
    beacon::testing::TempRegistry registry;
    beacon::testing::TempDir dir;
    LanguageFileBuilder file;
};

TEST(TsrTextItemsTest, LanguageUpload)
{
    LanguageBench b;
    b.write(b.file.build());
    b.wake();
    const size_t before = b.sent();
    LoadLanguage(b.c.com, "\x02" "1\t2");
    const auto texts = b.c.meter.languageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts.at(1), b.file.expected(0, "12"));
    EXPECT_EQ(texts.at(2), b.file.expected(1, "12"));
    std::vector<std::pair<size_t, char>> frames;
    // The cast keeps a LEN of 255 from turning negative where char is signed.
    for (const std::string& f : b.c.meter.languageFrames())
        frames.emplace_back(static_cast<uint8_t>(f[1]), f.back());
    // The 300 bytes go as 255 and 45, the second frame closing the text with EOT. The 255 bytes
    // fill one frame that still ends in ETX, so an empty frame follows to carry the EOT.
    EXPECT_EQ(frames, (std::vector<std::pair<size_t, char>>{{255, '\x03'}, {45, '\x04'}, {255, '\x03'}, {0, '\x04'}}));
    const auto commands = b.commandsFrom(before);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "@1"), 1);
    EXPECT_LT(std::find(commands.begin(), commands.end(), "@1"), std::find(commands.begin(), commands.end(), "@2"));
    EXPECT_EQ(b.c.meter.setup("7"), "1");
    // Every slot again, named in the new languages.
    EXPECT_EQ(b.c.meter.setup("D,1"), "1\tVor Mahlzeit\tBefore Meal");
    EXPECT_EQ(b.c.meter.setup("D,16"), "0\tKein Event\tNo Event");
}

// Only VelTSRLG1.dat is written, so the upload works only if model 260 leads to that name.
// Sequence 1 carries section 1 here, where the two-language upload above carried section 0.
TEST(TsrTextItemsTest, ModelVariantReadsItsOwnFile)
{
    LanguageBench b;
    b.write(b.file.build(), "VelTSRLG1.dat");
    b.wake("260");
    EXPECT_EQ(b.c.com.ModelVariant(), 1);
    LoadLanguage(b.c.com, "\x01" "2");
    EXPECT_EQ(b.c.meter.languageTexts().at(1), b.file.expected(1, "2"));
}

TEST(TsrTextItemsTest, FailedUploadsAreNeverDone)
{
    struct Case {
        const char* name;
        std::function<void(LanguageBench&)> arrange;
        ErrorPair error;
        bool sendsUpload; // whether anything reached the meter's upload
    };
    const Case cases[] = {
        {"no language file information",
         [](LanguageBench& b) {
             platform::registry::RegKey key;
             key.Open(HKEY_LOCAL_MACHINE, kTesseraDriverKey, KEY_ALL_ACCESS);
             key.DeleteValue("Driver");
         },
         {5, 501}, false},
        {"no language file", [](LanguageBench&) {}, {1, -1}, false},
        {"a damaged file", [](LanguageBench& b) { b.write(b.file.build().substr(0, 300)); }, {1, 8}, false},
        {"a file only of a header", [](LanguageBench& b) { b.write(std::string(49, '\xFF')); }, {1, 8}, false},
        {"the meter refuses a frame mid-upload",
         [](LanguageBench& b) {
             b.write(b.file.build());
             sim::Faults faults;
             // Frames count from 0, so the first 255 bytes are accepted and the 45 that would
             // close section 0 are refused. Without an accepted EOT the simulator keeps no text.
             faults.refuseUploadFrame = 1;
             b.c.meter.setFaults(faults);
         },
         {4, 501}, true},
    };
    for (const Case& c : cases) {
        LanguageBench b;
        b.wake();
        // Arranged after the wake-up, so that the fault meets LoadLanguage alone, and before the
        // command count is taken.
        c.arrange(b);
        const size_t before = b.sent();
        EXPECT_EQ(ErrorOf([&] { LoadLanguage(b.c.com, "\x02" "1\t2"); }), c.error) << c.name;
        EXPECT_TRUE(b.c.meter.languageTexts().empty()) << c.name;
        EXPECT_EQ(b.c.meter.setup("7"), "") << c.name; // the meter's language stays
        // The file is found and checked before any command goes out, so its errors leave the count
        // unchanged; a refused frame comes too late for that.
        if (!c.sendsUpload) {
            EXPECT_EQ(b.sent(), before) << c.name;
        }
    }
}

} // namespace
} // namespace beacon::tessera
