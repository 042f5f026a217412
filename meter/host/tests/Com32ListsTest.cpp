// The driver calls of ICom32 beyond connecting: single items, texts both
// ways, the host lists read, added to and put back, and the room a read gives
// the driver. The fake driver keeps what it is given in its store and reads
// its records from there, so a put followed by a read shows both directions.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Com32Fixture.h"
#include "platform/registry/RegKey.h"

namespace velcom32 {
namespace {

using testsupport::Text;
using namespace VELCOM32Lib;

// Tests steer the fake driver through its script and look at its store directory: the calls file
// shows what reached it, and the record files show what was put or supply what a read returns.
class Com32ListsTest : public testsupport::Com32Fixture {
protected:
    // Connects "Meter A" with the script and the store line.
    void Connect(const std::string& script = "")
    {
        Script(script);
        ASSERT_EQ(Online("Meter A"), 0);
    }
    // The store line is repeated in each script, so notes and records stay in the same place when
    // a test changes the script. This may be done while connected: the next driver call follows
    // the new text.
    void Script(const std::string& script) const { install_.Script("store " + install_.Store() + "\n" + script); }
    // The fake driver's notes, one line per call it noted.
    std::vector<std::string> Calls() const
    {
        // A missing file gives an empty list, so "no call" needs no special case after
        // ForgetCalls.
        std::ifstream in(install_.Store() + "/calls");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Tests call this after connecting, so that only the calls under test are counted. Removing a
    // file that is not there is no error.
    void ForgetCalls() const { std::filesystem::remove(install_.Store() + "/calls"); }
    // Writes the records as raw bytes with no header, replacing the file, so R must be a plain
    // record type and the file's size is the record count times sizeof(R). The stream is a
    // temporary and closes at the end of the statement, which makes the file complete before the
    // driver reads it.
    template <class R>
    void Keep(const std::string& name, const std::vector<R>& records) const
    {
        std::ofstream(install_.Store() + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * sizeof(R)));
    }
    // Returns the bytes as stored, or an empty string when the driver has kept nothing under that
    // name.
    std::string Kept(const std::string& name) const
    {
        std::ifstream in(install_.Store() + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// Fills a fixed-width field as drivers do: the rest is zeroed, a longer text is cut at N, and a
// text of exactly N characters leaves no terminator.
template <std::size_t N>
void Set(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text, std::min(N, std::strlen(text)));
}

// Takes each function through three states: no driver, a driver that succeeds, and the same driver
// told to fail. The HRESULT is S_OK in all three; only nCallResult and the stored error tell them
// apart.
TEST_F(Com32ListsTest, SingleItemCallsReachTheDriverAndReportItsError)
{
    using Method = std::function<HRESULT(ICom32*, std::int32_t*)>;
    // The function name serves both as the script's target and as the expected first word of the
    // driver's note.
    struct Case {
        const char* function;
        Method call;
    };
    const std::vector<Case> cases = {
        {"JX_ResetMtr", [](ICom32* c, std::int32_t* r) { return c->ResetMtr(RI_MEMORY, r); }},
        {"JX_SetPower", [](ICom32* c, std::int32_t* r) { return c->SetPower(PI_OFF, r); }},
        {"JX_DeleteParameterData", [](ICom32* c, std::int32_t* r) { return c->DeleteParameterData(MP_BG, r); }},
    };
    for (const Case& c : cases) {
        std::int32_t result = -1;
        // No driver connected: the host has no function to call.
        ASSERT_EQ(c.call(com_.Get(), &result), S_OK);
        EXPECT_EQ(result, 1) << c.function;
        // Class and text of this error come from the host, since no driver is there to ask.
        EXPECT_EQ(Error().sNumber, 105) << c.function;
        EXPECT_EQ(Message(), "Function not Available") << c.function;

        Connect();
        ForgetCalls();
        ASSERT_EQ(c.call(com_.Get(), &result), S_OK);
        EXPECT_EQ(result, 0) << c.function;
        ASSERT_EQ(Calls().size(), 1u) << c.function;
        // A note is the function's name followed by its arguments; only the part before the first
        // space is compared. With no space, find gives npos and the whole line is taken.
        EXPECT_EQ(Calls()[0].substr(0, Calls()[0].find(' ')), c.function);

        // The error line's first two numbers come back as sClassId 4 and sNumber 527, and its
        // trailing text as the message. The driver stays connected while its script changes.
        Script(std::string("fail ") + c.function + "\nerror 4 527 0 Number out of range\n");
        ASSERT_EQ(c.call(com_.Get(), &result), S_OK);
        EXPECT_EQ(result, 1) << c.function;
        EXPECT_EQ(Error().sClassId, 4) << c.function;
        EXPECT_EQ(Error().sNumber, 527) << c.function;
        EXPECT_EQ(Message(), "Number out of range") << c.function;
        // Leaves no driver loaded, which the first check of the next pass depends on.
        ASSERT_EQ(com_->SetMtrOffline(&result), S_OK);
    }
}

TEST_F(Com32ListsTest, TextsCrossInWindows1252AndLongOrForeignOnesAreRefused)
{
    // Byte E9 is é in Windows-1252; the caller must receive it as that character, which is C3 A9
    // once converted to UTF-8.
    Connect("config.3 S\xe9rie 12\n");
    BSTR text = nullptr;
    std::int32_t result = -1;
    ASSERT_EQ(com_->GetMtrConfig(CI_SERIALNUM, &text, &result), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Text(text), "S\xc3\xa9rie 12");
    SysFreeString(text);
    text = nullptr;

    struct Case {
        std::string value;
        std::int32_t result;
    };
    // The euro sign takes three bytes in UTF-8 but has a code in Windows-1252, so it crosses. 2047
    // characters are accepted and 2048 refused. The last text is a Chinese character with no
    // Windows-1252 code, so it is refused although it is short.
    const std::vector<Case> cases = {
        {"\xe2\x82\xac 5", 0},
        {std::string(2047, 'x'), 0},
        {std::string(2048, 'x'), 1},
        {"\xe4\xb8\xad", 1},
    };
    for (const Case& c : cases) {
        BSTR value = platform::com::AllocBstr(c.value);
        ASSERT_EQ(com_->PutMtrSetup(SI_PATIENTNAME, value, &result), S_OK);
        SysFreeString(value);
        EXPECT_EQ(result, c.result) << c.value.size();
        if (c.result != 0) {
            // This message comes from the host's conversion; the script sets no error here.
            EXPECT_EQ(Message(), "Conversion error!!");
            continue;
        }
        ASSERT_EQ(com_->GetMtrSetup(SI_PATIENTNAME, &text, &result), S_OK);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Text(text), c.value);
        SysFreeString(text);
        // Reset because the next read is handed the address of this variable and must not find a
        // freed string in it.
        text = nullptr;
    }
    // The refused texts left the last one put in place.
    EXPECT_EQ(Kept("MtrSetup11"), std::string(2047, 'x'));
}

// Most lists go through the same round: clear, add, put, then read back from the driver's store.
// Values differ from field to field, so that a swapped or dropped field shows up in the
// comparison.
TEST_F(Com32ListsTest, ListsPutAndReadBackEveryField)
{
    // Items answered with 2 give the reads below room for two entries. The basal and diary reads
    // therefore report 2 although one record was put.
    Connect("config.9 2\nconfig.10 2\nconfig.12 2\n");
    std::int32_t result = -1;
    std::int16_t count = 0;

    // Parameter set-up: added, put, read back.
    ASSERT_EQ(com_->ParameterSetupClear(&result), S_OK);
    // The last field is derived from the identifier so that the records differ: MP_KETONES is 2,
    // which gives the 200 expected from the second record below.
    for (std::int16_t id : {MP_BG, MP_KETONES}) {
        PARAMETERSETUPINFO setup{10, id, 70, 180, static_cast<std::int16_t>(id * 100)};
        ASSERT_EQ(com_->ParameterSetupRecordAdd(setup, &result), S_OK);
        ASSERT_EQ(result, 0);
    }
    ASSERT_EQ(com_->PutParameterSetup(&result), S_OK);
    ASSERT_EQ(result, 0);
    // Emptied between put and read, so the two records found afterwards can only have come from
    // the driver.
    ASSERT_EQ(com_->ParameterSetupClear(&result), S_OK);
    ASSERT_EQ(com_->GetParameterSetup(&count, &result), S_OK);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(count, 2);
    PARAMETERSETUPINFO setup{};
    // Positions count from 1, so 2 is the second record.
    ASSERT_EQ(com_->GetParameterSetupRecordAt(2, &setup, &result), S_OK);
    EXPECT_EQ(setup.sParameterId, MP_KETONES);
    EXPECT_EQ(setup.sHighTarget, 180);
    EXPECT_EQ(setup.sCountRecords, 200);

    // Parameter configuration: read only.
    Keep("ParameterConfig", std::vector<PARAMETERINFO>{{10, MP_BG, 500, 3, 0}, {10, MP_HBA1C, 20, 1, 2}});
    // The records were written straight into the store, which tests the reading direction alone.
    ASSERT_EQ(com_->GetParameterConfig(&count, &result), S_OK);
    ASSERT_EQ(count, 2);
    PARAMETERINFO config{};
    ASSERT_EQ(com_->GetParameterConfigRecordAt(2, &config, &result), S_OK);
    EXPECT_EQ(config.sParameterId, MP_HBA1C);
    EXPECT_EQ(config.sNumberFreeEvents, 2);

    // Time blocks.
    ASSERT_EQ(com_->TimeBlocksClear(&result), S_OK);
    for (auto [from, to] : {std::pair{"06:00", "11:00"}, std::pair{"11:00", "17:30"}}) {
        BSTR f = platform::com::AllocBstr(from), t = platform::com::AllocBstr(to);
        ASSERT_EQ(com_->TimeBlocksRecordAdd(f, t, &result), S_OK);
        EXPECT_EQ(result, 0);
        // Freed right after the add, so the list must hold its own copy of the texts for the put
        // that follows.
        SysFreeString(f);
        SysFreeString(t);
    }
    ASSERT_EQ(com_->PutTimeBlocks(&result), S_OK);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(com_->GetTimeBlocks(&count, &result), S_OK);
    ASSERT_EQ(count, 2);
    BSTR from = nullptr, to = nullptr;
    ASSERT_EQ(com_->GetTimeBlocksRecordAt(2, &from, &to, &result), S_OK);
    EXPECT_EQ(Text(from), "11:00");
    EXPECT_EQ(Text(to), "17:30");
    SysFreeString(from);
    SysFreeString(to);

    // Basal profile 3.
    ASSERT_EQ(com_->BasalProfileClear(&result), S_OK);
    BASALPROFILSETUPINFO basal{platform::com::AllocBstr("20260301"), platform::com::AllocBstr("073000"), IT_HUMALOG,
                               1.25f, platform::com::AllocBstr("07:30")};
    ASSERT_EQ(com_->BasalProfilesRecordAdd(basal, &result), S_OK);
    EXPECT_EQ(result, 0);
    // The profile number is the same in the put and the get; the fake driver keeps profiles in
    // separate files named after it, as the end of a later test shows with BasalProfiles1.
    ASSERT_EQ(com_->PutBasalProfiles(3, &result), S_OK);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(com_->GetBasalProfiles(3, &count, &result), S_OK);
    ASSERT_EQ(count, 2); // room for CI_MAXPROFILEENTRIES entries, the second empty
    BASALPROFILSETUPINFO back{};
    ASSERT_EQ(com_->GetBasalProfilesRecordAt(1, &back, &result), S_OK);
    EXPECT_EQ(Text(back.wsDate), "20260301");
    EXPECT_EQ(Text(back.wsTime), "073000");
    EXPECT_EQ(back.sInsulinType, IT_HUMALOG);
    // Compared exactly, since the rate is only copied and 1.25 has an exact binary form.
    EXPECT_EQ(back.fFlowRate, 1.25f);
    EXPECT_EQ(Text(back.wsStartTime), "07:30");
    for (BSTR b : {basal.wsDate, basal.wsTime, basal.wsStartTime, back.wsDate, back.wsTime, back.wsStartTime}) {
        SysFreeString(b);
    }

    // Diary defaults.
    ASSERT_EQ(com_->DiaryDefaultsClear(&result), S_OK);
    // 90000 does not fit in 16 bits, so it shows that the duration keeps its full width. The four
    // events have different negative values, which shows up a wrong order or a lost sign.
    DIARYDEFAULTINFO diary{2, platform::com::AllocBstr("113000"), 1.5f, 2.5f, 3.5f, 4.5f, 48, EI_HARD, 90000,
                           -1, -2, -3, -4};
    ASSERT_EQ(com_->DiaryDefaultsRecordAdd(diary, &result), S_OK);
    EXPECT_EQ(result, 0);
    SysFreeString(diary.wsStartTime);
    ASSERT_EQ(com_->PutDiaryDefaults(&result), S_OK);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(com_->GetDiaryDefaults(&count, &result), S_OK);
    ASSERT_EQ(count, 2);
    DIARYDEFAULTINFO day{};
    ASSERT_EQ(com_->GetDiaryDefaultsAt(1, &day, &result), S_OK);
    EXPECT_EQ(day.sTimeBlockNo, 2);
    EXPECT_EQ(Text(day.wsStartTime), "113000");
    EXPECT_EQ(day.fDose4, 4.5f);
    EXPECT_EQ(day.sCarbohydrates, 48);
    EXPECT_EQ(day.nExerciseDuration, 90000);
    EXPECT_EQ(day.sEventD, -4);
    SysFreeString(day.wsStartTime);

    // Measurements: added and put (a read of them is the download).
    ASSERT_EQ(com_->MeasDataClear(&result), S_OK);
    // Zeroed first, so the fields not set below go to the driver as 0 and not as stray memory.
    MEASUREMENTINFO m{};
    m.wsDate = platform::com::AllocBstr("20260102");
    m.wsTime = platform::com::AllocBstr("081500");
    m.wsInjectionPlace = platform::com::AllocBstr("Bauch");
    m.fValue = 123.0f;
    m.arsEvent[3] = -7;
    m.nFlags = FI_MODIFIED;
    ASSERT_EQ(com_->MeasDataRecordAdd(&m, &result), S_OK);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(com_->PutMeasData(MP_BG, 12, 0, &result), S_OK);
    ASSERT_EQ(result, 0);
    const std::string put = Kept("Measurements");
    // One record was added, so the file must be exactly one record long.
    ASSERT_EQ(put.size(), sizeof(MEASUREMENTREC));
    MEASUREMENTREC sent{};
    // Copied into a real record because the string's bytes need not be aligned for one.
    std::memcpy(&sent, put.data(), sizeof sent);
    // Fixed-width text again: the date fills its eight characters, and only the first five of the
    // injection place are compared.
    EXPECT_EQ(std::string(sent.date, 8), "20260102");
    EXPECT_EQ(std::string(sent.injectionPlace, 5), "Bauch");
    EXPECT_EQ(sent.value, 123.0f);
    EXPECT_EQ(sent.event[3], -7);
    EXPECT_EQ(sent.flags, FI_MODIFIED);
    SysFreeString(m.wsDate);
    SysFreeString(m.wsTime);
    SysFreeString(m.wsInjectionPlace);
}

// The three histories get different lengths (3, 1 and 2 records), and the two sharing a record
// type get different rates as well, so a read that filled the wrong list would be noticed.
TEST_F(Com32ListsTest, PumpHistoriesAreReadIntoTheirLists)
{
    Connect();
    BOLUSREC bolus{};
    Set(bolus.date, "20260105");
    Set(bolus.time, "121500");
    bolus.insulinType = IT_REGULAR;
    bolus.dose = 4.5f;
    TEMPBASALREC temp{};
    Set(temp.date, "20260106");
    Set(temp.time, "220000");
    Set(temp.duration, "01:30");
    temp.rate = 0.8f;
    Keep("Bolus", std::vector<BOLUSREC>{bolus, bolus, bolus});
    Keep("TempBasal", std::vector<TEMPBASALREC>{temp});
    // The vector above already holds its own copy at 0.8, so this change reaches only the square
    // wave records.
    temp.rate = 2.0f;
    Keep("SqWaveBolus", std::vector<TEMPBASALREC>{temp, temp});

    std::int32_t result = -1;
    std::int16_t count = 0;
    ASSERT_EQ(com_->GetBolus(&count, 0, &result), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(count, 3);
    BOLUSINFO b{};
    // Position 3 is the last one, which shows that the whole history arrived and not just its
    // start.
    ASSERT_EQ(com_->GetBolusRecordAt(3, &b, &result), S_OK);
    EXPECT_EQ(Text(b.wsDate), "20260105");
    EXPECT_EQ(Text(b.wsTime), "121500");
    EXPECT_EQ(b.sInsulinType, IT_REGULAR);
    EXPECT_EQ(b.fDose, 4.5f);
    SysFreeString(b.wsDate);
    SysFreeString(b.wsTime);

    // Temporary basal and square wave use the same info type, so one loop can check both, given
    // each pair of read and record methods.
    struct Case {
        const char* name;
        std::function<HRESULT(std::int16_t*, std::int32_t*)> get;
        std::function<HRESULT(std::int16_t, TEMPBASALINFO*, std::int32_t*)> at;
        std::int16_t count;
        float rate;
    };
    const std::vector<Case> cases = {
        {"temporary basal", [&](std::int16_t* n, std::int32_t* r) { return com_->GetTempBasal(n, 0, r); },
         [&](std::int16_t p, TEMPBASALINFO* i, std::int32_t* r) { return com_->GetTempBasalRecordAt(p, i, r); }, 1,
         0.8f},
        {"square wave", [&](std::int16_t* n, std::int32_t* r) { return com_->GetSqWaveBolus(n, 0, r); },
         [&](std::int16_t p, TEMPBASALINFO* i, std::int32_t* r) { return com_->GetSqWaveBolusRecordAt(p, i, r); }, 2,
         2.0f},
    };
    for (const Case& c : cases) {
        count = 0;
        ASSERT_EQ(c.get(&count, &result), S_OK);
        EXPECT_EQ(count, c.count) << c.name;
        TEMPBASALINFO info{};
        ASSERT_EQ(c.at(c.count, &info, &result), S_OK);
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_EQ(Text(info.wsDuration), "01:30") << c.name;
        EXPECT_EQ(info.fRate, c.rate) << c.name;
        SysFreeString(info.wsDate);
        SysFreeString(info.wsTime);
        SysFreeString(info.wsDuration);
        // One past the end is refused through nCallResult, with the HRESULT still S_OK.
        ASSERT_EQ(c.at(c.count + 1, &info, &result), S_OK);
        EXPECT_EQ(result, 1) << c.name;
    }

    // A driver without the pump exports.
    testsupport::Register("Meter Plain", "VelFAKEPLAIN32.so", 7);
    // The meter was registered while the server was running and Meter A was connected, and must
    // still be found by name without going offline first.
    ASSERT_EQ(Online("Meter Plain"), 0);
    ASSERT_EQ(com_->GetBolus(&count, 0, &result), S_OK);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Error().sClassId, 5);
    EXPECT_EQ(Error().sNumber, 105);
    EXPECT_EQ(Message(), "Function not Available");
    // The three records read from Meter A must be gone, not served as if they belonged to the new
    // meter.
    ASSERT_EQ(com_->GetBolusRecordAt(1, &b, &result), S_OK);
    EXPECT_EQ(result, 1);
}

// A list has three states here: not yet existing, existing but empty after a clear, and filled.
// Adding needs one of the last two, putting needs the last.
TEST_F(Com32ListsTest, ListsThatDoNotExistOrAreEmptyAreNeitherAddedToNorPut)
{
    Connect();
    std::int32_t result = -1;
    PARAMETERSETUPINFO setup{10, 1, 2, 3, 4};
    MEASUREMENTINFO m{};
    BASALPROFILSETUPINFO basal{};
    DIARYDEFAULTINFO diary{};
    // Never filled nor cleared: no add.
    EXPECT_EQ(com_->ParameterSetupRecordAdd(setup, &result), S_OK);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(com_->MeasDataRecordAdd(&m, &result), S_OK);
    EXPECT_EQ(result, 1);

    // Never filled or cleared, or cleared: no put, and the driver never asked.
    using Put = std::function<HRESULT(std::int32_t*)>;
    // Kept in a table because the same five puts run twice, before and after the lists are
    // cleared.
    const std::vector<std::pair<const char*, Put>> puts = {
        {"parameter set-up", [&](std::int32_t* r) { return com_->PutParameterSetup(r); }},
        {"time blocks", [&](std::int32_t* r) { return com_->PutTimeBlocks(r); }},
        {"basal", [&](std::int32_t* r) { return com_->PutBasalProfiles(1, r); }},
        {"diary", [&](std::int32_t* r) { return com_->PutDiaryDefaults(r); }},
        {"measurements", [&](std::int32_t* r) { return com_->PutMeasData(1, 12, 0, r); }},
    };
    // Drops the notes made while connecting; the check after the second round then covers both
    // rounds of puts.
    ForgetCalls();
    for (const auto& [name, put] : puts) {
        EXPECT_EQ(put(&result), S_OK);
        EXPECT_EQ(result, 1) << name;
    }
    // Clearing succeeds on a list that did not exist and creates it empty. The adds further down
    // rely on this.
    for (Put clear : {Put([&](std::int32_t* r) { return com_->ParameterSetupClear(r); }),
                      Put([&](std::int32_t* r) { return com_->TimeBlocksClear(r); }),
                      Put([&](std::int32_t* r) { return com_->BasalProfileClear(r); }),
                      Put([&](std::int32_t* r) { return com_->DiaryDefaultsClear(r); }),
                      Put([&](std::int32_t* r) { return com_->MeasDataClear(r); })}) {
        EXPECT_EQ(clear(&result), S_OK);
        EXPECT_EQ(result, 0);
    }
    for (const auto& [name, put] : puts) {
        EXPECT_EQ(put(&result), S_OK);
        EXPECT_EQ(result, 1) << name;
    }
    EXPECT_TRUE(Calls().empty());

    // Texts of the wrong length: refused, the list unchanged.
    struct Case {
        const char* date;
        const char* time;
        const char* start;
        std::int32_t result;
    };
    // Each refused row differs from the accepted first one in a single length: "07:30:" has 6
    // characters and "7:30" has 4 instead of 5, "2026031" has 7 instead of 8, and "0730000" has 7
    // instead of 6.
    const Case cases[] = {
        {"20260301", "073000", "07:30", 0},
        {"20260301", "073000", "07:30:", 1},
        {"20260301", "073000", "7:30", 1},
        {"2026031", "073000", "07:30", 1},
        {"20260301", "0730000", "07:30", 1},
    };
    for (const Case& c : cases) {
        basal.wsDate = platform::com::AllocBstr(c.date);
        basal.wsTime = platform::com::AllocBstr(c.time);
        basal.wsStartTime = platform::com::AllocBstr(c.start);
        EXPECT_EQ(com_->BasalProfilesRecordAdd(basal, &result), S_OK);
        EXPECT_EQ(result, c.result) << c.start;
        if (c.result != 0) {
            EXPECT_EQ(Message(), "Conversion error!!");
        }
        SysFreeString(basal.wsDate);
        SysFreeString(basal.wsTime);
        SysFreeString(basal.wsStartTime);
    }
    // The diary's start time is six characters, unlike the five of a basal profile: "11300" and
    // "1130000" are one short and one over.
    for (const char* start : {"113000", "11300", "1130000"}) {
        diary.wsStartTime = platform::com::AllocBstr(start);
        EXPECT_EQ(com_->DiaryDefaultsRecordAdd(diary, &result), S_OK);
        EXPECT_EQ(result, std::strlen(start) == 6 ? 0 : 1) << start;
        SysFreeString(diary.wsStartTime);
    }
    EXPECT_EQ(com_->PutBasalProfiles(1, &result), S_OK);
    EXPECT_EQ(result, 0);
    // Five adds were tried and one accepted, so the stored file is exactly one record long.
    EXPECT_EQ(Kept("BasalProfiles1").size(), sizeof(BASALPROFILEREC));
}

// The room a read gives the driver: the caller's count when above 0, else
// the driver's CI_MAXRECORDS, never above 1680; what the item says decides
// whether the driver is asked at all.
TEST_F(Com32ListsTest, ReadsGiveTheDriverTheCallersRoomOrItsOwnMaximum)
{
    // "asked" goes in as the caller's count and "count" is what must come back in the same
    // variable. The error numbers are checked only for rows whose result is not 0, so successful
    // rows leave them out.
    struct Case {
        const char* name;
        std::string script;
        std::int16_t asked;
        std::int32_t result;
        std::int16_t count;
        const char* told; // the count the driver was called with, or "" for no call
        std::int16_t classId = 0;
        std::int16_t number = 0;
    };
    // Row by row: a caller's 30 wins over an item of 20; with 0 the item's 20 is used; with -1 the
    // item's 5000 is cut to 1680, as is a caller's 2000. An item of 40000 is above 32767 and
    // counts as an error even though the caller gave 10. In the last two rows the driver is
    // called, but the count it returns lies outside the room, so the read fails and 0 comes back.
    const std::vector<Case> cases = {
        {"caller's count", "records 50\n", 10, 0, 10, "10"},
        {"caller's count above the item", "records 50\nconfig.6 20\n", 30, 0, 30, "30"},
        {"item when the caller gives none", "records 50\nconfig.6 20\n", 0, 0, 20, "20"},
        {"at most 1680", "records 2000\nconfig.6 5000\n", -1, 0, 1680, "1680"},
        {"caller above 1680", "records 2000\n", 2000, 0, 1680, "1680"},
        {"empty item: no call", "records 50\nconfig.6 \n", 10, 0, 0, ""},
        {"item 0: no call", "records 50\nconfig.6 0\n", 0, 0, 0, ""},
        {"item no number", "records 50\nconfig.6 many\n", 10, 1, 0, "", 1, -1},
        {"item too big for 16 bits", "records 50\nconfig.6 40000\n", 10, 1, 0, "", 1, -1},
        {"item fails", "fail JX_GetMtrConfig\nerror 5 103 0 Feature not implemented in Meter\n", 10, 1, 0, "", 5,
         103},
        {"count back above the room", "records 50\ncount.over 1\n", 10, 1, 0, "10", 5, 107},
        {"count back below 0", "records 50\ncount.negative 1\n", 10, 1, 0, "10", 5, 107},
    };
    for (const Case& c : cases) {
        Connect(c.script);
        // Asking for the item leaves no note, so what is counted below is the call for the data
        // itself.
        ForgetCalls();
        std::int16_t count = c.asked, days = -1;
        std::int32_t result = -1;
        ASSERT_EQ(com_->GetMeasData(MP_BG, &count, &days, 12, 0, FF_SORTMEAS, &result), S_OK);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
        const std::vector<std::string> calls = Calls();
        // An empty text means that the driver must not have been asked for data.
        if (*c.told) {
            ASSERT_EQ(calls.size(), 1u) << c.name;
            EXPECT_EQ(calls[0], std::string("JX_GetMeasData ") + c.told + " none") << c.name;
        } else {
            EXPECT_TRUE(calls.empty()) << c.name;
        }
        if (c.result != 0) {
            EXPECT_EQ(Error().sClassId, c.classId) << c.name;
            EXPECT_EQ(Error().sNumber, c.number) << c.name;
        }
        // Zeroed so that the strings are null when the record is refused; SysFreeString does
        // nothing with a null pointer.
        MEASUREMENTINFO m{};
        ASSERT_EQ(com_->GetMeasDataRecordAt(1, &m, &result), S_OK);
        // The list must agree with the count reported: a first record exists exactly when the
        // count is above 0.
        EXPECT_EQ(result, c.count > 0 ? 0 : 1) << c.name;
        SysFreeString(m.wsDate);
        SysFreeString(m.wsTime);
        SysFreeString(m.wsInjectionPlace);
        // Each row starts from a fresh connection with its own script.
        ASSERT_EQ(com_->SetMtrOffline(&result), S_OK);
    }
}

TEST_F(Com32ListsTest, AHelperDyingInAListCallIsAServerFault)
{
    // GetTimeBlocks asks for a configuration item before the data, so the helper ends in that
    // first question.
    Connect("crash JX_GetMtrConfig\n");
    std::int16_t count = 0;
    std::int32_t result = -1;
    EXPECT_EQ(com_->GetTimeBlocks(&count, &result), RPC_E_SERVERFAULT);
    // Unlike a driver's ordinary error, a dead helper fails the HRESULT too; nCallResult is set to
    // 1 all the same.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(count, 0);
    // The driver counts as unloaded.
    EXPECT_EQ(com_->ResetMtr(RI_MEMORY, &result), S_OK);
    EXPECT_EQ(result, 1);
    // The same error as when no driver was ever connected.
    EXPECT_EQ(Error().sNumber, 105);
    // The empty script drops the crash line, and the same object connects again without being
    // created anew.
    Connect();
    EXPECT_EQ(com_->ResetMtr(RI_MEMORY, &result), S_OK);
    EXPECT_EQ(result, 0);

    // A driver writing past the room it was given meets the guard after the
    // buffer: the helper ends, the caller hears of it and nothing is kept.
    Keep("ParameterConfig", std::vector<PARAMETERINFO>(3, PARAMETERINFO{10, MP_BG, 1, 1, 1}));
    // Room for two records, while the store now holds three, so the third lies beyond the buffer.
    Script("config.9 2\n");
    EXPECT_EQ(com_->GetParameterConfig(&count, &result), RPC_E_SERVERFAULT);
    EXPECT_EQ(count, 0);
    PARAMETERINFO config{};
    // Not even the two records that fitted may be readable afterwards.
    EXPECT_EQ(com_->GetParameterConfigRecordAt(1, &config, &result), S_OK);
    EXPECT_EQ(result, 1);
}

} // namespace
} // namespace velcom32
