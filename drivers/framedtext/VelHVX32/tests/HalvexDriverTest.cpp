// VelHVX32 loaded with dlopen against the simulated Halvex on a pseudo-terminal:
// identification, set-up, downloads, writes, deletes and resets.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drivers/framedtext/VelHVX32/tests/HalvexBench.h"

namespace beacon::halvex {
namespace {

using sim::StoredResult;

// Drops the return code. The zeroed buffer still gives a terminated, empty text if the driver
// writes nothing, so a refused item shows up as a mismatch with the text the test expects.
std::string configOf(const HalvexBench& b, int16_t item)
{
    char text[JX_TEXT_BUFFER_SIZE] = {};
    b.drv->getMtrConfig(item, text);
    return text;
}

std::string setupOf(const HalvexBench& b, int16_t item)
{
    char text[JX_TEXT_BUFFER_SIZE] = {};
    EXPECT_EQ(b.drv->getMtrSetup(item, text), 0) << item;
    return text;
}

// Reads the error the driver remembers, not the result of a particular call. It belongs directly
// after the call it is about, because a later one can replace or clear that error.
void expectError(const HalvexBench& b, int16_t classId, int16_t number)
{
    const ERRORREC e = b.drv->lastError();
    EXPECT_EQ(e.classId, classId);
    EXPECT_EQ(e.number, number);
}

// An in-range result with no doses, meal, events or flags. The driver accepts it as it stands, so
// a test that spoils one field knows which field caused the refusal.
MEASUREMENTREC written(const char* date, const char* time, float value)
{
    MEASUREMENTREC r{};
    std::memcpy(r.date, date, 8);
    std::memcpy(r.time, time, 6);
    r.value = value;
    r.range = IR_INRANGE;
    return r;
}

TEST(HalvexDriver, OnlinePerKind)
{
    struct Case {
        int kind;
        const char* model;
        const char* maxRecords;
        const char* parameters;
        // In the order the driver reports them, which for kind 1 puts triglycerides ahead of
        // cholesterol although their memories are numbered the other way round.
        std::vector<PARAMETERINFO> entries;
    };
    const Case cases[] = {
        {1, "0700", "300", "3",
         {{10, MP_BG, 300, 10, 9}, {10, MP_TRIGLYCERIDES, 10, 4, 9}, {10, MP_CHOLETROL, 10, 4, 9}}},
        {3, "0702", "320", "1", {{10, MP_HB, 320, 10, 0}}},
        {4, "0701", "300", "1", {{10, MP_BG, 300, 10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        HalvexBench b(c.kind);
        char driverName[JX_NAME_SIZE] = {}, meterName[JX_NAME_SIZE] = {};
        ASSERT_EQ(b.drv->getMtrOnline(driverName, kTestPort, meterName), 0);
        EXPECT_STREQ(driverName, "VelHVX32.dll");
        EXPECT_STREQ(meterName, "Halvex Dravo");
        EXPECT_EQ(configOf(b, CI_MODELNUM), c.model);
        EXPECT_EQ(configOf(b, CI_MAXRECORDS), c.maxRecords);
        EXPECT_EQ(configOf(b, CI_PARAMETERS), c.parameters);
        EXPECT_EQ(configOf(b, CI_SWVERSION), "12.34");
        EXPECT_EQ(configOf(b, CI_SERIALNUM), "98765432");
        EXPECT_EQ(configOf(b, CI_TRANSMITTIME), "10");
        // The temporary vector lives until the end of the full expression, so its buffer outlasts
        // the call that writes into it.
        EXPECT_EQ(b.drv->getMtrConfig(CI_HWVERSION, std::vector<char>(JX_TEXT_BUFFER_SIZE).data()), 1);
        expectError(b, EC_DLL, JX_ERR_DLL_NOT_IN_METER);
        // Room for the kind with the most entries; the other kinds fill one, and the loop compares
        // no more than the case lists.
        std::vector<PARAMETERINFO> entries(3);
        ASSERT_EQ(b.drv->getParameterConfig(10, entries.data()), 0);
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(entries[i].sParameterId, c.entries[i].sParameterId);
            EXPECT_EQ(entries[i].sMaxRecords, c.entries[i].sMaxRecords);
            EXPECT_EQ(entries[i].sTransferTime, c.entries[i].sTransferTime);
            EXPECT_EQ(entries[i].sNumberFreeEvents, c.entries[i].sNumberFreeEvents);
        }
        EXPECT_EQ(b.drv->getParameterConfig(9, entries.data()), 1);
        expectError(b, EC_DLL, JX_ERR_DLL_ARGUMENT_SIZE);
    }
}

TEST(HalvexDriver, SetupReadAndWritten)
{
    HalvexBench b(1);
    ASSERT_EQ(b.online(), 0);
    EXPECT_EQ(setupOf(b, SI_DATE), "20240517");
    EXPECT_EQ(setupOf(b, SI_TIME), "143000");
    EXPECT_EQ(setupOf(b, SI_LANGUAGE), "2");
    EXPECT_EQ(setupOf(b, SI_DATEFORMAT), "1");
    EXPECT_EQ(setupOf(b, SI_PATIENTID), "12345678");

    ASSERT_EQ(b.drv->putMtrSetup(SI_DATE, "20250203"), 0);
    std::vector<uint8_t> ps = b.meter.parameterSet();
    // The set begins with hour, minute, day, month and year. The year here counts from 1996, so
    // 2025 is 29, whereas the year code of a stored result counts from 1995. The time of 14:30 has
    // to survive the change of date.
    EXPECT_EQ(std::vector<uint8_t>(ps.begin(), ps.begin() + 5), (std::vector<uint8_t>{14, 30, 3, 2, 29}));
    ASSERT_EQ(b.drv->putMtrSetup(SI_TIME, "081500"), 0);
    ps = b.meter.parameterSet();
    EXPECT_EQ(std::vector<uint8_t>(ps.begin(), ps.begin() + 5), (std::vector<uint8_t>{8, 15, 3, 2, 29}));
    ASSERT_EQ(b.drv->putMtrSetup(SI_DATEFORMAT, "2"), 0);
    ps = b.meter.parameterSet();
    // The text value and the stored byte differ: format "2" is kept as 0 in byte 5.
    EXPECT_EQ(ps[5], 0);
    EXPECT_EQ(ps.size(), 16u); // the other settings went back unchanged
    EXPECT_EQ(ps[15], 5);
    ASSERT_EQ(b.drv->putMtrSetup(SI_PATIENTID, "4711"), 0);
    ps = b.meter.parameterSet();
    // Shorter identifiers are filled with zeros on the left to eight digits, then packed two to a
    // byte: 4711 becomes 00004711.
    EXPECT_EQ(std::vector<uint8_t>(ps.begin() + 7, ps.begin() + 11), (std::vector<uint8_t>{0x00, 0x00, 0x47, 0x11}));
}

TEST(HalvexDriver, BadSetupValuesAreRefusedBeforeAnythingIsSent)
{
    HalvexBench b(1);
    ASSERT_EQ(b.online(), 0);
    const std::vector<uint8_t> before = b.meter.parameterSet();
    // Forgets the commands of identification, so whatever is listed afterwards was sent by a
    // refused write.
    b.meter.clearCommands();
    struct Case {
        int16_t item;
        const char* value;
    };
    // The years sit just outside what the year byte holds: 1995 lies before its start in 1996, and
    // 2252 - 1996 = 256 is one more than a byte can carry. "2025020" is a digit short, and 30
    // February has the right form but no place in the calendar.
    const Case cases[] = {
        {SI_DATE, "20250230"}, {SI_DATE, "19951231"}, {SI_DATE, "22520101"}, {SI_DATE, "2025020"},
        {SI_TIME, "246000"},   {SI_TIME, "12a000"},   {SI_DATEFORMAT, "3"},  {SI_PATIENTID, "123456789"},
        {SI_PATIENTID, "-5"},  {SI_PATIENTID, "12x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.drv->putMtrSetup(c.item, c.value), 1) << c.value;
        expectError(b, EC_DLL, JX_ERR_DLL_INVALID_PARAMETER);
    }
    EXPECT_TRUE(b.meter.commands().empty());
    EXPECT_EQ(b.meter.parameterSet(), before);
    // The language can be read but not written, which is a different error from a bad value: "1"
    // itself is not what is wrong.
    EXPECT_EQ(b.drv->putMtrSetup(SI_LANGUAGE, "1"), 1);
    expectError(b, EC_DLL, JX_ERR_DLL_NOT_IN_DLL);
}

TEST(HalvexDriver, DownloadsEachMemoryFieldByField)
{
    HalvexBench b(1);
    // Codes as the meter stores them: dose 9 is (9 - 1) / 2 = 4.0 units and dose 3 is 1.0, units 4
    // with meal factor 12 is (4 - 1) * 12 = 36, and event 10 is reported as a felt hypo instead of
    // an event. The last result has no year, so its date would depend on the day the test runs and
    // is not compared.
    b.meter.setMemory(0, {
                             {.year = 2024, .month = 5, .day = 1, .hour = 7, .minute = 5, .value = 0, .range = 0},
                             {.year = 2024, .month = 5, .day = 2, .hour = 8, .minute = 10, .value = 140, .range = 1,
                              .meal = 2, .units = 4, .event = 10, .dose1 = 9, .dose2 = 3},
                             {.year = 0, .month = 1, .day = 3, .hour = 9, .minute = 0, .value = 55, .range = 2,
                              .event = 3, .tempWarning = true, .control1 = true},
                         });
    b.meter.setMemory(1, {{.year = 2024, .month = 4, .day = 9, .hour = 12, .minute = 0, .value = 201, .dose1 = 9}});
    b.meter.setMemory(2, {});
    ASSERT_EQ(b.online(), 0);

    std::vector<MEASUREMENTREC> records(320);
    int16_t count = 320, days = -1;
    ASSERT_EQ(b.drv->getMeasData(MP_BG, &count, &days, records.data(), 12, 0, 0), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::string(records[0].date, 8), "20240501");
    // The meter stored range 0, but a value of 0 overrules whatever the range field says.
    EXPECT_EQ(records[0].range, IR_NOMEASUREMENT);
    EXPECT_EQ(std::string(records[1].time, 6), "081000");
    EXPECT_EQ(records[1].value, 140.0f);
    EXPECT_EQ(records[1].range, IR_HIGH);
    EXPECT_EQ(records[1].hypo, HI_FEELHYPO);
    EXPECT_EQ(records[1].event[0], 0);
    EXPECT_EQ(records[1].carbohydrates, 36);
    EXPECT_EQ(records[1].diet, DI_BEFOREMAIN);
    EXPECT_EQ(records[1].insulin[0], 4.0f);
    EXPECT_EQ(records[1].insulin[1], 1.0f);
    EXPECT_EQ(records[2].range, IR_LOW);
    EXPECT_EQ(records[2].event[0], -3);
    EXPECT_EQ(records[2].control, CT_CONTROLONE);
    EXPECT_EQ(records[2].flags & FI_TEMPWARNING, FI_TEMPWARNING);
    EXPECT_EQ(records[2].flags >> 16, 12);

    // count is both input and output. Without setting it again, the 3 left by the last download
    // would be the limit for the next one.
    count = 320;
    ASSERT_EQ(b.drv->getMeasData(MP_CHOLETROL, &count, &days, records.data(), 12, 0, 0), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(records[0].value, 201.0f);
    EXPECT_EQ(records[0].insulin[0], 0.0f); // doses belong to glucose results only
    count = 320;
    ASSERT_EQ(b.drv->getMeasData(MP_TRIGLYCERIDES, &count, &days, records.data(), 12, 0, 0), 0);
    // An empty memory is a success with no records, not an error.
    EXPECT_EQ(count, 0);
    // The caller gets at most its count: the latest ones.
    count = 2;
    ASSERT_EQ(b.drv->getMeasData(MP_BG, &count, &days, records.data(), 12, 0, 0), 0);
    EXPECT_EQ(count, 2);

    std::vector<PARAMETERSETUPINFO> setup(3);
    ASSERT_EQ(b.drv->get<PFN_JX_GetParameterSetup>("JX_GetParameterSetup")(10, setup.data()), 0);
    // These entries follow the memory numbers, with cholesterol second, unlike
    // JX_GetParameterConfig, which puts triglycerides second. Match them by sParameterId, not by
    // index.
    EXPECT_EQ(setup[0].sParameterId, MP_BG);
    EXPECT_EQ(setup[0].sCountRecords, 3);
    EXPECT_EQ(setup[1].sParameterId, MP_CHOLETROL);
    EXPECT_EQ(setup[1].sCountRecords, 1);
    EXPECT_EQ(setup[2].sCountRecords, 0);
}

TEST(HalvexDriver, WrittenResultsReadBack)
{
    HalvexBench b(4);
    ASSERT_EQ(b.online(), 0);
    std::vector<MEASUREMENTREC> out = {written("20240101", "080000", 90), written("20240102", "090000", 1023)};
    // More than the units field can hold: with meal factor 10 this is 10 units, and the field ends
    // at 7, which stands for 6. It is cut without an error and reads back as 60, unlike a value or
    // dose out of range, which is refused.
    out[0].carbohydrates = 100;
    out[0].hypo = HI_FEELHYPO;
    out[1].insulin[0] = 31.0f;
    out[1].range = IR_HIGH;
    auto putMeasData = b.drv->get<PFN_JX_PutMeasData>("JX_PutMeasData");
    ASSERT_EQ(putMeasData(MP_BG, 2, out.data(), 10, 0), 0);
    // The block begins with the last record.
    EXPECT_EQ(b.meter.memoryBytes(0).size(), 16u);
    const std::vector<uint8_t> stored = b.meter.memoryBytes(0);
    // The value fills the top ten bits of the first word: two in byte 2 and eight in byte 3.
    // Finding 1023 in the first eight bytes proves that the record of 2 January leads the block.
    EXPECT_EQ(stored[2] >> 6 | stored[3] << 2, 1023);

    std::vector<MEASUREMENTREC> back(320);
    int16_t count = 320, days = -1;
    // Sorting brings the older record to the front, although it was written behind the newer one.
    ASSERT_EQ(b.drv->getMeasData(MP_BG, &count, &days, back.data(), 10, 0, FF_SORTMEAS), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::string(back[0].date, 8), "20240101");
    EXPECT_EQ(back[0].carbohydrates, 60); // units field 7 at the ceiling
    EXPECT_EQ(back[0].hypo, HI_FEELHYPO);
    EXPECT_EQ(back[1].value, 1023.0f);
    EXPECT_EQ(back[1].insulin[0], 31.0f);
    EXPECT_EQ(back[1].range, IR_HIGH);
}

TEST(HalvexDriver, WritesTheFieldsCannotHoldAreRefused)
{
    HalvexBench b(1);
    ASSERT_EQ(b.online(), 0);
    b.meter.setMemory(0, {{.year = 2024, .month = 1, .day = 1, .value = 77}});
    const std::vector<uint8_t> before = b.meter.memoryBytes(0);
    auto putMeasData = b.drv->get<PFN_JX_PutMeasData>("JX_PutMeasData");
    // One more than the 300 glucose results kind 1 holds. Eleven of the same records also exceed
    // the 10 of its cholesterol memory.
    std::vector<MEASUREMENTREC> many(301, written("20240101", "080000", 90));
    MEASUREMENTREC record = written("20240101", "080000", 90);
    struct Case {
        const char* name;
        int16_t parameter;
        int16_t count;
        MEASUREMENTREC* records;
        // Null for the cases where the count alone is wrong. The others change the shared record,
        // which the loop puts back before the next case so that one fault cannot hide behind
        // another.
        void (*spoil)(MEASUREMENTREC&);
    };
    const Case cases[] = {
        {"count 0", MP_BG, 0, &record, nullptr},
        {"count above the memory", MP_BG, 301, many.data(), nullptr},
        {"count above a small memory", MP_CHOLETROL, 11, many.data(), nullptr},
        {"value above 1023", MP_BG, 1, &record, [](MEASUREMENTREC& r) { r.value = 1024; }},
        {"dose above 31 units", MP_BG, 1, &record, [](MEASUREMENTREC& r) { r.insulin[1] = 31.5f; }},
        {"no calendar date", MP_BG, 1, &record, [](MEASUREMENTREC& r) { std::memcpy(r.date, "20230229", 8); }},
        {"year the code cannot hold", MP_BG, 1, &record, [](MEASUREMENTREC& r) { std::memcpy(r.date, "00000000", 8); }},
    };
    b.meter.clearCommands();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MEASUREMENTREC saved = record;
        if (c.spoil) c.spoil(record);
        EXPECT_EQ(putMeasData(c.parameter, c.count, c.records, 10, 0), 1);
        expectError(b, EC_DLL, JX_ERR_DLL_INVALID_PARAMETER);
        record = saved;
    }
    EXPECT_TRUE(b.meter.commands().empty());
    // Checks come before the first command, so a refused write leaves the results already in the
    // meter as they were.
    EXPECT_EQ(b.meter.memoryBytes(0), before);
    // A parameter this kind does not store is an error when written, whereas deleting one succeeds
    // without sending anything.
    EXPECT_EQ(putMeasData(MP_KETONES, 1, &record, 10, 0), 1);
    expectError(b, EC_DLL, JX_ERR_DLL_NOT_IN_METER);
}

TEST(HalvexDriver, DeleteResetAndPowerOff)
{
    HalvexBench b(1);
    for (int m = 0; m < 3; ++m) b.meter.setMemory(m, {{.month = 1, .day = 1, .value = 100}});
    ASSERT_EQ(b.online(), 0);
    auto deleteData = b.drv->get<PFN_JX_DeleteParameterData>("JX_DeleteParameterData");
    auto reset = b.drv->get<PFN_JX_ResetMtr>("JX_ResetMtr");
    auto power = b.drv->get<PFN_JX_SetPower>("JX_SetPower");
    b.meter.clearCommands();
    EXPECT_EQ(deleteData(MP_TRIGLYCERIDES), 0);
    EXPECT_TRUE(b.meter.memoryBytes(2).empty());
    EXPECT_FALSE(b.meter.memoryBytes(0).empty());
    EXPECT_EQ(deleteData(MP_HB), 0); // not stored by this kind: nothing sent
    // The literal is split because a hex escape takes every hex digit that follows: "\x18D2" would
    // read D and 2 as part of the number.
    EXPECT_EQ(b.meter.commands(), std::vector<std::string>{"\x18" "D2"});
    b.meter.clearCommands();
    EXPECT_EQ(reset(RI_MEMORY), 0);
    // Clearing goes through the parameters in the order of the kind's entries, so triglycerides in
    // memory 2 are deleted before cholesterol in memory 1.
    EXPECT_EQ(b.meter.commands(), (std::vector<std::string>{"\x18" "D0", "\x18" "D2", "\x18" "D1"}));
    EXPECT_EQ(reset(RI_ERROR), 0);
    EXPECT_EQ(reset(RI_COMPLETE), 0);
    // Both calls above succeed, yet the meter counts a single reset.
    EXPECT_EQ(b.meter.resets(), 1);
    EXPECT_EQ(reset(RI_DEFAULTS), 1);
    expectError(b, EC_DLL, JX_ERR_DLL_NOT_IN_METER);

    // The meter now leaves the reset command without an answer, which must come back as a
    // communication error and not as success. The fault is lifted again before the power calls.
    b.meter.setFaults({.unansweredCan = 'R'});
    EXPECT_EQ(reset(RI_COMPLETE), 1);
    expectError(b, EC_COMMS, JX_ERR_COMMS_ERROR);
    b.meter.setFaults({});

    EXPECT_EQ(power(PI_ON), 1);
    expectError(b, EC_DLL, JX_ERR_DLL_NOT_IN_METER);
    EXPECT_EQ(power(PI_OFF), 0);
    EXPECT_EQ(b.meter.signOffs(), 1);
    // The refused PI_ON left an error behind; the successful power-off has to clear it.
    expectError(b, EC_NONE, 0);
}

TEST(HalvexDriver, KeyLeavesTheLastErrorAlone)
{
    HalvexBench b(4);
    ASSERT_EQ(b.online(), 0);
    std::vector<PARAMETERINFO> entries(1);
    // Plants an error on purpose: size 9 is refused, and this is what the last line must still
    // find.
    EXPECT_EQ(b.drv->getParameterConfig(9, entries.data()), 1);
    int32_t value = 1234;
    char identification[JX_TEXT_BUFFER_SIZE] = {};
    // No answer without the installation's key.
    EXPECT_EQ(b.drv->getKey(&value, identification), 1);
    // A refused call must leave the caller's number alone, since the same variable goes into the
    // second attempt as its input.
    EXPECT_EQ(value, 1234);
    testing::writeDriverKey(0x5EC0A7E1u);
    EXPECT_EQ(b.drv->getKey(&value, identification), 0);
    EXPECT_EQ(value, JxKeyAnswer(1234, 0x5EC0A7E1u));
    EXPECT_NE(std::string(identification).find("Halvex"), std::string::npos);
    // Neither the failed nor the successful key call may touch the remembered error, unlike
    // JX_SetPower, whose success clears it.
    expectError(b, EC_DLL, JX_ERR_DLL_ARGUMENT_SIZE);
}

} // namespace
} // namespace beacon::halvex
