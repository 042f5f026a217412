// The texts of the Tessera's list settings: what a meter reply does to an
// entry (empty fields keep it, bad ones leave it whole), and what goes out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/TErrorObj.h"
#include "drivers/serial/VelTSR32/TsrSetupRecords.h"
#include "drivers/serial/VelTSR32/tests/TsrErrorOf.h"

namespace beacon::tessera {
namespace {

TEST(TsrSetupRecordsTest, DiaryRepliesIntoAnEntry)
{
    struct Case {
        const char* name;
        const char* reply;
        int16_t classId; // 0: reads
        int16_t number;
        int16_t carbohydrates; // afterwards
        const char* startTime;
    };
    // Carbohydrates are the fifth field. For "0700" the expected start shows that the rest of the
    // old text is cleared: left in place, the "00" of "050000" would make it "070000". In the
    // failing cases the start is good and comes first, yet the old one must remain, so nothing may
    // be stored before the whole reply has been read.
    const Case cases[] = {
        {"all fields", "070000\t1\t2\t3\t45\t1\t1\t0\t0\t0\t0", 0, 0, 45, "070000"},
        {"a CR ends the last field", "070000\t1\t2\t3\t46\t1\t1\t0\t0\t0\t7\r", 0, 0, 46, "070000"},
        {"fields missing at the end", "0700", 0, 0, 12, "0700"},
        {"a long start is cut", "07000099\t\t\t\t47", 0, 0, 47, "070000"},
        {"carbohydrates beyond 16 bits", "070000\t1\t2\t3\t40000", EC_RUNTIME, 8, 12, "050000"},
        {"a sign alone", "070000\t1\t2\t3\t-", EC_RUNTIME, -1, 12, "050000"},
        {"a dose that is no number", "070000\t1.0.0", EC_RUNTIME, -1, 12, "050000"},
    };
    for (const Case& c : cases) {
        // The entry starts with values that no reply contains, so a kept field can be told from
        // one written anew.
        DIARYDEFAULTREC e{};
        e.carbohydrates = 12;
        std::memcpy(e.startTime, "050000", 6);
        serialdrv::TErrorObj error;
        try {
            ReadDiaryDefault(3, c.reply, e);
        } catch (const std::exception& ex) {
            error.SetFromException(ex);
        }
        EXPECT_EQ(error.ClassId, c.classId) << c.name << ": " << error.Message;
        EXPECT_EQ(error.Number, c.number) << c.name;
        EXPECT_EQ(e.carbohydrates, c.carbohydrates) << c.name;
        // A six-character start fills the compared length without a terminator, hence the bounded
        // strnlen.
        EXPECT_EQ(std::string(e.startTime, strnlen(e.startTime, 6)), c.startTime) << c.name;
        // The block number comes from the argument, not from the reply, and it too is set only on
        // success.
        EXPECT_EQ(e.timeBlockNo, c.classId == 0 ? 3 : 0) << c.name;
    }
}

TEST(TsrSetupRecordsTest, ValuesSent)
{
    DIARYDEFAULTREC e{};
    std::memcpy(e.startTime, "2130", 5);
    e.dose1 = 10.04f;
    e.dose2 = -1.0f;
    e.dose4 = 9.0f; // not sent
    e.carbohydrates = 255;
    e.exerciseDuration = 13000;
    e.eventD = 47;
    // Doses go out with one decimal, so 10.04 becomes 10.0, and the duration is padded to six
    // digits. The start is sent as it stands, without padding.
    EXPECT_EQ(DiaryDefaultValue(e), "2130,10.0,-1.0,0.0,255,0,013000,0,0,0,47");

    TIMEBLOCKREC block{};
    std::memcpy(block.timeFrom, "07:45", 6);
    // The time comes from the entry, with its colon dropped and zeros added to six digits; it
    // replaces the first field of the meter's text. The later fields are the meter's own, with
    // tabs turned into commas and the empty one kept in its place.
    EXPECT_EQ(TimeBlockSetting(3, block, "0700\t1.0\t\t2"), "3,074500,1.0,,2");
    EXPECT_EQ(TimeBlockSetting(3, block, "0700"), "3,074500");
    // The meter's own tail may not carry a byte that ends the command.
    EXPECT_THROW(TimeBlockSetting(3, block, "0700\t1\rR"), serialdrv::ETesseraMtrException);
}

TEST(TsrSetupRecordsTest, ProfileSegmentsCloseAtTwelve)
{
    // Even with a count of 0 the date and time are taken from the first entry, so the array cannot
    // be empty.
    BASALPROFILEREC none[1] = {};
    std::memcpy(none[0].date, "20240517", 8);
    std::memcpy(none[0].time, "0800", 4);
    std::string closing;
    for (int i = 0; i < 12; ++i)
        closing += ",240000,0.0";
    EXPECT_EQ(BasalProfileText(none, 0), "20240517,0800,0" + closing);
    // The array has one entry, so the count must be refused before entries are read by it.
    EXPECT_THROW(BasalProfileText(none, 13), serialdrv::ERangeError);
    // A comma inside the time would shift the fields after it.
    std::memcpy(none[0].time, "08,00", 5);
    EXPECT_THROW(BasalProfileText(none, 0), serialdrv::ETesseraDLLException);
}

TEST(TsrSetupRecordsTest, IntegerValuesAndFieldTexts)
{
    using testing::ErrorOf;
    using testing::ErrorPair;
    // The form is judged before the range: "70000x" is no number (-1) rather than too large (8),
    // while twenty digits are still a number out of range. Leading blanks and a plus sign, which
    // strtol would take, are refused.
    const struct {
        const char* text;
        ErrorPair error;
    } numbers[] = {
        {"-32768", {0, 0}}, {"32767", {0, 0}}, {"32768", {1, 8}}, {"99999999999999999999", {1, 8}},
        {"", {1, -1}},      {"12x", {1, -1}},  {"70000x", {1, -1}}, {" 1", {1, -1}}, {"+1", {1, -1}},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(ErrorOf([&] { IntegerValue(n.text, INT16_MIN, INT16_MAX); }), n.error) << n.text;
    EXPECT_EQ(IntegerValue("-17", INT16_MIN, INT16_MAX), -17);

    // A field sent inside a write takes neither a control byte nor a ",".
    for (const char* bad : {"a,b", "a\rR", "\t"})
        EXPECT_EQ(ErrorOf([&] { RequireFieldText(bad); }), ErrorPair(5, 104)) << bad;
    // 0xFC is negative where char is signed, so a plain comparison with the control range would
    // wrongly refuse it.
    EXPECT_EQ(ErrorOf([&] { RequireFieldText("07:00; \xFC"); }), ErrorPair(0, 0));
}

} // namespace
} // namespace beacon::tessera
