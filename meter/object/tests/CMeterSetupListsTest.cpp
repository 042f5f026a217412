// Writing the meter's lists against the scripted host: time blocks, basal
// profiles, the regimen and the text messages; what the host's lists get, in
// which order, and what is refused before anything is sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "StubMeterTest.h"
#include "platform/com/Bstr.h"
#include "platform/sys/OleDate.h"

namespace velmeter::testsupport {
namespace {

using namespace VELMETERLib;
using platform::com::Bstr;
using platform::sys::MakeDate;

using CMeterSetupListsTest = StubMeterTest;
using Texts = std::vector<std::string>;

// Class 5 with ID 105 is how the host reports a list the driver does not have. The answer depends
// on the caller: PutTimeBlocks passes over it with S_OK, while PutRegimen returns
// S_MTR_NOT_SUPPORTED.
constexpr StubCom32::Failure kNoList{5, 105};

// A time of day as an OLE date fraction of 1440 minutes: 6:00 is 360 / 1440 = 0.25.
DATE At(int hours, int minutes) { return (hours * 60 + minutes) / 1440.0; }

// Pairs the starts with consecutive time blocks from TMBLK_BEFORE_BFAST on, so the order of the
// starts is the order of the blocks.
std::vector<_S_TIME_BLOCK> Blocks(const std::vector<DATE>& starts)
{
    std::vector<_S_TIME_BLOCK> blocks;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        blocks.push_back({static_cast<_E_TIME_BLOCK>(TMBLK_BEFORE_BFAST + static_cast<int>(i)), starts[i]});
    }
    return blocks;
}

// One start for each of the eight blocks. The last runs over midnight, from 23:00 to the first
// start at 6:00.
const std::vector<DATE> kDay = {At(6, 0), At(9, 0), At(11, 0), At(13, 0), At(17, 0), At(19, 0), At(21, 0), At(23, 0)};

// The segment count is taken from the list as given, while at most 12 segments are copied, the
// size of the array. Unused segments stay zero.
_S_BASAL_PROFILE Profile(std::int16_t number, DATE date, std::vector<_S_BASAL_SEGMNT> segments,
                         _E_INSULIN insulin = INSULIN_NPH)
{
    _S_BASAL_PROFILE p{};
    p.nProfileNumber = number;
    p.dtDateTime = date;
    p.eInsulin = insulin;
    p.nNumSegments = static_cast<std::int16_t>(segments.size());
    for (std::size_t i = 0; i < segments.size() && i < 12; ++i) p.basalSegments[i] = segments[i];
    return p;
}

// The host gets twelve entries for each profile, the unused ones with rate 0 at 24:00. Fills up to
// the next multiple of 12, so two entries get ten more. Call it for one profile at a time.
Texts WithEmptyEntries(Texts entries, const std::string& prefix)
{
    while (entries.size() % 12 != 0) entries.push_back(prefix + " 0 24:00");
    return entries;
}

// Each block ends one minute before the next begins, and the last one wraps to the first: 23:00 up
// to 06:00 gives "23:00-05:59". For model 2200 the same spans are sent with the night block moved
// to the front.
TEST_F(CMeterSetupListsTest, TimeBlockSpansInTheMetersOrder)
{
    struct Case {
        const char* name;
        std::string model;
        std::vector<DATE> starts;
        Texts added;
    };
    const Texts day = {"06:00-08:59", "09:00-10:59", "11:00-12:59", "13:00-16:59",
                       "17:00-18:59", "19:00-20:59", "21:00-22:59", "23:00-05:59"};
    std::vector<DATE> midnight = kDay;
    // The night block now ends before a first start of 00:00. One minute earlier is taken modulo a
    // day and gives 23:59, not a negative time.
    midnight[0] = 0.0;
    midnight[7] = At(22, 0);
    std::vector<DATE> beforeEpoch = kDay;
    // In a negative OLE date the whole part counts days back, but the fraction still counts
    // forward from midnight. So -1 - 1/1440 has the clock time 00:01, and the night block ends at
    // 00:00.
    beforeEpoch[0] = -At(0, 0) - 1.0 - At(0, 1); // 29 December 1899 00:01
    const std::vector<Case> cases = {
        {"block order", "1800", kDay, day},
        {"2200 series: night first", "2200", kDay,
         {day[7], day[0], day[1], day[2], day[3], day[4], day[5], day[6]}},
        {"next start 00:00", "1800", midnight,
         {"00:00-08:59", "09:00-10:59", "11:00-12:59", "13:00-16:59", "17:00-18:59", "19:00-20:59", "21:00-21:59",
          "22:00-23:59"}},
        {"next start before the epoch", "1800", beforeEpoch,
         {"00:01-08:59", "09:00-10:59", "11:00-12:59", "13:00-16:59", "17:00-18:59", "19:00-20:59", "21:00-22:59",
          "23:00-00:00"}},
    };
    Online();
    for (const Case& c : cases) {
        stub.config[CI_MODELNUM] = c.model;
        // The stub keeps adding to its lists, so both are emptied to compare one row at a time.
        stub.added.clear();
        stub.put.clear();
        std::vector<_S_TIME_BLOCK> blocks = Blocks(c.starts);
        EXPECT_EQ(setup->PutTimeBlocks(blocks.data(), 8), S_OK) << c.name;
        EXPECT_EQ(stub.added, c.added) << c.name;
        EXPECT_EQ(stub.put, Texts{"PutTimeBlocks()"}) << c.name;
    }
    EXPECT_TRUE(env.Log().empty());
}

TEST_F(CMeterSetupListsTest, TimeBlocksRefusedMissingOrFailing)
{
    Online();
    std::vector<_S_TIME_BLOCK> blocks = Blocks(kDay);
    stub.config[CI_MODELNUM] = "1800";
    // Seven blocks are refused, but not before the model and serial number have been read, hence
    // the two configuration calls below.
    EXPECT_EQ(setup->PutTimeBlocks(blocks.data(), 7), E_MTR_INVALID_ARG);
    EXPECT_EQ(stub.calls, (Texts{"GetMtrConfig(4)", "GetMtrConfig(3)"})); // the identity only

    // A driver without a time block list is no error for the caller: the result is S_OK although
    // nothing was put.
    stub.failures = {{"PutTimeBlocks", kNoList}};
    EXPECT_EQ(setup->PutTimeBlocks(blocks.data(), 8), S_OK);
    EXPECT_TRUE(stub.put.empty());
    EXPECT_TRUE(env.Log().empty());

    // Class 5 alone does not mean a missing list. With ID 102 the same call is a logged meter
    // error.
    stub.failures = {{"PutTimeBlocks", {5, 102}}};
    EXPECT_EQ(setup->PutTimeBlocks(blocks.data(), 8), E_MTR_METER_ERR);
    stub.failures = {{"TimeBlocksRecordAdd", {5, 102}}};
    EXPECT_EQ(setup->PutTimeBlocks(blocks.data(), 8), E_MTR_METER_ERR);
    EXPECT_EQ(env.Log(), (Texts{"E_MTR_METER_ERR\tPutTimeBlocks() Class: 5, ID: 102",
                                "E_MTR_METER_ERR\tTimeBlocksRecordAdd() Class: 5, ID: 102"}));
    EXPECT_EQ(MeterStateWord(), METER_ONLINE | METER_IDLE);
}

// Profile 3 has no date and profile 4 no insulin, so both are passed over. Of the other two,
// profile 2 is sent before the active profile 1, though it stands after it in the array. Within a
// profile the segments go in order of their start: 6:00, 0:30, 22:00 becomes 0:30, 6:00, 22:00.
TEST_F(CMeterSetupListsTest, BasalProfilesOrderedAndSorted)
{
    Online();
    const DATE tenth = MakeDate(2005, 1, 10, 8, 30, 0), fifth = MakeDate(2005, 1, 5, 7, 0, 0);
    std::vector<_S_BASAL_PROFILE> profiles = {
        Profile(1, tenth, {{At(6, 0), 0.8}, {At(0, 30), 0.5}, {At(22, 0), 0.6}}),
        Profile(2, fifth, {{0.0, 0.0}, {At(12, 0), 1.25}, {0.0, 1.0}}, INSULIN_HUMALOG),
        Profile(3, 0.0, {{At(6, 0), 0.8}}),
        Profile(4, tenth, {{At(6, 0), 0.8}}, INSULIN_NONE),
    };
    EXPECT_EQ(setup->PutBasalProfiles(profiles.data(), 4, 1), S_OK);
    EXPECT_EQ(stub.put, (Texts{"PutBasalProfiles(2)", "PutBasalProfiles(1)"}));
    // The empty segment is left out; a midnight start with a rate goes as 00:00.
    Texts expected = WithEmptyEntries({"20050105 070000 14 1 00:00", "20050105 070000 14 1.25 12:00"},
                                      "20050105 070000 14");
    const Texts first = WithEmptyEntries(
        {"20050110 083000 11 0.5 00:30", "20050110 083000 11 0.8 06:00", "20050110 083000 11 0.6 22:00"},
        "20050110 083000 11");
    expected.insert(expected.end(), first.begin(), first.end());
    // One comparison covers the order of the profiles, the order of their segments and the filling
    // up to 24 entries. The insulins go as numbers, 14 for INSULIN_HUMALOG and 11 for INSULIN_NPH.
    EXPECT_EQ(stub.added, expected);
    EXPECT_TRUE(env.Log().empty());
}

// The whole input is checked before the first host call, so one bad profile also holds back the
// good ones next to it and the meter never gets half a set.
TEST_F(CMeterSetupListsTest, BasalProfilesRefusedBeforeAnythingIsSent)
{
    const DATE day = MakeDate(2005, 1, 10);
    const _S_BASAL_PROFILE good = Profile(1, day, {{At(6, 0), 0.8}});
    _S_BASAL_PROFILE thirteen = good;
    // Only the count is raised; the array itself ends at 12 segments, so a count of 13 must be
    // refused before the segments are read.
    thirteen.nNumSegments = 13;
    struct Case {
        const char* name;
        std::vector<_S_BASAL_PROFILE> profiles;
        std::int16_t count, active;
    };
    const std::vector<Case> cases = {
        {"active profile 5", {good}, 1, 5},
        {"no profiles", {good}, 0, 1},
        {"five profiles", {good, good, good, good, good}, 5, 1},
        {"none with date and insulin", {Profile(1, 0.0, {{At(6, 0), 0.8}})}, 1, 1},
        {"a selected profile without a segment to send", {good, Profile(2, day, {{0.0, 0.0}})}, 2, 1},
        {"thirteen segments", {good, thirteen}, 2, 1},
        {"negative segment count", {Profile(1, day, {})}, 1, 1},
        {"numbers twice", {good, good}, 2, 1},
        {"date before year 100", {Profile(1, -700000.0, {{At(6, 0), 0.8}})}, 1, 1},
    };
    Online();
    // Taken by value because one row is changed below. Profile() derives the count from a vector's
    // size and cannot produce a negative one.
    for (Case c : cases) {
        if (std::string(c.name) == "negative segment count") c.profiles[0].nNumSegments = -1;
        stub.calls.clear();
        EXPECT_EQ(setup->PutBasalProfiles(c.profiles.data(), c.count, c.active), E_MTR_INVALID_ARG) << c.name;
        EXPECT_TRUE(stub.calls.empty()) << c.name;
        EXPECT_EQ(MeterStateWord(), METER_ONLINE | METER_IDLE) << c.name;
    }
    EXPECT_TRUE(env.Log().empty());
}

TEST_F(CMeterSetupListsTest, BasalProfilesMissingListAndFailures)
{
    Online();
    std::vector<_S_BASAL_PROFILE> profiles = {Profile(1, MakeDate(2005, 1, 10), {{At(6, 0), 0.8}}),
                                              Profile(2, MakeDate(2005, 1, 5), {{At(6, 0), 0.8}})};
    // Profile 2 is the first to be sent, so a missing list here means that nothing at all was
    // written, and the caller is told so.
    stub.failures = {{"PutBasalProfiles(2)", kNoList}};
    EXPECT_EQ(setup->PutBasalProfiles(profiles.data(), 2, 1), S_MTR_NOT_SUPPORTED);
    EXPECT_TRUE(stub.put.empty());
    EXPECT_EQ(stub.added.size(), 12u); // the first profile's entries, left in the host's list

    // Now the second write finds no list. Profile 2 is already in the meter, so the result stays
    // S_OK.
    stub.failures = {{"PutBasalProfiles(1)", kNoList}};
    EXPECT_EQ(setup->PutBasalProfiles(profiles.data(), 2, 1), S_OK); // passed over after the first
    EXPECT_EQ(stub.put, Texts{"PutBasalProfiles(2)"});
    EXPECT_TRUE(env.Log().empty());

    stub.put.clear();
    // A true meter error after the first write is returned, and a second log line names what was
    // already written, because the meter is left with part of the set.
    stub.failures = {{"PutBasalProfiles(1)", {3, 9}}};
    EXPECT_EQ(setup->PutBasalProfiles(profiles.data(), 2, 1), E_MTR_METER_ERR);
    EXPECT_EQ(stub.put, Texts{"PutBasalProfiles(2)"});
    EXPECT_EQ(env.Log(), (Texts{"E_MTR_METER_ERR\tPutBasalProfiles() Class: 3, ID: 9",
                                "E_MTR_METER_ERR\tCMeterSetup::PutBasalProfiles: written before the failure: "
                                "PutBasalProfiles(2)"}));
    EXPECT_EQ(MeterStateWord(), METER_ONLINE | METER_IDLE);
}

// Builds the entries from the night block back to the first, the reverse of the order they must be
// sent in. The values derive from the block number, so a mixed-up entry shows: block 3 has dose 3,
// 30 carbohydrates and event 3.
std::vector<_S_REGIMEN> Regimen()
{
    std::vector<_S_REGIMEN> regimen;
    for (int block = TMBLK_NIGHT; block >= TMBLK_BEFORE_BFAST; --block) {
        _S_REGIMEN r{};
        r.eTimeBlock = static_cast<_E_TIME_BLOCK>(block);
        r.dIns1Dose = block;
        r.dIns2Dose = 0.5;
        r.gCarbohydrates = static_cast<std::int16_t>(10 * block);
        r.eExerciseType = static_cast<_E_EXERCISE>(1);
        // Two durations, one above and one below an hour: 90 minutes go to the host as 13000
        // (1:30:00) and 45 minutes as 4500.
        r.nExerciseDuration = block == TMBLK_NIGHT ? 90 : 45;
        r.eEventA = static_cast<_E_EVENT>(block);
        regimen.push_back(r);
    }
    return regimen;
}

TEST_F(CMeterSetupListsTest, RegimenGoesInBlockOrder)
{
    Online();
    std::vector<_S_REGIMEN> regimen = Regimen();
    std::vector<_S_TIME_BLOCK> blocks = Blocks(kDay);
    std::reverse(blocks.begin(), blocks.end()); // matched by block, not by position
    EXPECT_EQ(setup->PutRegimen(regimen.data(), blocks.data(), 8), S_OK);
    Texts expected;
    const char* starts[] = {"060000", "090000", "110000", "130000", "170000", "190000", "210000", "230000"};
    for (int b = 1; b <= 8; ++b) {
        // Block 8 reads "8 230000 8 0.5 0 0 80 1 13000 8 0 0 0": block, start, dose of the first
        // and second insulin, and so on. The zeros are fields that Regimen() leaves unset.
        expected.push_back(std::to_string(b) + " " + starts[b - 1] + " " + std::to_string(b) + " 0.5 0 0 " +
                           std::to_string(10 * b) + " 1 " + (b == 8 ? "13000" : "4500") + " " + std::to_string(b) +
                           " 0 0 0");
    }
    EXPECT_EQ(stub.added, expected);
    EXPECT_EQ(stub.put, Texts{"PutDiaryDefaults()"});

    stub.added.clear();
    stub.put.clear();
    // Entry 1 was block 7, as the list runs downwards from 8. Blocks 1 to 6 are added before the
    // gap is noticed, so six records remain in the host's list, but the final put that would write
    // them is never made.
    regimen[1].eTimeBlock = TMBLK_NIGHT; // no entry for block 7 any more
    EXPECT_EQ(setup->PutRegimen(regimen.data(), blocks.data(), 8), E_MTR_INVALID_ARG);
    EXPECT_EQ(stub.added.size(), 6u);
    EXPECT_TRUE(stub.put.empty());
    EXPECT_EQ(MeterStateWord(), METER_ONLINE | METER_IDLE);
    EXPECT_EQ(setup->PutRegimen(regimen.data(), blocks.data(), 7), E_MTR_INVALID_ARG);
    EXPECT_TRUE(env.Log().empty());
}

// The same class and ID mean different things by call: 5 and 103 on PutDiaryDefaults is passed
// over with S_OK, but on DiaryDefaultsRecordAdd it is a logged meter error.
TEST_F(CMeterSetupListsTest, RegimenMissingListAndFailures)
{
    Online();
    std::vector<_S_REGIMEN> regimen = Regimen();
    std::vector<_S_TIME_BLOCK> blocks = Blocks(kDay);
    stub.failures = {{"PutDiaryDefaults", kNoList}};
    EXPECT_EQ(setup->PutRegimen(regimen.data(), blocks.data(), 8), S_MTR_NOT_SUPPORTED);
    stub.failures = {{"PutDiaryDefaults", {5, 103}}};
    EXPECT_EQ(setup->PutRegimen(regimen.data(), blocks.data(), 8), S_OK);
    EXPECT_TRUE(env.Log().empty());
    stub.failures = {{"DiaryDefaultsRecordAdd", {5, 103}}};
    EXPECT_EQ(setup->PutRegimen(regimen.data(), blocks.data(), 8), E_MTR_METER_ERR);
    EXPECT_EQ(env.Log(), Texts{"E_MTR_METER_ERR\tDiaryDefaultsRecordAdd() Class: 5, ID: 103"});
    stub.failures.clear();
    // Comes last because a host fault sets the meter offline, and further writes in this test
    // would meet that state.
    stub.faults = {{"DiaryDefaultsRecordAdd", RPC_E_SERVERFAULT}};
    EXPECT_EQ(setup->PutRegimen(regimen.data(), blocks.data(), 8), E_MTR_VELCOM_EXCEPTION);
    EXPECT_EQ(env.Log().back(), "E_MTR_VELCOM_EXCEPTION\tCMeterSetup::PutRegimen: Caught unhandled exception from "
                                "VELCOM DiaryDefaultsRecordAdd().  Meter driver: " +
                                    stub.driverName);
    EXPECT_EQ(MeterStateWord(), METER_OFFLINE | METER_IDLE);
}

// Ten rows of an ID and four texts go out as one list text of at most 2047 characters. Each text
// is cut to 50, or to 49 when the whole would be too long. Forty texts of 50 give 2000, plus 50
// separators, the count character and 19 ID digits: 2070. With 49 the sum is 2030.
TEST_F(CMeterSetupListsTest, TextMessageTable)
{
    struct Case {
        const char* name;
        std::size_t firstBytes, otherBytes; // the first text's, every other text's
        std::int32_t firstId;
        std::size_t firstSent, otherSent;
        std::string firstIdSent;
    };
    const std::vector<Case> cases = {
        {"short texts", 5, 3, 7, 5, 3, "7"},
        {"sixty bytes: the first fifty; id 120 is 0", 60, 3, 120, 50, 3, "0"},
        {"forty fifty-byte texts would not fit: each 49; id below 0 is 0", 50, 50, -3, 49, 49, "0"},
    };
    Online();
    for (const Case& c : cases) {
        // The tips below hold bare pointers into these two strings, so both must live until
        // PutTextMessages has returned.
        const Bstr first(std::string(c.firstBytes, 'a')), other(std::string(c.otherBytes, 'b'));
        std::vector<_S_TIP_MSG_TRANSLATIONS> tips(10, {99, other.Get(), other.Get(), other.Get(), other.Get()});
        tips[0].nTipMsgID = c.firstId;
        tips[0].pszLang1Text = first.Get();
        // A missing text goes out as an empty one with its TAB kept, so the texts after it stay in
        // their columns.
        if (c.otherBytes < 50) tips[1].pszLang2Text = nullptr;
        stub.written.clear();
        EXPECT_EQ(setup->PutTextMessages(tips.data(), 10), S_OK) << c.name;
        ASSERT_EQ(stub.written.size(), 1u) << c.name;
        EXPECT_EQ(stub.written[0].first, SI_TEXTMESSAGES);
        const std::u16string o(c.otherSent, u'b');
        // The count character has the row count as its code, here 10. That is also the code of a
        // line feed, but it ends no line here.
        std::u16string expected = u"\x0A";
        for (int i = 0; i < 10; ++i) {
            const std::string id = i == 0 ? c.firstIdSent : "99";
            const std::u16string lang1 = i == 0 ? std::u16string(c.firstSent, u'a') : o;
            const std::u16string lang2 = i == 1 && c.otherBytes < 50 ? u"" : o;
            expected += std::u16string(id.begin(), id.end()) + u"\t" + lang1 + u"\t" + lang2 + u"\t" + o + u"\t" + o + u"\r";
        }
        EXPECT_EQ(stub.written[0].second, expected) << c.name;
        EXPECT_LE(stub.written[0].second.size(), 2047u) << c.name;
    }
    EXPECT_TRUE(env.Log().empty());
}

TEST_F(CMeterSetupListsTest, TextMessagesRefused)
{
    std::vector<_S_TIP_MSG_TRANSLATIONS> tips(10, {1, nullptr, nullptr, nullptr, nullptr});
    // The driver name is taken over at connect time, so it has to be set before Online(). This
    // name is refused without any host call.
    stub.driverName = "VelMRD32.DLL";
    Online();
    EXPECT_EQ(setup->PutTextMessages(tips.data(), 9), E_MTR_INVALID_ARG);
    EXPECT_EQ(setup->PutTextMessages(tips.data(), 10), S_MTR_NOT_SUPPORTED);
    EXPECT_TRUE(stub.calls.empty());
    // Giving the stub another name is not enough; the object only learns it through a new connect.
    EXPECT_EQ(connection->Disconnect(), S_OK);
    stub.driverName = "velmrd32.dll"; // compared exactly
    Online();
    // With the name in lower case the write is tried, and the refusal now comes from the driver:
    // class 5 with ID 104 on setup item 24 also means not supported, and is not logged.
    stub.failures = {{"PutMtrSetup(24)", {5, 104}}};
    EXPECT_EQ(setup->PutTextMessages(tips.data(), 10), S_MTR_NOT_SUPPORTED);
    EXPECT_EQ(stub.calls.front(), "PutMtrSetup(24)");
    EXPECT_TRUE(env.Log().empty());
}

} // namespace
} // namespace velmeter::testsupport
