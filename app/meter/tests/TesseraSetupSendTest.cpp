// The set-up pages' sends through a meter connection, on its worker, to the
// simulated Tessera on a pseudo-terminal with a synthetic language file
// beside the driver: afterwards the meter holds what each page sent, and
// the texts of its languages come from that file.
#include "RecordingSetup.h"
#include "SetupPageFixture.h"
#include "TesseraFixture.h"

#include "app/meter/CDlgDiaryDefaults.h"
#include "app/meter/CDlgMatchBgTargets.h"
#include "app/meter/CDlgMatchEvents.h"
#include "app/meter/CDlgMatchInsulinTypes.h"
#include "app/meter/CDlgMeterGenProps.h"
#include "app/meter/CDlgPumpProfilePage.h"
#include "app/meter/CDlgTips.h"
#include "drivers/serial/VelTSR32/tests/TsrLanguageFileBuilder.h"
#include "platform/com/ComError.h"
#include "platform/sys/Clock.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <map>
#include <utility>

namespace {

using namespace meter_testing;

// Builds a tab-separated value as the simulated meter holds it: "7" and "6" become 7, tab, 6. The
// first part must not be empty, because a tab is added only once the text holds something.
std::string Joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : "\t") + part;
    return text;
}

// The fields of `text` between `separator`s.
std::vector<std::string> Split(const std::string& text, char separator)
{
    // Empty fields are kept, so "a,,b" gives three fields and an empty text gives one empty field;
    // the result has at least one entry.
    std::vector<std::string> fields;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find(separator, at);
        fields.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return fields;
        at = end + 1;
    }
}

// A clock time as the meter keeps it: HHMMSS.
std::string ClockDigits(DATE time)
{
    // Only the fraction of the day counts, rounded to whole seconds because a DATE is a double:
    // 06:30 is 0.270833..., 23400 seconds, "063000". The remainder brings a time that rounds up to
    // 86400 back to "000000" instead of "240000".
    const long seconds = std::lround((time - std::floor(time)) * 86400.0) % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02ld%02ld%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

// One decimal, as the test expects doses and rates in the meter's entries: 2 becomes "2.0".
std::string OneDecimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

using TesseraSetupSend = TesseraFixture;

// The page sends twice: first to a recorder, which supplies the expected values, then to the
// simulated meter. The expectations thus follow the patient's data instead of being written out
// here.
TEST_F(TesseraSetupSend, GeneralSendsLanguagesOptionsAndTheEventsOnlyWhenTheLanguagesChanged)
{
    auto& page = Show(std::make_unique<CDlgMeterGenProps>(&context));
    ASSERT_EQ(page.Validate(), S_OK);
    page.PrepareSend();
    // What the page sends, as a recording meter takes it.
    auto recorded = NewRecordingSetup();
    page.SendToMeter(recorded.Get());
    // The language numbers joined without separator, so languages 1, 2, 3 and 7 give "1237". The
    // loop below reads it back digit by digit, which needs each number to be a single digit.
    std::string selection;
    std::vector<std::string> languages;
    for (auto language : recorded->textLanguages) {
        selection += std::to_string(int(language));
        languages.push_back(std::to_string(int(language)));
    }
    ASSERT_EQ(languages.size(), 4u);
    const std::string write(1, '\x0C');
    struct Case {
        const char* name;
        bool meterHasThem; // the meter already holds the page's text languages
    };
    const Case cases[] = {{"languages changed", false}, {"languages kept", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The meter is set up anew for each case, holding either the page's own languages or
        // another selection; the reference is therefore taken afterwards.
        FreshTessera(c.meterHasThem ? Joined(languages) : "7\t6\t5\t4");
        auto& meter = *env.tessera;
        RunSend([&page](VELMETERLib::ISetup* setup) { page.SendToMeter(setup); });
        std::map<int, std::string> uploaded;
        // Keys are upload positions from 1, and digit d stands for section d - 1 of the language
        // file: with "1237", position 4 expects section 6. When the meter already has the
        // languages the map stays empty, so any upload fails the comparison.
        if (!c.meterHasThem) {
            int sequence = 0;
            for (const char digit : selection) uploaded[++sequence] = file.expected(std::size_t(digit - '1'), selection);
        }
        EXPECT_EQ(meter.languageTexts(), uploaded);
        // Saw looks only at commands from the start of the send, so what the connection itself
        // exchanged before doesn't count.
        EXPECT_EQ(Saw(write + "D,"), !c.meterHasThem);
        EXPECT_EQ(meter.setup("7"), std::to_string(int(recorded->language)));
        EXPECT_EQ(meter.setup("8"), std::to_string(int(recorded->options.eDateFmt)));
        EXPECT_EQ(meter.setup("9"), std::to_string(int(recorded->options.eTimeFmt)));
        EXPECT_EQ(meter.setup("C"), std::to_string(int(recorded->options.eDecimalFmt)));
    }
}

TEST_F(TesseraSetupSend, TipsSendTheStatusAndTenRowsOfTextsInTheMetersLanguages)
{
    platform::com::ComPtr<VELMETAPATIENTLib::IMeterSetup> setup;
    ASSERT_EQ(env.patient.As(setup), S_OK);
    VELMETAPATIENTLib::_E_METER_LANGUAGE languages[] = {
        VELMETAPATIENTLib::MTRLANG_ENGLISH, VELMETAPATIENTLib::MTRLANG_ENGLISH, VELMETAPATIENTLib::MTRLANG_ENGLISH,
        VELMETAPATIENTLib::MTRLANG_ENGLISH};
    // Put on the open patient before Show, because the page loads from that patient.
    ASSERT_EQ(setup->PutMeterTextLanguages(languages, 4), S_OK);
    // Each pass loads a new page from the patient; the second clicks the switch, so the expected
    // status comes from the page and not from the stored value.
    for (const bool toggle : {false, true}) {
        SCOPED_TRACE(toggle ? "status toggled" : "status as loaded");
        auto& page = Show(std::make_unique<CDlgTips>(&context));
        if (toggle) Click(page, CDlgTips::IDC_ENABLED);
        ASSERT_EQ(page.Validate(), S_OK);
        page.PrepareSend();
        // What the page sends, as a recording meter takes it.
        auto recorded = NewRecordingSetup();
        page.SendToMeter(recorded.Get(), 4);
        // Ten messages match rows M,1 to M,10, which the fixture left empty.
        ASSERT_EQ(recorded->messages.size(), 10u);
        RunSend([&page](VELMETERLib::ISetup* meter) { page.SendToMeter(meter, 4); });
        EXPECT_EQ(env.tessera->setup("K"), page.TipsEnabled() ? "1" : "0");
        for (std::size_t i = 0; i < recorded->messages.size(); ++i) {
            const auto& [id, texts] = recorded->messages[i];
            // Stops before texts[0] is read from a list that may be empty. With four texts, a row
            // is the tip's id and the texts, five fields between tabs.
            ASSERT_EQ(texts.size(), 4u);
            EXPECT_FALSE(texts[0].empty());
            EXPECT_EQ(env.tessera->setup("M," + std::to_string(i + 1)), std::to_string(id) + "\t" + Joined(texts))
                << i;
        }
    }
}

TEST_F(TesseraSetupSend, DiaryDefaultsSendEightEntriesWithThePatientsBlockStartTimes)
{
    auto& page = Show(std::make_unique<CDlgDiaryDefaults>(&context));
    ASSERT_EQ(page.Validate(), S_OK);
    page.PrepareSend();
    // What the page sends, as a recording meter takes it.
    auto recorded = NewRecordingSetup();
    page.SendToMeter(recorded.Get());
    // Both lists are checked for size first; the loop then finds entries by block number, so the
    // order in which the page sends them doesn't matter.
    ASSERT_EQ(recorded->regimen.size(), 8u);
    ASSERT_EQ(recorded->timeBlocks.size(), 8u);
    RunSend([&page](VELMETERLib::ISetup* setup) { page.SendToMeter(setup); });
    for (int block = 1; block <= 8; ++block) {
        SCOPED_TRACE(block);
        const auto start = std::find_if(recorded->timeBlocks.begin(), recorded->timeBlocks.end(),
                                        [block](const auto& t) { return int(t.eTimeBlk) == block; });
        const auto entry = std::find_if(recorded->regimen.begin(), recorded->regimen.end(),
                                        [block](const auto& r) { return int(r.eTimeBlock) == block; });
        // The iterators are dereferenced below, so a block that was not sent has to end the test
        // here.
        ASSERT_NE(start, recorded->timeBlocks.end());
        ASSERT_NE(entry, recorded->regimen.end());
        const std::string held = env.tessera->setup("E," + std::to_string(block));
        const std::vector<std::string> fields = Split(held, '\t');
        // Guards the read of fields[6] below. That field is compared with itself, so the duration
        // has to be present but its value is left open.
        ASSERT_EQ(fields.size(), 11u) << held;
        // The fourth dose has no place in the meter's entry.
        const std::vector<std::string> expected = {ClockDigits(start->dtStartTime),
                                                   OneDecimal(entry->dIns1Dose),
                                                   OneDecimal(entry->dIns2Dose),
                                                   OneDecimal(entry->dIns3Dose),
                                                   std::to_string(entry->gCarbohydrates),
                                                   std::to_string(int(entry->eExerciseType)),
                                                   fields[6], // the duration, in the meter's own coding
                                                   std::to_string(int(entry->eEventA)),
                                                   std::to_string(int(entry->eEventB)),
                                                   std::to_string(int(entry->eEventC)),
                                                   std::to_string(int(entry->eEventD))};
        EXPECT_EQ(fields, expected);
    }
}

// Each case goes from the patient's stored profiles through the page to the meter, and both the
// commands seen and the value finally held are compared.
TEST_F(TesseraSetupSend, PumpSendsItsStatusAndEachProfileWithItsSegmentsTheActiveOneLast)
{
    const DATE today = std::floor(platform::sys::Now());
    // A time today as a DATE: 6:30 is 390 minutes, so today plus 390/1440.
    auto at = [today](int hour, int minute) { return today + (hour * 60 + minute) / 1440.0; };
    using Segments = std::vector<std::pair<DATE, double>>;
    struct Case {
        const char* name;
        bool used;
        std::vector<Segments> profiles; // profiles 1 to 4: start and rate of each segment
    };
    // Starts every two hours from 00:00 to 22:00 with rates 0.5 to 1.6: a full profile, which
    // leaves no place to pad.
    Segments twelve;
    for (int i = 0; i < 12; ++i) twelve.emplace_back(at(i * 2, 0), 0.5 + i / 10.0);
    const Case cases[] = {
        {"pump on",
         true,
         {{{at(0, 0), 1.2}, {at(6, 30), 0.8}, {at(18, 0), 1.5}},
          {{at(1, 0), 2.0}, {at(12, 0), 2.5}},
          {{at(0, 0), 0.3}, {at(4, 0), 0.6}, {at(8, 0), 0.9}, {at(22, 30), 1.1}},
          {{at(3, 15), 4.4}}}},
        {"pump off", false, {{{at(0, 0), 1.0}}, {{at(2, 0), 2.0}}, {{at(4, 0), 3.0}}, {{at(6, 0), 4.0}}}},
        {"twelve segments", true, {twelve, {{at(0, 0), 1.0}}, {{at(5, 0), 1.7}}, {{at(9, 30), 0.2}, {at(21, 0), 3.3}}}},
    };
    const std::string write(1, '\x0C');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An ASSERT inside the helper returns only from the helper, so the test has to look for a
        // fatal failure itself.
        StorePumpProfiles(c.profiles, c.used);
        if (HasFatalFailure()) return;

        FreshTessera("1\t2\t3\t7");
        // The status starts as the opposite of what is expected and J starts empty, so the checks
        // after the send can't pass on old values.
        env.tessera->setSetup("I", c.used ? "0" : "1");
        env.tessera->setSetup("J", "");
        auto& page = Show(std::make_unique<CDlgPumpProfilePage>(&context));
        page.OnIdle();
        ASSERT_EQ(page.Validate(), S_OK);
        // StorePumpProfiles made profile 2 active; the expected order below rests on that.
        ASSERT_EQ(page.ActiveProfile(), 2);
        RunSend([&page](VELMETERLib::ISetup* setup) { page.SendToMeter(setup); });
        EXPECT_EQ(env.tessera->setup("I"), c.used ? "1" : "0");

        // Each profile as the meter takes it: insulin, then twelve places of
        // start (HHMMSS) and rate, the unused ones ending the day at no rate.
        auto expected = [&](std::size_t k) {
            Segments segments = c.profiles[k];
            std::sort(segments.begin(), segments.end());
            std::vector<std::string> fields = {std::to_string(int(VELORVIADATALib::INSULIN_REGULAR))};
            for (const auto& [start, rate] : segments) {
                fields.push_back(ClockDigits(start));
                fields.push_back(OneDecimal(rate));
            }
            // One insulin field and twelve pairs make 25. Profile 1 of the first case has three
            // segments, so 7 fields, and gets nine pairs of padding.
            while (fields.size() < 25) {
                fields.push_back("240000");
                fields.push_back("0.0");
            }
            return fields;
        };
        // The held text without its date and time, which lead it.
        auto tail = [](const std::string& text) {
            std::vector<std::string> fields = Split(text, ',');
            EXPECT_GE(fields.size(), 2u) << text;
            // The lambda returns a value, so ASSERT can't be used in it; without this return,
            // begin() + 2 would run past the end of a short list.
            if (fields.size() < 2) return fields;
            EXPECT_FALSE(fields[0].empty()) << text;
            EXPECT_FALSE(fields[1].empty()) << text;
            return std::vector<std::string>(fields.begin() + 2, fields.end());
        };
        std::vector<std::vector<std::string>> written;
        const std::vector<std::string> commands = env.tessera->commands();
        // Collects the profile writes in the order sent, from the send's first command on;
        // substr(3) drops the leading byte and "J,".
        for (std::size_t i = sentFrom; i < commands.size(); ++i)
            if (commands[i].rfind(write + "J,", 0) == 0) written.push_back(tail(commands[i].substr(3)));
        // With the pump off only the status goes out: no profile is written and J stays empty.
        if (!c.used) {
            EXPECT_TRUE(written.empty());
            EXPECT_EQ(env.tessera->setup("J"), "");
            continue;
        }
        // The others by start date, the active profile (2) last: the meter keeps it.
        const std::vector<std::vector<std::string>> order = {expected(0), expected(2), expected(3), expected(1)};
        // The stored dates are 07:00, 07:05, 07:10 and 07:15 for profiles 1 to 4, so by date alone
        // profile 2 would come second; being active, it follows 1, 3 and 4.
        EXPECT_EQ(written, order);
        // J holds a single profile, so the last one written is what remains.
        EXPECT_EQ(tail(env.tessera->setup("J")), expected(1));
    }
}

} // namespace
