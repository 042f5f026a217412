// The meter set-up's general page: the defaults a patient without settings
// gets, what each radio stands for, what passes through unchanged, the
// validation report, and what a store into another patient object carries.
#include "FakeMeterSetupPatient.h"
#include "RecordingSetup.h"
#include "SetupPageFixture.h"

#include "app/meter/CDlgMeterGenProps.h"
#include "testing/ScopedEnv.h"

namespace {

using namespace meter_testing;
using G = CDlgMeterGenProps;

class GeneralPage : public SetupPageFixture {};

// The language and format radios checked for a patient without settings.
struct DefaultsCase {
    // The two inputs are separate: lcid is the program's language and decides the language radio,
    // userLocale is the user's and decides the date, time and decimal radios.
    std::uint32_t lcid;
    const char* userLocale;
    int language; // 0: none checked
    int date;
    int time;
    int decimal;
};

// Only an exact match checks a language: 1033 gives English, but 2057, British English, gives
// none, although its formats are still taken from the locale.
const DefaultsCase kDefaults[] = {
    {1031, "de_DE.UTF-8", G::IDC_GERMAN, G::IDC_DATE_EURO, G::IDC_TIME_24, G::IDC_DECIMAL_COMMA},
    {1033, "en_US.UTF-8", G::IDC_ENGLISH, G::IDC_DATE_US, G::IDC_TIME_12, G::IDC_DECIMAL_PERIOD},
    {2057, "en_GB.UTF-8", 0, G::IDC_DATE_EURO, G::IDC_TIME_24, G::IDC_DECIMAL_PERIOD},
    // A year-first date order gives the month-first format.
    {1053, "sv_SE.UTF-8", G::IDC_SWEDISH, G::IDC_DATE_US, G::IDC_TIME_24, G::IDC_DECIMAL_COMMA},
};

// All seven language radios, so the test can also prove that the ones not expected are off.
const int kLanguageRadios[] = {G::IDC_GERMAN, G::IDC_ENGLISH, G::IDC_FRENCH, G::IDC_SPANISH,
                               G::IDC_ITALIAN, G::IDC_DUTCH,   G::IDC_SWEDISH};

TEST_F(GeneralPage, PatientWithoutSettingsGetsTheProgramsLanguageAndTheUsersFormats)
{
    for (const DefaultsCase& c : kDefaults) {
        SCOPED_TRACE(c.userLocale);
        // Set before the page is made, since the page takes its defaults from it, and undone at
        // the end of each round, so no locale leaks into the next case.
        beacon::testing::ScopedEnv locale("LC_ALL", c.userLocale);
        context.lcid = c.lcid;
        auto fake = NewFakeMeterSetupPatient();
        G& page = Show(std::make_unique<G>(&context), static_cast<IMeterSetup*>(fake.Get()));
        // With a language of 0 the comparison is false for all seven, so the British case requires
        // every language radio to be off.
        for (int radio : kLanguageRadios) EXPECT_EQ(Checked(page, radio), radio == c.language) << radio;
        for (int radio : {c.date, c.time, c.decimal}) EXPECT_TRUE(Checked(page, radio)) << radio;
        // What the page shows is what it checks and stores: a missing language stays 0.
        ASSERT_EQ(page.Validate(), S_OK);
        // Without a checked language the patient is asked to validate MTRLANG_NONE, and accepts it
        // here. The page shows no message for it either.
        EXPECT_EQ(fake->validatedLanguage, c.language == 0 ? MTRLANG_NONE : page.GetLanguage());
        EXPECT_TRUE(page.SaveToPatient());
        EXPECT_EQ(fake->storedLanguage, page.GetLanguage());
        EXPECT_EQ(answers->Runs().size(), 0u);
    }
}

// Each radio and the value it stores.
struct RadioCase {
    // One row of the table: the radio to click, a function that picks the one stored field it
    // governs, and the value expected there.
    int radio;
    std::int32_t (*stored)(const FakeMeterSetupPatient&);
    std::int32_t value;
};

// These readers bring enums and on/off flags to the same integer type, so a single table and loop
// can check them all.
std::int32_t Language(const FakeMeterSetupPatient& p) { return p.storedLanguage; }
std::int32_t DateFormat(const FakeMeterSetupPatient& p) { return p.storedOptions.eDateFmt; }
std::int32_t TimeFormat(const FakeMeterSetupPatient& p) { return p.storedOptions.eTimeFmt; }
std::int32_t Decimal(const FakeMeterSetupPatient& p) { return p.storedOptions.eDecimalFmt; }
std::int32_t Backlight(const FakeMeterSetupPatient& p) { return p.storedOptions.bBacklightOn; }
std::int32_t Beeper(const FakeMeterSetupPatient& p) { return p.storedOptions.bBeeperOn; }
std::int32_t Increment(const FakeMeterSetupPatient& p) { return p.storedOptions.eInsulinIncmnt; }

const RadioCase kRadios[] = {
    {G::IDC_GERMAN, Language, MTRLANG_GERMAN},
    {G::IDC_ENGLISH, Language, MTRLANG_ENGLISH},
    {G::IDC_FRENCH, Language, MTRLANG_FRENCH},
    {G::IDC_SPANISH, Language, MTRLANG_SPANISH},
    {G::IDC_ITALIAN, Language, MTRLANG_ITALIAN},
    {G::IDC_DUTCH, Language, MTRLANG_DUTCH},
    {G::IDC_SWEDISH, Language, MTRLANG_SWEDISH},
    {G::IDC_DATE_EURO, DateFormat, DATFMT_EURO},
    {G::IDC_DATE_US, DateFormat, DATFMT_US},
    {G::IDC_TIME_24, TimeFormat, TIMFMT_24HR},
    {G::IDC_TIME_12, TimeFormat, TIMFMT_12HR},
    {G::IDC_DECIMAL_COMMA, Decimal, DECFMT_COMMA},
    {G::IDC_DECIMAL_PERIOD, Decimal, DECFMT_PERIOD},
    {G::IDC_BACKLIGHT_ON, Backlight, 1},
    {G::IDC_BACKLIGHT_OFF, Backlight, 0},
    {G::IDC_BEEPER_ON, Beeper, 1},
    {G::IDC_BEEPER_OFF, Beeper, 0},
    {G::IDC_INCREMENT_TENTH, Increment, INSINC_TENTH_UNIT},
    {G::IDC_INCREMENT_HALF, Increment, INSINC_HALF_UNIT},
    {G::IDC_INCREMENT_WHOLE, Increment, INSINC_WHOLE_UNIT},
};

TEST_F(GeneralPage, EachRadioStoresItsValueAndTheHiddenOptionsPassThrough)
{
    auto fake = NewFakeMeterSetupPatient();
    // Every option the opposite of what some radio gives, and values the page never shows.
    fake->language = MTRLANG_DUTCH;
    fake->options = {static_cast<VELMETAPATIENTLib::_E_UNIT_OF_MEAS>(2), DATFMT_US, TIMFMT_12HR, DECFMT_PERIOD, 0, 1,
                     INSINC_HALF_UNIT, 0};
    G& page = Show(std::make_unique<G>(&context), static_cast<IMeterSetup*>(fake.Get()));
    // The same page goes through the whole table, so later stores also carry the choices of
    // earlier rows. Only the field the row names is compared, plus the two hidden options, which
    // must survive all the clicks.
    for (const RadioCase& c : kRadios) {
        SCOPED_TRACE(c.radio);
        Click(page, c.radio);
        EXPECT_TRUE(Checked(page, c.radio));
        ASSERT_EQ(page.Validate(), S_OK);
        ASSERT_TRUE(page.SaveToPatient());
        EXPECT_EQ(c.stored(*fake.Get()), c.value);
        // The page has no control for the units or the tip messages. They must come back as the
        // fake supplied them, 2 and 0, and not as some default.
        EXPECT_EQ(fake->storedOptions.eBGUnits, 2);
        EXPECT_EQ(fake->storedOptions.bTipMsgsEnabled, 0);
    }
}

TEST_F(GeneralPage, StoreRefusingTheValuesIsLoggedAndReported)
{
    struct Case {
        HRESULT language, options;
    };
    // The language and the options are validated separately, so each is refused once while the
    // other passes. Both end in the same code, message and log line.
    for (const Case& c : {Case{E_MPT_INVALID_DATA, S_OK}, Case{S_OK, E_MPT_INVALID_DATA}}) {
        auto fake = NewFakeMeterSetupPatient();
        fake->language = MTRLANG_GERMAN;
        fake->languageValidation = c.language;
        fake->optionsValidation = c.options;
        G& page = Show(std::make_unique<G>(&context), static_cast<IMeterSetup*>(fake.Get()));
        // Taken before Validate, because the log carries on from one case to the next and only the
        // growth counts.
        const std::size_t before = env.Log().size();
        answers->Push(ModalAnswers::EndWith(kContinue));
        // The store's own code is not passed on: E_MPT_INVALID_DATA becomes a plain E_FAIL once
        // the user has been told.
        EXPECT_EQ(page.Validate(), E_FAIL);
        ASSERT_FALSE(answers->Runs().empty());
        EXPECT_EQ(answers->Runs().back().id, G::MSG_SETUP_UNEXPECTED_ERROR);
        EXPECT_EQ(answers->Runs().back().type, 0x20004u);
        const std::vector<std::string> log = env.Log();
        ASSERT_EQ(log.size(), before + 1);
        EXPECT_EQ(log.back(), "Meter Setup Error - General Properties\tAn unexpected error was reported.  Please make "
                              "sure all data is filled in.");
    }
}

TEST_F(GeneralPage, ChoicesReachTheStoreAndAnotherPatientObjectLeavesTheOpenOneAlone)
{
    // No fake is passed here, so the choices can be followed through a real save and reopening of
    // the patient.
    G& page = Show(std::make_unique<G>(&context));
    for (int radio : {int(G::IDC_FRENCH), int(G::IDC_DATE_EURO), int(G::IDC_TIME_24), int(G::IDC_DECIMAL_COMMA),
                      int(G::IDC_BACKLIGHT_OFF), int(G::IDC_BEEPER_OFF), int(G::IDC_INCREMENT_WHOLE)})
        Click(page, radio);
    ASSERT_EQ(page.Validate(), S_OK);

    // Into a fresh patient object: exactly the page's values, nothing stored.
    auto printed = NewPatient();
    // The values go into another patient object than the one the page was opened on, which is how
    // they can be handed on without touching the open patient.
    page.CopyToPatient(platform::com::ComPtr<IUnknown>(printed.Get()));
    platform::com::ComPtr<IMeterSetup> copy, open;
    ASSERT_EQ(printed.As(copy), S_OK);
    _E_METER_LANGUAGE language = MTRLANG_NONE;
    _S_METER_OPTIONS options{};
    ASSERT_EQ(copy->GetMeterLanguage(&language), S_OK);
    ASSERT_EQ(copy->GetMeterOptions(&options), S_OK);
    EXPECT_EQ(language, MTRLANG_FRENCH);
    // Compares the whole structure, so options without a radio on the page have to be copied as
    // well.
    EXPECT_EQ(std::memcmp(&options, &page.GetOptions(), sizeof options), 0);
    ASSERT_EQ(Reopened().As(open), S_OK);
    ASSERT_EQ(open->GetMeterLanguage(&language), S_OK);
    // The open patient must not have the new language yet: copying to the other object is no save.
    EXPECT_NE(language, MTRLANG_FRENCH);

    // Saved into the open patient: what a later reader finds.
    ASSERT_TRUE(page.SaveToPatient());
    // Two steps are needed before a reopened patient shows the choices: SaveToPatient hands the
    // values to the patient object, and Save stores that object.
    ASSERT_EQ(env.patient->Save(), S_OK);
    ASSERT_EQ(Reopened().As(open), S_OK);
    ASSERT_EQ(open->GetMeterLanguage(&language), S_OK);
    ASSERT_EQ(open->GetMeterOptions(&options), S_OK);
    EXPECT_EQ(language, MTRLANG_FRENCH);
    EXPECT_EQ(options.eDateFmt, DATFMT_EURO);
    EXPECT_EQ(options.eTimeFmt, TIMFMT_24HR);
    EXPECT_EQ(options.eDecimalFmt, DECFMT_COMMA);
    EXPECT_EQ(options.bBacklightOn, 0);
    EXPECT_EQ(options.bBeeperOn, 0);
    EXPECT_EQ(options.eInsulinIncmnt, INSINC_WHOLE_UNIT);
}

TEST_F(GeneralPage, GrabShowsTheLoadedRadiosChecked)
{
    auto fake = NewFakeMeterSetupPatient();
    fake->language = MTRLANG_ITALIAN;
    fake->options = {{}, DATFMT_EURO, TIMFMT_24HR, DECFMT_COMMA, 1, 0, INSINC_HALF_UNIT, 1};
    G& page = Show(std::make_unique<G>(&context), static_cast<IMeterSetup*>(fake.Get()));
    // A checked radio paints differently from the same radio unchecked.
    for (int radio : {int(G::IDC_ITALIAN), int(G::IDC_DATE_EURO), int(G::IDC_INCREMENT_HALF)}) {
        SCOPED_TRACE(radio);
        // The grab has to be taken while the radio is still checked. The box is then cleared on
        // the control itself, so both images show the same radio with only its state changed.
        const QImage checked = Site(page, radio)->grab().toImage();
        Site(page, radio)->Driver().Put(PelControlsLib::PelRadioDisp::Checked, platform::com::Variant(false));
        EXPECT_NE(Site(page, radio)->grab().toImage(), checked);
    }
}

} // namespace

namespace {

TEST_F(GeneralPage, SendWritesLanguagesAndOptionsAndTheEventsOnlyWhenTheTextLanguagesChanged)
{
    platform::com::ComPtr<IPatientEvents> events;
    ASSERT_EQ(env.patient.As(events), S_OK);
    _E_EVENT* ids = nullptr;
    std::int16_t count = 0;
    ASSERT_EQ(events->GetEvents(&ids, &count), S_OK);
    std::vector<std::pair<VELMETERLib::_E_EVENT, bool>> expected;
    // The ids are copied into the expected list before the array is freed; GetEvents allocates it
    // and leaves freeing it to the caller. The patient's order is kept, because the lists are
    // later compared element by element.
    for (std::int16_t i = 0; i < count; ++i) expected.emplace_back(VELMETERLib::_E_EVENT(ids[i]), true);
    CoTaskMemFree(ids);
    // Were the patient to have no events, the comparison further down would hold even if none were
    // sent.
    ASSERT_FALSE(expected.empty());
    G& page = Show(std::make_unique<G>(&context));
    Click(page, G::IDC_SPANISH);
    ASSERT_EQ(page.Validate(), S_OK);
    // Comes after Validate and before the first SendToMeter. One preparation then serves all three
    // sends.
    page.PrepareSend();
    struct Case {
        std::int32_t changed;
        HRESULT textLanguages; // what the meter answers them
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {1, S_OK, {"PutTextLanguages", "PutLanguage", "PutMeterOptions", "PutEvents"}},
        {0, S_OK, {"PutTextLanguages", "PutLanguage", "PutMeterOptions"}},
        // A meter without the item goes on with the others.
        {0, VELMETERLib::S_MTR_NOT_SUPPORTED, {"PutTextLanguages", "PutLanguage", "PutMeterOptions"}},
    };
    for (const Case& c : cases) {
        auto meter = NewRecordingSetup();
        meter->languagesChanged = c.changed;
        // The recorder looks its answers up by the name of the call, so only the text languages
        // get a special result here.
        meter->results["PutTextLanguages"] = c.textLanguages;
        const std::size_t logged = env.Log().size();
        // The return value is the language that was sent. It stays Spanish even when the meter
        // does not support the text languages.
        EXPECT_EQ(page.SendToMeter(meter.Get()), MTRLANG_SPANISH);
        EXPECT_EQ(meter->calls, c.calls);
        EXPECT_EQ(meter->language, VELMETERLib::_E_METER_LANGUAGE(MTRLANG_SPANISH));
        EXPECT_EQ(std::memcmp(&meter->options, &page.GetOptions(), sizeof meter->options), 0);
        EXPECT_FALSE(meter->textLanguages.empty());
        // Each of the patient's events, all four texts null.
        if (c.changed) {
            // Compared only when the text languages changed; in the other cases the list of calls
            // has already shown that PutEvents was not made.
            EXPECT_EQ(meter->events, expected);
        }
        // An item the meter does not support is no error, so the log must not grow in that case
        // either.
        EXPECT_EQ(env.Log().size(), logged);
    }
}

} // namespace
