// VelBRS32 and VelBRP32 loaded with dlopen against a simulated Brisa, Lumo
// and Brisa Plus on a pseudo-terminal: connecting per model, configuration
// and set-up items, date and time writes, downloads decoded field by field,
// reset and power off; afterwards the simulator says what reached the meter.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drivers/serial/VelBRS32/tests/BrisaBench.h"

namespace beacon::brisa {
namespace {

using sim::Model;
using sim::resultText;

// Lead bytes of two commands as the simulator logs them: FF opens a set-up write, GS powers the
// meter down.
constexpr char FF = 0x0C, GS = 0x1D;

// Exports that need the meter must fail with 101 before any connect, while going offline and
// powering off succeed. The simulator must not have seen a single byte at the end.
TEST(BrisaDriver, MeterExportsNeedALink)
{
    for (const Model model : {Model::Lumo, Model::BrisaPlus}) {
        SCOPED_TRACE(driverFor(model));
        BrisaBench b(model);
        // Starts as "x" so that the empty string expected below shows that the driver cleared the
        // buffer itself.
        char text[JX_TEXT_BUFFER_SIZE] = "x";
        PARAMETERSETUPINFO setup{1, 1, 1, 1, 1};
        std::vector<MEASUREMENTREC> records;
        int16_t count = 7;
        // Braces evaluate the calls from left to right, so resetMtr is the last one before the
        // error is checked. The count of 7 and the ones in setup must come through unchanged.
        const int32_t results[] = {
            b.drv->getMtrConfig(CI_SERIALNUM, text), b.drv->getMtrSetup(SI_DATE, text),
            b.drv->putMtrSetup(SI_TIME, "101010"),   b.getParameterSetup(10, &setup),
            b.download(records, count),              b.resetMtr(RI_MEMORY),
        };
        for (const int32_t result : results) EXPECT_EQ(result, 1);
        b.expectError(EC_COMMS, 101, "Comport not Open");
        EXPECT_STREQ(text, "");
        EXPECT_EQ(count, 7);
        EXPECT_EQ(setup.sCountRecords, 1);
        // Going offline or powering off without a link is no failure.
        EXPECT_EQ(b.drv->setMtrOffline(), 0);
        EXPECT_EQ(b.setPower(PI_OFF), 0);
        b.expectError(0, 0, "");
        EXPECT_TRUE(b.meter.bytes().empty());
    }
}

// Pairs the three meters with both drivers. A driver accepts a meter only if its number stands in
// the variant's table: the Brisa Plus answers "0910", which VelBRS32 does not list, so that pair
// must end in 102 with both names empty.
TEST(BrisaDriver, ConnectAndConfigurationPerModel)
{
    const struct {
        Model model;
        const char* driver;
        int32_t result;
        const char* meterName;
        const char* driverName;
        const char* maxRecords;
    } cases[] = {
        {Model::Brisa, "VelBRS32", 0, "Glimra Brisa", "VelBRS32.DLL", "100"},
        {Model::Lumo, "VelBRS32", 0, "Glimra Lumo", "VelBRS32.DLL", "200"},
        {Model::BrisaPlus, "VelBRP32", 0, "Glimra Brisa Plus", "VelBRP32.DLL", "300"},
        {Model::BrisaPlus, "VelBRS32", 1, "", "", nullptr},
        {Model::Brisa, "VelBRP32", 1, "", "", nullptr},
        {Model::Lumo, "VelBRP32", 1, "", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + c.driverName);
        BrisaBench b(c.model, sim::Line::PseudoTerminal, c.driver);
        if (c.result == 0) BrisaBench::protocolTimeouts(); // the wake-ups are counted
        std::string meterName, driverName;
        // online() fills both name buffers with "x" beforehand, so the empty names of a refused
        // pair are the driver's work.
        ASSERT_EQ(b.online(&meterName, &driverName), c.result);
        EXPECT_EQ(meterName, c.meterName);
        EXPECT_EQ(driverName, c.driverName);
        if (c.result != 0) {
            b.expectError(EC_COMMS, 102, "Meter will not respond");
            // A refused meter leaves no link behind: the next call reports 101, port not open, and
            // no longer 102.
            EXPECT_EQ(b.config(CI_MODELNUM), "(failed)");
            b.expectError(EC_COMMS, 101, "Comport not Open");
            continue;
        }
        EXPECT_EQ(b.meter.wakeUps(), 1);
        EXPECT_EQ(b.config(CI_SWVERSION), "V1.07");
        EXPECT_EQ(b.config(CI_HWVERSION), "H2");
        EXPECT_EQ(b.config(CI_SERIALNUM), "BR1234567");
        EXPECT_EQ(b.config(CI_MAXRECORDS), c.maxRecords);
        EXPECT_EQ(b.config(CI_PARAMETERS), "1");
        EXPECT_EQ(b.config(CI_TRANSMITTIME), "(failed)");
        // EC_DLL 102 stands for an item the driver does not know, whereas 103, used in the tests
        // below, stands for one that the connected meter does not offer.
        b.expectError(EC_DLL, 102, "Feature not implemented in DLL");
        PARAMETERINFO info{};
        ASSERT_EQ(b.drv->getParameterConfig(10, &info), 0);
        EXPECT_EQ(info.sMaxRecords, std::stoi(c.maxRecords));
        EXPECT_EQ(info.sSize, 10);
        EXPECT_EQ(info.sParameterId, MP_BG);
        int32_t value = 99;
        char text[JX_TEXT_BUFFER_SIZE] = {};
        // The answer is worked out from the 99 passed in and this driver key, so the key must be
        // written before getKey is called.
        testing::writeDriverKey(0x1234u);
        ASSERT_EQ(b.drv->getKey(&value, text), 0);
        EXPECT_EQ(value, JxKeyAnswer(99, 0x1234u));
        // rfind with position 0 can match at the start alone, which makes this a prefix test: the
        // text opens with the meter's name and a comma.
        EXPECT_EQ(std::string(text).rfind(std::string(c.meterName) + ",", 0), 0u) << text;
        // A second connect closes the open link first and connects again.
        ASSERT_EQ(b.online(), 0);
        EXPECT_EQ(b.meter.wakeUps(), 2);
        ASSERT_EQ(b.drv->setMtrOffline(), 0);
        // Going offline also powers the meter down, so GS is the last command in the simulator's
        // log; after that configuration calls fail again.
        EXPECT_EQ(b.meter.commands().back(), std::string(1, GS));
        EXPECT_EQ(b.config(CI_MODELNUM), "(failed)");
    }
}

// The meter gives its date as year, month, day, unlike a result text, where the day comes first.
// Year 50 is the last to become 20xx and 51 the first to become 19xx. A text of seven characters
// passes through unchanged and a year that is not a number gives an empty text, in both cases
// without an error.
TEST(BrisaDriver, SetupItemsAndTheCenturyRule)
{
    const struct {
        const char* meterDate;
        const char* date;
    } cases[] = {
        {"040315", "20040315"}, {"990315", "19990315"}, {"500101", "20500101"}, {"510101", "19510101"},
        {"0403151", "0403151"}, {"AB0315", ""},
    };
    BrisaBench b(Model::Lumo);
    ASSERT_EQ(b.online(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meterDate);
        b.meter.setDate(c.meterDate);
        EXPECT_EQ(b.setup(SI_DATE), c.date);
        b.expectError(0, 0);
    }
    EXPECT_EQ(b.setup(SI_TIME), "143000");
    EXPECT_EQ(b.setup(SI_UNITS), "mg/dl");
    EXPECT_EQ(b.setup(SI_LANGUAGE), "(failed)");
    b.expectError(EC_DLL, 102, "Feature not implemented in DLL");
}

// A date goes out as item 1 without its century, a time as item 2. Refused texts must be caught
// before anything is sent: 530 for a wrong length, 524 for an empty date or one with a CR in it,
// 523 for the same in a time. A CR inside the text matters because CR is what closes a command on
// the line.
TEST(BrisaDriver, DateAndTimeWrites)
{
    const struct {
        int16_t item;
        const char* text;
        int32_t result;
        int16_t classId;
        int16_t number;
        const char* sent; // what the meter got after FF and a space
    } cases[] = {
        {SI_DATE, "20040315", 0, 0, 0, "1 040315"},
        {SI_TIME, "101112", 0, 0, 0, "2 101112"},
        {SI_DATE, "", 1, EC_METER, 524, nullptr},
        {SI_DATE, "2004031", 1, EC_METER, 530, nullptr},
        {SI_DATE, "2004\r315", 1, EC_METER, 524, nullptr},
        {SI_TIME, "", 1, EC_METER, 523, nullptr},
        {SI_TIME, "1011123", 1, EC_METER, 530, nullptr},
        {SI_TIME, "10\r112", 1, EC_METER, 523, nullptr},
        {SI_UNITS, "mmol/l", 1, EC_DLL, 102, nullptr},
    };
    for (const Model model : {Model::Lumo, Model::BrisaPlus}) {
        BrisaBench b(model);
        ASSERT_EQ(b.online(), 0);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(driverFor(model)) + " " + c.text);
            // Emptied per row, so that the checks below see this row's bytes alone and can demand
            // an empty log for a refused text.
            b.meter.clearLog();
            EXPECT_EQ(b.drv->putMtrSetup(c.item, c.text), c.result);
            b.expectError(c.classId, c.number);
            if (c.sent) {
                EXPECT_EQ(b.meter.writes(), std::vector<std::string>{c.sent});
                EXPECT_EQ(b.meter.commands(), std::vector<std::string>{std::string(1, FF) + " " + c.sent});
            } else {
                EXPECT_TRUE(b.meter.bytes().empty());
            }
        }
        // The refused rows that followed must not have touched what the first two wrote.
        EXPECT_EQ(b.meter.date(), "040315");
        EXPECT_EQ(b.meter.time(), "101112");
    }
    // The Brisa takes no settings and clears no results.
    BrisaBench b(Model::Brisa);
    ASSERT_EQ(b.online(), 0);
    b.meter.clearLog();
    EXPECT_EQ(b.drv->putMtrSetup(SI_DATE, "20040315"), 1);
    b.expectError(EC_DLL, 103, "Feature not implemented in meter");
    EXPECT_EQ(b.resetMtr(RI_MEMORY), 1);
    b.expectError(EC_DLL, 103, "Feature not implemented in meter");
    EXPECT_TRUE(b.meter.bytes().empty());
}

// What a result text should decode to; the numbers stand for the driver API's constants, so
// control 1 is CT_CONTROLONE and event0 36 comes from the second flag byte.
struct Expected {
    const char* date;
    const char* time;
    float value;
    int16_t range;
    int16_t control;
    int32_t flags;
    int16_t event0;
};

void expectRecord(const MEASUREMENTREC& r, const Expected& e)
{
    // The lengths are given because DecodeResult fills date and time to their full size with no
    // terminating zero.
    EXPECT_EQ(std::string(r.date, 8), e.date);
    EXPECT_EQ(std::string(r.time, 6), e.time);
    EXPECT_NEAR(r.value, e.value, 0.001);
    EXPECT_EQ(r.range, e.range);
    EXPECT_EQ(r.control, e.control);
    EXPECT_EQ(r.flags, e.flags);
    EXPECT_EQ(r.event[0], e.event0);
    // From here on, fields that DecodeResult does not set and that must keep the zero of its
    // value-initialised record.
    EXPECT_EQ(r.hypo, 0);
    EXPECT_EQ(r.insulin[0], 0.0f);
    EXPECT_EQ(r.event[1], 0);
    EXPECT_EQ(r.reference, 0);
}

// One stored result per row, sent through the whole driver. Flag byte 0x82 gives 0x40 for bit 0x80
// and 0x20 for bit 0x02, together 0x60. In mmol/l 55 becomes 55 * 1.802 = 99.11, while low and
// high stay at 9 and 601. A zero is in range on the Brisa but no measurement on the Brisa Plus,
// unless the high bit is set, which takes precedence; there a second flag byte of 0x02 raises no
// event.
TEST(BrisaDriver, DownloadsDecodeFieldByField)
{
    const struct {
        Model model;
        const char* units;
        std::string text;
        Expected expected;
    } cases[] = {
        {Model::Brisa, "mg/dl", "0123143015030400", {"20040315", "143000", 123, IR_INRANGE, 0, 0, 0}},
        {Model::Brisa, "mg/dl", "0123143015030408", {"20040315", "143000", 601, IR_HIGH, 0, 0, 0}},
        {Model::Brisa, "mg/dl", "0123143015030404", {"20040315", "143000", 9, IR_LOW, 0, 0, 0}},
        {Model::Brisa, "mg/dl", "012314301503040C", {"20040315", "143000", 123, IR_INRANGE, 0, 0x80, 0}},
        {Model::Brisa, "mg/dl", "0123143015030420", {"20040315", "143000", 123, IR_INRANGE, 1, 0, 0}},
        {Model::Brisa, "mg/dl", "0123143015030441", {"20040315", "143000", 123, IR_INRANGE, 0, 0x11, 0}},
        {Model::Brisa, "mg/dl", "0123143015039982", {"19990315", "143000", 123, IR_INRANGE, 0, 0x60, 0}},
        {Model::Brisa, "mg/dl", "0000143015030400", {"20040315", "143000", 0, IR_INRANGE, 0, 0, 0}},
        {Model::Lumo, "mmol/l", "0055143015030400", {"20040315", "143000", 99.11f, IR_INRANGE, 0, 0, 0}},
        {Model::Lumo, "mmol/l", "0055143015030404", {"20040315", "143000", 9, IR_LOW, 0, 0, 0}},
        {Model::Lumo, "mmol/l", "0055143015030408", {"20040315", "143000", 601, IR_HIGH, 0, 0, 0}},
        {Model::BrisaPlus, "mg/dl", "012314301503040001", {"20040315", "143000", 123, IR_INRANGE, 0, 0, 36}},
        {Model::BrisaPlus, "mg/dl", "000014301503040000", {"20040315", "143000", 0, IR_NOMEASUREMENT, 0, 0, 0}},
        {Model::BrisaPlus, "mg/dl", "000014301503040802", {"20040315", "143000", 601, IR_HIGH, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // On the in-memory pair: a loaded machine cannot make an echo late.
        BrisaBench b(c.model, sim::Line::Memory);
        b.meter.setUnits(c.units);
        b.meter.setResults({c.text});
        ASSERT_EQ(b.online(), 0);
        std::vector<MEASUREMENTREC> records;
        // In, the room the host has; out, the number of records delivered. The records are sized
        // from it, so it must be set before the call.
        int16_t count = 300;
        ASSERT_EQ(b.download(records, count), 0) << b.drv->lastErrorText();
        ASSERT_EQ(count, 1);
        expectRecord(records[0], c.expected);
    }
}

// Follows the count through a download: room for everything, room for three, an empty meter and a
// parameter other than MP_BG.
TEST(BrisaDriver, DownloadSelectionAndCounts)
{
    BrisaBench b(Model::Lumo);
    std::vector<std::string> texts;
    // Values rise while the minutes fall: 100 was taken at 10:12 and 111 at 10:01, so the value
    // alone tells a record's place and its age.
    for (int i = 0; i < 12; ++i) texts.push_back(resultText(100 + i, 10, 12 - i, 15, 3, 26, 0));
    b.meter.setResults(texts);
    ASSERT_EQ(b.online(), 0);
    PARAMETERSETUPINFO setup{};
    ASSERT_EQ(b.getParameterSetup(10, &setup), 0);
    EXPECT_EQ(setup.sCountRecords, 12);
    EXPECT_EQ(setup.sSize, 10);
    // The host's capacity brings all; in the meter's order, newest first.
    std::vector<MEASUREMENTREC> records;
    int16_t count = 200;
    ASSERT_EQ(b.download(records, count), 0);
    ASSERT_EQ(count, 12);
    EXPECT_EQ(records[0].value, 100.0f);
    EXPECT_EQ(records[11].value, 111.0f);
    // All twelve records come with a single command, from the first to RecordCount, without a
    // resumed download.
    EXPECT_EQ(b.meter.downloads(), std::vector<std::string>{"a 1 12"});
    // A smaller count gets the last records; nothing past it is touched.
    MEASUREMENTREC sentinel{};
    // No decoded result is negative, so a slot that still reads -5 was not written to. Six slots
    // for a count of three leave room to notice a write past the end.
    sentinel.value = -5;
    std::vector<MEASUREMENTREC> buffer(6, sentinel);
    int16_t three = 3, days = -1;
    ASSERT_EQ(b.drv->getMeasData(MP_BG, &three, &days, buffer.data(), 0, 0, FF_SORTMEAS), 0);
    ASSERT_EQ(three, 3);
    // Sorted by time the newest three come last.
    EXPECT_EQ(buffer[0].value, 102.0f);
    EXPECT_EQ(buffer[2].value, 100.0f);
    EXPECT_EQ(buffer[3].value, -5.0f);
    EXPECT_EQ(buffer[5].value, -5.0f);
    // A meter holding nothing is not asked for a download.
    b.meter.setResults({});
    // Removes the "a 1 12" of the earlier downloads from the log, which would otherwise make the
    // check for no download fail.
    b.meter.clearLog();
    int16_t none = 200;
    ASSERT_EQ(b.download(records, none), 0);
    EXPECT_EQ(none, 0);
    EXPECT_TRUE(b.meter.downloads().empty());
    // Another parameter is refused.
    int16_t n = 1, d = -1;
    EXPECT_EQ(b.drv->getMeasData(2, &n, &d, records.data(), 0, 0, 0), 1);
    b.expectError(EC_DLL, 103, "Feature not implemented in meter");
}

// Clearing the memory keeps the link, powering off ends it; the two refused requests, RI_ERROR and
// PI_ON, must change neither the stored results nor the link.
TEST(BrisaDriver, ResetAndPower)
{
    for (const Model model : {Model::Lumo, Model::BrisaPlus}) {
        SCOPED_TRACE(driverFor(model));
        BrisaBench b(model);
        // The last argument is the second flag byte: 0 for the Brisa Plus with its 18 characters,
        // -1 to leave it out for the Lumo with 16.
        b.meter.setResults({resultText(100, 1, 2, 3, 4, 5, 0, model == Model::BrisaPlus ? 0 : -1)});
        ASSERT_EQ(b.online(), 0);
        EXPECT_EQ(b.resetMtr(RI_ERROR), 1);
        b.expectError(EC_DLL, 103, "Feature not implemented in meter");
        EXPECT_EQ(b.meter.results().size(), 1u);
        ASSERT_EQ(b.resetMtr(RI_MEMORY), 0);
        EXPECT_TRUE(b.meter.results().empty());
        // "Y" is the clearing command, and nothing may follow it before the next call.
        EXPECT_EQ(b.meter.commands().back(), "Y");
        EXPECT_EQ(b.setPower(PI_ON), 1);
        b.expectError(EC_DLL, 103, "Feature not implemented in meter");
        // Shows that the refused PI_ON left the link usable, so that the 101 further down can be
        // put down to PI_OFF.
        EXPECT_EQ(b.config(CI_MODELNUM).empty(), false);
        ASSERT_EQ(b.setPower(PI_OFF), 0);
        EXPECT_EQ(b.meter.powerDowns(), 1);
        EXPECT_EQ(b.config(CI_MODELNUM), "(failed)");
        b.expectError(EC_COMMS, 101, "Comport not Open");
    }
}

} // namespace
} // namespace beacon::brisa
