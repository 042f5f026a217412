// The meter's set-up end to end: CoMeter over the real driver host with the
// Solenne and Ravel drivers against their simulated meters.
#include "CoMeterEndToEndTest.h"

#include <cstdlib>

namespace velmeter::testsupport {
namespace {

using platform::sys::MakeDate;

// A Ravel of the 2200 series with targets, insulin settings and a language.
const MeterProfile kRavelSetup = {
    {{"1", "R1.0"}, {"3", "SN42"}, {"4", "2200"}, {"5", "30"}, {"6", "1000"}, {"7", "R7"}},
    {{"1", "240131"}, {"2", "083000"}, {"3", "mg/dL"}, {"4", "70"}, {"5", "180"}, {"6", "50"}, {"7", "2"},
     {"F", "1"}, {"G", "1\t2\t0\t0"}},
    {'C', 'S', '`', 'a', 0x0C, 'Z'}};

using CoMeterSetupEndToEndTest = CoMeterEndToEndTest;

// A put date is checked on the simulated meter itself and then read back, so a value that stayed
// in the object without reaching the meter would not pass.
TEST_F(CoMeterSetupEndToEndTest, SolenneDateAndTimeAndWhatItLacks)
{
    Solenne(1);
    ComPtr<IConnection> object = Create();
    Connect(object, 1);
    ComPtr<ISetup> setup = object.As<ISetup>();
    DATE when = 0;
    ASSERT_EQ(setup->GetDateTime(&when), S_OK);
    EXPECT_DOUBLE_EQ(when, MakeDate(2024, 1, 31, 8, 30, 0));
    ASSERT_EQ(setup->PutDateTime(MakeDate(2004, 3, 5, 14, 7, 9)), S_OK);
    // Item 1 holds the date as yymmdd and item 2 the time as hhmmss, so 5 March 2004 at 14:07:09
    // becomes 040305 and 140709.
    EXPECT_EQ(meter->setup("1"), "040305");
    EXPECT_EQ(meter->setup("2"), "140709");
    ASSERT_EQ(setup->GetDateTime(&when), S_OK);
    EXPECT_DOUBLE_EQ(when, MakeDate(2004, 3, 5, 14, 7, 9));

    // The clock writes above are dropped from the record, so that the 0x0C check at the end covers
    // only the calls from here on.
    meter->clearCommands();
    double high = -1, low = -1, hypo = -1;
    EXPECT_EQ(setup->GetBGTargets(&high, &low, &hypo), S_MTR_NOT_SUPPORTED);
    // Puts of targets and of time blocks return S_OK here although the meter takes nothing; the
    // command check at the end shows that no write went out.
    EXPECT_EQ(setup->PutBGTargets(180, 70, 60), S_OK);
    _S_TIME_BLOCK* blocks = nullptr;
    // Starts at -1 so that the 0 checked below can only come from the call.
    std::int16_t count = -1;
    EXPECT_EQ(setup->GetTimeBlocks(&blocks, &count), S_OK); // the driver reports no blocks
    EXPECT_EQ(count, 0);
    EXPECT_EQ(blocks, nullptr);
    std::vector<_S_TIME_BLOCK> day(8);
    // Block i + 1 starts at 6 + 2 * i hours, given as a fraction of a day: i = 0 gives 0.25
    // (06:00) and i = 7 gives 20 / 24 (20:00).
    for (int i = 0; i < 8; ++i) day[static_cast<std::size_t>(i)] = {static_cast<_E_TIME_BLOCK>(i + 1), (6 + 2 * i) / 24.0};
    EXPECT_EQ(setup->PutTimeBlocks(day.data(), 8), S_OK);
    _S_METER_OPTIONS options{};
    options.eDateFmt = DATFMT_EURO;
    options.eTimeFmt = TIMFMT_24HR;
    options.eDecimalFmt = DECFMT_PERIOD;
    options.eInsulinIncmnt = INSINC_HALF_UNIT;
    // It lacks every option: nothing is written, and the caller hears so.
    EXPECT_EQ(setup->PutMeterOptions(&options), S_MTR_NOT_SUPPORTED);
    for (const std::string& command : meter->commands()) {
        // An empty command reads as the terminating null here, which is not 0x0C, so no length
        // check is needed.
        EXPECT_NE(command[0], 0x0C) << "nothing is written";
    }
    // An item the meter lacks is no error: not even the calls that return S_MTR_NOT_SUPPORTED may
    // leave a log entry.
    EXPECT_TRUE(env.Log().empty());
}

// The first two dates carry the time 14:07:09, which differs from the meter's 08:30:00, so a time
// written alone would show in item 2.
TEST_F(CoMeterSetupEndToEndTest, SolenneClockIsSetWholeOrNotAtAll)
{
    // The Solenne holds years 2000 to 2099 only: its driver refuses any
    // other date as an invalid parameter, and the time must not go alone.
    const struct {
        const char* name;
        // A DATE counts days from 30 December 1899, so 0.0 also lies before the year 2000.
        DATE when;
    } cases[] = {
        {"last day of 1999", MakeDate(1999, 12, 31, 14, 7, 9)},
        {"first day of 2100", MakeDate(2100, 1, 1, 14, 7, 9)},
        {"the zero date", 0.0},
    };
    Solenne(1);
    ComPtr<IConnection> object = Create();
    Connect(object, 1);
    ComPtr<ISetup> setup = object.As<ISetup>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        meter->clearCommands();
        // The log grows from case to case, so each case counts from its own start. One more entry,
        // for the date, means that the time left none of its own.
        const std::size_t logged = env.Log().size();
        EXPECT_EQ(setup->PutDateTime(c.when), E_MTR_METER_ERR);
        EXPECT_EQ(meter->setup("1"), "240131");
        EXPECT_EQ(meter->setup("2"), "083000");
        for (const std::string& command : meter->commands()) {
            EXPECT_NE(command[0], 0x0C) << "nothing is written";
        }
        ASSERT_EQ(env.Log().size(), logged + 1);
        // rfind with position 0 can match only at the start, which makes this a prefix test; the
        // rest of the entry is left open.
        EXPECT_EQ(env.Log().back().rfind("E_MTR_METER_ERR\tPutMtrSetup(SI_DATE) Class: 5, ID: 104", 0), 0u)
            << env.Log().back();
    }
    // A date it holds still sets both.
    ASSERT_EQ(setup->PutDateTime(MakeDate(2099, 12, 31, 23, 59, 58)), S_OK);
    // The year keeps two digits, so 2099 is stored as 99.
    EXPECT_EQ(meter->setup("1"), "991231");
    EXPECT_EQ(meter->setup("2"), "235958");
}

TEST_F(CoMeterSetupEndToEndTest, RavelTargetsInsulinAndLanguage)
{
    Simulate(kRavelSetup, kRavelDriver, 1, {});
    ComPtr<IConnection> object = Create();
    Connect(object, 1);
    ComPtr<ISetup> setup = object.As<ISetup>();

    _S_TIME_BLOCK* blocks = nullptr;
    std::int16_t count = -1;
    meter->clearCommands();
    EXPECT_EQ(setup->GetTimeBlocks(&blocks, &count), S_MTR_NOT_SUPPORTED);
    EXPECT_EQ(blocks, nullptr);

    meter->clearCommands();
    // The fraction is lost on the way to the meter: 180.4 is stored as 180 and read back as 180.0,
    // which is why the exact comparisons below hold.
    ASSERT_EQ(setup->PutBGTargets(180.4, 70.0, 60.0), S_OK);
    std::vector<std::string> writes;
    for (const std::string& command : meter->commands()) {
        // Dropping the 0x0C and the TAB leaves the item number alone, so the list shows which
        // items were written and in what order.
        if (!command.empty() && command[0] == 0x0C) writes.push_back(command.substr(2)); // after the TAB
    }
    // Items 5, 4 and 6 hold the high, low and hypo targets, in the order of the arguments.
    EXPECT_EQ(writes, (std::vector<std::string>{"5", "4", "6"}));
    EXPECT_EQ(meter->setup("5"), "180");
    EXPECT_EQ(meter->setup("4"), "70");
    EXPECT_EQ(meter->setup("6"), "60");
    double high = 0, low = 0, hypo = 0;
    ASSERT_EQ(setup->GetBGTargets(&high, &low, &hypo), S_OK);
    EXPECT_EQ(high, 180.0);
    EXPECT_EQ(low, 70.0);
    EXPECT_EQ(hypo, 60.0);

    std::int32_t user = -1;
    ASSERT_EQ(setup->PutInsulinStatus(0), S_OK);
    ASSERT_EQ(setup->GetInsulinStatus(&user), S_OK);
    EXPECT_EQ(user, 0);

    _E_INSULIN types[3] = {INSULIN_REGULAR, INSULIN_NPH, INSULIN_HUMALOG};
    ASSERT_EQ(setup->PutInsulinTypes(types, 3), S_OK);
    // Item G has four slots parted by TABs. Three types go in, the fourth slot is filled with 0,
    // and it reads back as INSULIN_NONE, so the count below is 4 and not 3.
    EXPECT_EQ(meter->setup("G"), "10\t11\t14\t0");
    _E_INSULIN* read = nullptr;
    ASSERT_EQ(setup->GetInsulinTypes(&read, &count), S_OK);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(std::vector<_E_INSULIN>(read, read + 4),
              (std::vector<_E_INSULIN>{INSULIN_REGULAR, INSULIN_NPH, INSULIN_HUMALOG, INSULIN_NONE}));
    // The array was allocated for the caller, who has to free it with the COM task allocator.
    CoTaskMemFree(read);

    ASSERT_EQ(setup->PutLanguage(MTRLANG_FRENCH), S_OK);
    EXPECT_EQ(meter->setup("7"), "3");
    // Checked before the fault goes in, since the refused put below adds an entry of its own.
    EXPECT_TRUE(env.Log().empty());

    beacon::framedtext::sim::Faults refusing;
    refusing.refuseData = true;
    meter->setFaults(refusing);
    EXPECT_EQ(setup->PutInsulinTypes(types, 3), S_MTR_OUT_OF_RANGE);
    // Comparing the whole log also proves that the refusal was logged once only.
    EXPECT_EQ(env.Log(), std::vector<std::string>{"0xFCA000C\tPutMtrSetup(SI_INSULINTYPES)"});
}

// The fake driver keeps what is put in its store and reads it back from there.
TEST_F(CoMeterSetupEndToEndTest, FakeTimeBlocksRoundTripAndMissingList)
{
    const std::string store = env.Root() + "/store";
    ASSERT_EQ(std::system(("mkdir -p '" + store + "'").c_str()), 0);
    // The later scripts add lines to this one, so the store and the configuration stay the same
    // while only PutTimeBlocks changes.
    const std::string script = "store " + store + "\nconfig.4 1800\nconfig.3 SN1\nconfig.10 8\n";
    Fake(script);
    ComPtr<IConnection> object = Create();
    Connect(object, 1);
    ComPtr<ISetup> setup = object.As<ISetup>();
    std::vector<_S_TIME_BLOCK> day(8);
    for (int i = 0; i < 8; ++i) {
        day[static_cast<std::size_t>(i)] = {static_cast<_E_TIME_BLOCK>(i + 1), (6 + 2 * i) / 24.0};
    }
    ASSERT_EQ(setup->PutTimeBlocks(day.data(), 8), S_OK);
    _S_TIME_BLOCK* blocks = nullptr;
    std::int16_t count = 0;
    ASSERT_EQ(setup->GetTimeBlocks(&blocks, &count), S_OK);
    ASSERT_EQ(count, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(blocks[i].eTimeBlk, i + 1) << i;
        // 1e-9 of a day is under a tenth of a millisecond, enough room for rounding on the way
        // through the store.
        EXPECT_NEAR(blocks[i].dtStartTime, (6 + 2 * i) / 24.0, 1e-9) << i;
    }
    CoTaskMemFree(blocks);

    // This scripted driver error must end as S_OK without a log entry, unlike the crash that
    // follows.
    install->FakeScript(script + "fail JX_PutTimeBlocks\nerror 5 105 0 no time blocks\n");
    EXPECT_EQ(setup->PutTimeBlocks(day.data(), 8), S_OK);
    EXPECT_TRUE(env.Log().empty());

    install->FakeScript(script + "crash JX_PutTimeBlocks\n");
    EXPECT_EQ(setup->PutTimeBlocks(day.data(), 8), E_MTR_VELCOM_EXCEPTION);
    // ASSERT and not EXPECT, because the next check reads entry 0.
    ASSERT_EQ(env.Log().size(), 1u);
    EXPECT_EQ(env.Log()[0].rfind("E_MTR_VELCOM_EXCEPTION\tCMeterSetup::PutTimeBlocks: Caught unhandled exception "
                                 "from VELCOM PutTimeBlocks().",
                                 0),
              0u);
    std::int32_t user = -1;
    // After the crash the object treats the meter as offline, so even a call that has nothing to
    // do with time blocks is turned down.
    EXPECT_EQ(setup->GetInsulinStatus(&user), E_MTR_METER_OFFLINE);
}

} // namespace
} // namespace velmeter::testsupport
