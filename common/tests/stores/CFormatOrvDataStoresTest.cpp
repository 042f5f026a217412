// Display texts of diary values through the real system data store (its
// presentation, units and catalogues) and a real patient object's insulins,
// under US English and German, and with the C run time switched to German to
// show that the process locale changes nothing.
#include "OrviaServerFixture.h"

#include <clocale>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VelMetaPatient/VelMetaPatient.h"
#include "VelUtilities/CFormatOrvData.h"
#include "VelUtilities/Locale.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/sys/OleDate.h"

using namespace VELORVIADATALib;
using platform::com::Bstr;
using platform::com::ComPtr;
using VELMETAPATIENTLib::_S_PATIENT_INSULIN;

namespace {

// Allows values that have no enumerator in use here, such as 0 for an empty slot or -1.
_E_INSULIN Ins(int n) { return static_cast<_E_INSULIN>(n); }
_E_EVENT Ev(int n) { return static_cast<_E_EVENT>(n); }
// A DATE counts days, so 90 minutes become 90 / 1440 = 0.0625.
DATE Minutes(double minutes) { return minutes / (24 * 60); }

// One run: VelUtilities' and the stores' locale, the user's locale as the
// environment names it (the stores' decimal separator follows it), and the
// C run time's locale.
struct Setting {
    const char* name;
    platform::locale::LCID locale;
    const char* userLocale;
    const char* processLocale;
    // 1031 is the Windows language id of German (Germany); 1033 is US English.
    bool german() const { return locale == 1031; }
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const Setting& s, std::ostream* os) { *os << s.name; }

// Each language is paired with a neutral and a German process locale. Under de_DE the C library
// prints a decimal comma, so code that leaned on it would give "6,5" in EnglishInGermanProcess,
// where "6.5" is expected.
const Setting c_settings[] = {
    {"English", 1033, "en_US.UTF-8", "C"},
    {"EnglishInGermanProcess", 1033, "en_US.UTF-8", "de_DE.UTF-8"},
    {"German", 1031, "de_DE.UTF-8", "C"},
    {"GermanInGermanProcess", 1031, "de_DE.UTF-8", "de_DE.UTF-8"},
};

// The system data store in the test's installation (with its bundles copied
// for German), the patient data store registered beside it, and one new
// patient whose insulin list gives NPH its own abbreviation, leaves Regular
// without one and calls Lantus "L-24".
class CFormatOrvDataStoresTest : public OrviaData::testing::OrviaServerFixture,
                                 public ::testing::WithParamInterface<Setting> {
protected:
    void SetUp() override
    {
        const Setting& s = GetParam();
        // Set before the stores are started further down, and kept in a member so that it lasts
        // through the test body.
        userLocale.emplace("LC_ALL", s.userLocale);
        // setlocale returns null when the machine lacks the locale; stopping here keeps a case
        // from passing under the wrong one.
        ASSERT_NE(std::setlocale(LC_ALL, s.processLocale), nullptr) << s.processLocale;
        UseServerCopy({1031});
        OrviaServerFixture::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failure inside the base
        // SetUp has to be asked for here, or the steps below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        ASSERT_EQ(patientServer.Load(BinDir() + "/VelMetaPatient.so"), ERROR_SUCCESS) << patientServer.ErrorText();
        auto registerServer = patientServer.Function<DllRegisterServerFn>("DllRegisterServer");
        ASSERT_NE(registerServer, nullptr);
        // The class has to be registered before Create can find it by its CLSID in the next step.
        ASSERT_EQ(registerServer(), S_OK);
        auto patientStore = Create<VELMETAPATIENTLib::IMetaPatientInit>(VELMETAPATIENTLib::CLSID_CoMetaPatient);
        ASSERT_TRUE(patientStore);
        // Initialize is called on a separate object of the class; the patient that the tests use
        // is created further down, while this one is still alive.
        ASSERT_EQ(patientStore->Initialize(key), S_OK);

        // VelUtilities ships English only: the first language loads it, German is then recorded.
        ASSERT_TRUE(VelUtilities::SetLocale(1033));
        ASSERT_TRUE(VelUtilities::SetLocale(s.locale));
        units = Create<IUnits>(CLSID_CoMeasurement);
        // The measurement store keeps a locale apart from the one of VelUtilities, so both have to
        // be switched to the same language.
        ASSERT_EQ(units.As<ILocale>()->SetLocale(s.locale), S_OK);

        patient = Create<VELMETAPATIENTLib::IMetaPatient>(VELMETAPATIENTLib::CLSID_CoMetaPatient);
        ASSERT_EQ(patient->OpenNew(), S_OK);
        ComPtr<VELMETAPATIENTLib::IPatientInsulins> insulins;
        ASSERT_EQ(patient.As(insulins), S_OK);
        // The rows below borrow the text of these strings through Get(), so the strings must live
        // until PutInsulinsInfo has returned.
        Bstr mine("Mine"), none(""), lantus("L-24");
        _S_PATIENT_INSULIN own[] = {
            {1, INSULIN_NPH, mine.Get()}, {2, INSULIN_REGULAR, none.Get()}, {3, INSULIN_LANTUS, lantus.Get()}};
        // The last argument is the number of rows in own and has to change with them.
        ASSERT_EQ(insulins->PutInsulinsInfo(1, own, 3), S_OK);
        ComPtr<VELMETAPATIENTLib::IMeterData> meterData;
        ASSERT_EQ(patient.As(meterData), S_OK);
        // The formatter receives the patient through IMeterData, another interface of the very
        // object whose insulins were just stored. That is how "Mine" and "L-24" find their way
        // into the texts.
        format.Initialize(meterData.Get());
    }
    // Both locales are shared by the whole process and would leak into the next test. GoogleTest
    // also runs this after a failed SetUp.
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        VelUtilities::SetLocale(1033);
    }

    // Sets both categories in one call. A failed assertion here ends only this helper, and the
    // calling test goes on.
    void UseDisplayUnits(_E_UNIT_OF_MEAS bg, _E_UNIT_OF_MEAS carb)
    {
        _S_MEAS_CATEGORY_UNIT chosen[] = {{PARAM_BG, bg}, {PARAM_CARBOHYDRATE, carb}};
        ASSERT_EQ(units->PutDisplayUnits(chosen, 2), S_OK);
    }
    // Returns the unit that the store assigned: eUnit goes in as UNIT_NONE and is read back after
    // the call. EXPECT is used because ASSERT can't stand in a function that returns a value.
    _E_UNIT_OF_MEAS AddCustomCarb(const char* name, const char* abbr, double grams)
    {
        Bstr n(name), a(abbr);
        _S_CARB_INFO carb{UNIT_NONE, CARB_CUSTOM, n.Get(), a.Get(), grams};
        EXPECT_EQ(units->AddCustomCarb(&carb), S_OK);
        return carb.eUnit;
    }
    // English text, or the German one with ',' for '.' after numbers and ';' for ','.
    std::string Expect(const std::string& english, const std::string& german) const
    {
        return GetParam().german() ? german : english;
    }

    // Optional because its value comes from the test parameter, which is read in SetUp.
    std::optional<OrviaData::testing::ScopedEnv> userLocale;
    // Keep this above the interface pointers and the formatter. Members are destroyed in reverse
    // order, so those release their objects before this library handle goes.
    platform::sys::Library patientServer;
    ComPtr<IUnits> units;
    ComPtr<VELMETAPATIENTLib::IMetaPatient> patient;
    CFormatOrvData format;
};

// One row of a table: the call is stored as a function and made only in the loop, against the
// fixture's formatter.
struct Case {
    const char* name;
    std::function<std::string(CFormatOrvData&)> text;
    std::string english, german;
};

// Zero means no entry and gives an empty text for glucose, carbohydrates and an exercise type,
// even when the exercise has 30 minutes. The "HI" and "LO" cases pass the range along with the
// number.
TEST_P(CFormatOrvDataStoresTest, RecordValuesInGramsAndMilligrams)
{
    UseDisplayUnits(UNIT_MGDL, UNIT_CARB_GRAM);
    // HbA1c rounds halves up: 7.25 is exact in binary and becomes 7.3, where round-half-to-even
    // would give 7.2. Exercise minutes turn into hours, so 65 reads 1:05. In the event rows empty
    // slots are skipped, and meter texts follow the event names. A flag without a text of its own
    // appears as its decimal value, 0x20 as "Meter flag 32", while 0x4 and 0x40 alone give
    // nothing.
    const Case cases[] = {
        {"NoBG", [](auto& f) { return f.FormatBG(0, MTRANGE_IN_RANGE); }, "", ""},
        {"BG", [](auto& f) { return f.FormatBG(120, MTRANGE_IN_RANGE); }, "120", "120"},
        {"BGHigh", [](auto& f) { return f.FormatBG(600, MTRANGE_HIGH_RANGE); }, "HI", "HI"},
        {"BGLow", [](auto& f) { return f.FormatBG(10, MTRANGE_LOW_RANGE); }, "LO", "LO"},
        {"NoCarbs", [](auto& f) { return f.FormatCarbohydrates(0, true); }, "", ""},
        {"Carbs", [](auto& f) { return f.FormatCarbohydrates(45, true); }, "45", "45"},
        {"HbA1c", [](auto& f) { return f.FormatHbA1c(6.5); }, "HbA1c: 6.5", "HbA1c: 6,5"},
        {"HbA1cRounded", [](auto& f) { return f.FormatHbA1c(7.25); }, "HbA1c: 7.3", "HbA1c: 7,3"},
        {"NoExercise", [](auto& f) { return f.FormatExercise(0, 30); }, "", ""},
        {"Exercise", [](auto& f) { return f.FormatExercise(1, 65); }, "Light 1:05", "Light 1:05"},
        {"LongExercise", [](auto& f) { return f.FormatExercise(4, 720); }, "Other 12:00", "Other 12:00"},
        {"Events",
         [](auto& f) { return f.FormatEvents({{Ev(1), Ev(0), Ev(41), Ev(0)}, 0x1 | 0x4 | 0x20 | 0x80, 2}); },
         "Before Meal, Level 1 Control, Control Level 2, Temperature warning, Meter flag 32",
         "Before Meal; Level 1 Control; Control Level 2; Temperature warning; Meter flag 32"},
        {"OnlyMeterFlags", [](auto& f) { return f.FormatEvents({{Ev(0), Ev(0), Ev(0), Ev(0)}, 0x2 | 0x10, 0}); },
         "Low battery warning, Meter flag 16", "Low battery warning; Meter flag 16"},
        {"NoEvents", [](auto& f) { return f.FormatEvents({{Ev(0), Ev(0), Ev(0), Ev(0)}, 0x4 | 0x40, 0}); }, "", ""},
        {"UnnamedEvent", [](auto& f) { return f.GetEventText(Ev(8)); }, "Link to Last Record", "Link to Last Record"},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the row name tells which one
    // failed.
    for (const Case& c : cases) EXPECT_EQ(c.text(format), Expect(c.english, c.german)) << c.name;
}

TEST_P(CFormatOrvDataStoresTest, RecordValuesInMillimolesAndACustomUnit)
{
    // The custom unit must exist first, because its number is only known once the store has
    // assigned it.
    const _E_UNIT_OF_MEAS slice = AddCustomCarb("Slice", "SL", 15);
    UseDisplayUnits(UNIT_MMOL, slice);
    // FormatBG takes mg/dL whatever unit is displayed: 180 divided by about 18 gives 10.0, with
    // one decimal that the mg/dL texts don't have. For carbohydrates the flag tells whether the
    // amount is in grams: 45 g at 15 g a slice make 3, while 2 with false is already in slices and
    // stays 2.
    const Case cases[] = {
        {"BG", [](auto& f) { return f.FormatBG(180, MTRANGE_IN_RANGE); }, "10.0", "10,0"},
        {"BGHigh", [](auto& f) { return f.FormatBG(600, MTRANGE_HIGH_RANGE); }, "HI", "HI"},
        {"CarbsFromGrams", [](auto& f) { return f.FormatCarbohydrates(45, true); }, "3", "3"},
        {"CarbsInTheUnit", [](auto& f) { return f.FormatCarbohydrates(2, false); }, "2", "2"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text(format), Expect(c.english, c.german)) << c.name;
    CFormatOrvData::S_DD_UNIT_LABELS labels;
    format.GetUnitLabels(labels);
    EXPECT_EQ(labels.bgUnit, "mmol/L");
    EXPECT_EQ(labels.carbUnit, "SL");
    // The units change while the formatter stays the same, so the second GetUnitLabels must return
    // the present choice and not labels remembered from the first call.
    UseDisplayUnits(UNIT_MGDL, UNIT_CARB_BE);
    format.GetUnitLabels(labels);
    EXPECT_EQ(labels.bgUnit, "mg/dL");
    EXPECT_EQ(labels.carbUnit, "BE");
}

TEST_P(CFormatOrvDataStoresTest, KetoneLevels)
{
    const char* names[] = {"Negative", "Trace", "Small", "Moderate", "Large", "Very large"};
    for (int level = 0; level <= 5; ++level) {
        EXPECT_EQ(format.FormatKetones(level), std::string("Ketones: ") + names[level]);
        // The fraction is cut off, not rounded: 2.9 is still "Small", and 5.9 is still "Very
        // large" although 6.0 is already shown as a number.
        EXPECT_EQ(format.FormatKetones(level + 0.9), std::string("Ketones: ") + names[level]);
    }
    // A value beyond the codes (a Ravel's 12) is shown as it came; below them there is none.
    const std::pair<double, const char*> outside[] = {{6.0, "Ketones: 6"}, {12.0, "Ketones: 12"}, {99.0, "Ketones: 99"},
                                                      {-1.0, "Ketones: "}};
    for (const auto& [value, shown] : outside) EXPECT_EQ(format.FormatKetones(value), shown) << value;
}

// Each dose belongs to the insulin at the same position, and a pair appears only if both are
// present. The patient's own abbreviation comes first, then the catalogue's, which also covers
// insulins that the patient's list lacks.
TEST_P(CFormatOrvDataStoresTest, InsulinBlockWithThePatientsOwnAbbreviations)
{
    // Remaining pairs are joined by line breaks with no gap for a skipped one, so the last two
    // pairs alone start with "2 Reg". A whole dose has no decimals, any other has one: 4 gives
    // "4", but 4.01 is not whole and gives "4.0". A dose of 0.005 is too small to show, and its
    // insulin disappears with it.
    const Case cases[] = {
        {"None", [](auto& f) { return f.FormatInsulin({{0, 0, 0}, {Ins(0), Ins(0), Ins(0)}}); }, "", ""},
        {"OwnAbbreviation", [](auto& f) { return f.FormatInsulin({{4, 0, 0}, {INSULIN_NPH, Ins(0), Ins(0)}}); },
         "4 Mine", "4 Mine"},
        {"CatalogueWhereTheOwnIsEmpty",
         [](auto& f) { return f.FormatInsulin({{0, 2.5, 0}, {Ins(0), INSULIN_REGULAR, Ins(0)}}); }, "2.5 Reg",
         "2,5 Reg"},
        {"CatalogueForAnInsulinNotInTheList",
         [](auto& f) { return f.FormatInsulin({{0, 0, 6}, {Ins(0), Ins(0), INSULIN_HUMALOG}}); }, "6 Huma", "6 Huma"},
        {"TwoPairs",
         [](auto& f) { return f.FormatInsulin({{4, 0, 12.5}, {INSULIN_NPH, Ins(0), INSULIN_LANTUS}}); },
         "4 Mine\n12.5 L-24", "4 Mine\n12,5 L-24"},
        {"FirstTwoPairs",
         [](auto& f) { return f.FormatInsulin({{4, 2, 0}, {INSULIN_NPH, INSULIN_REGULAR, Ins(0)}}); },
         "4 Mine\n2 Reg", "4 Mine\n2 Reg"},
        {"LastTwoPairs",
         [](auto& f) { return f.FormatInsulin({{0, 2, 3}, {Ins(0), INSULIN_REGULAR, INSULIN_HUMALOG}}); },
         "2 Reg\n3 Huma", "2 Reg\n3 Huma"},
        {"ThreePairs",
         [](auto& f) { return f.FormatInsulin({{4, 2.5, 10}, {INSULIN_NPH, INSULIN_REGULAR, INSULIN_LANTUS}}); },
         "4 Mine\n2.5 Reg\n10 L-24", "4 Mine\n2,5 Reg\n10 L-24"},
        {"TooSmallADose",
         [](auto& f) { return f.FormatInsulin({{0.005, 2, 0}, {INSULIN_NPH, INSULIN_REGULAR, Ins(0)}}); }, "2 Reg",
         "2 Reg"},
        {"HundredthsThatAreNotExactInBinary",
         [](auto& f) { return f.FormatInsulin({{4.01, 0, 0}, {INSULIN_REGULAR, Ins(0), Ins(0)}}); }, "4.0 Reg",
         "4,0 Reg"},
        {"DoseWithoutInsulin", [](auto& f) { return f.FormatInsulin({{5, 0, 0}, {Ins(0), Ins(0), Ins(0)}}); }, "",
         ""},
        {"OldUnnamedInsulin", [](auto& f) { return f.GetInsulinAbbrev(Ins(-1)); }, "Unk1", "Unk1"},
        // A dose whose insulin was not named shows its units, never a placeholder name.
        {"DoseOfAnUnnamedInsulin", [](auto& f) { return f.FormatInsulin({{1, 0, 0}, {INSULIN_UNK_ONE, Ins(0), Ins(0)}}); },
         "1 U", "1 U"},
        {"UnnamedAndNamed",
         [](auto& f) { return f.FormatInsulin({{10.5, 2, 0}, {INSULIN_UNK_ONE, INSULIN_REGULAR, Ins(0)}}); },
         "10.5 U\n2 Reg", "10,5 U\n2 Reg"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text(format), Expect(c.english, c.german)) << c.name;
}

TEST_P(CFormatOrvDataStoresTest, ACopyKeepsTheStoresWhenTheOriginalGoes)
{
    auto copy = std::make_unique<CFormatOrvData>(format);
    // Overwriting the original drops its hold on the stores, so the copy can go on only with
    // references of its own.
    format = CFormatOrvData();
    EXPECT_EQ(copy->GetInsulinAbbrev(INSULIN_NPH), "Mine");
    EXPECT_EQ(copy->FormatHbA1c(6.5), Expect("HbA1c: 6.5", "HbA1c: 6,5"));
    // A formatter that was never initialized reports this by throwing, not by an empty text. It
    // also proves that the assignment above really emptied the original.
    EXPECT_THROW(format.GetInsulinAbbrev(INSULIN_NPH), platform::com::ComError);
}

TEST_P(CFormatOrvDataStoresTest, PumpTexts)
{
    // About 0.36 milliseconds more than seven hours, the kind of inexact value that arithmetic on
    // day fractions yields; it must still read 7:00.
    const DATE sevenHours = 1.0 / 24 * 7.0000001;
    // A bolus is brought to tenths before the whole-number check, so 3.04 reads "3", unlike the
    // 4.01 of an insulin block, which reads "4.0". A wave keeps its decimal even for a whole 3.
    // The double nearest to 5.1 lies slightly below it, so plain cutting would show 5.0. A bolus
    // of 0.05 gives no text, and neither does a bolus or basal rate without an insulin.
    const Case cases[] = {
        {"Bolus", [](auto& f) { return f.FormatPumpBolus(2.5, INSULIN_REGULAR); }, "Bolus 2.5 U, Reg",
         "Bolus 2,5 U; Reg"},
        {"WholeBolus", [](auto& f) { return f.FormatPumpBolus(3.04, INSULIN_NPH); }, "Bolus 3 U, Mine",
         "Bolus 3 U; Mine"},
        {"TenthsThatAreNotExactInBinary", [](auto& f) { return f.FormatPumpBolus(5.1, INSULIN_REGULAR); },
         "Bolus 5.1 U, Reg", "Bolus 5,1 U; Reg"},
        {"TooSmallABolus", [](auto& f) { return f.FormatPumpBolus(0.05, INSULIN_NPH); }, "", ""},
        {"BolusWithoutInsulin", [](auto& f) { return f.FormatPumpBolus(2, Ins(0)); }, "", ""},
        {"Basal", [=](auto& f) { return f.FormatPumpBasal(0.8, INSULIN_LANTUS, sevenHours); },
         "Basal 0.8 U/h, L-24, for 7:00", "Basal 0,8 U/h; L-24; for 7:00"},
        {"BasalWithoutInsulin", [=](auto& f) { return f.FormatPumpBasal(0.8, Ins(0), sevenHours); }, "", ""},
        {"Wave", [](auto& f) { return f.FormatPumpWave(3, INSULIN_HUMALOG, Minutes(90)); },
         "Square wave 3.0 U, Huma, over 1:30", "Square wave 3,0 U; Huma; over 1:30"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text(format), Expect(c.english, c.german)) << c.name;
}

// Covers the two opposite demands on FormatDuration: tiny errors of the day fraction must be
// absorbed, yet real seconds must not round a minute up. A value 1e-12 days short of seven hours
// reads 7:00 and not 6:59, while 5 minutes 40 seconds stay 0:05.
TEST_P(CFormatOrvDataStoresTest, Durations)
{
    // Whole days are dropped, so two days and 90 minutes read 1:30. In a negative DATE the sign
    // applies to the day part only: -1.25 is a day before the epoch plus a quarter of a day, hence
    // 6:00.
    const struct {
        DATE duration;
        const char* text;
    } cases[] = {
        {0, "0:00"},
        {Minutes(5), "0:05"},
        {Minutes(23 * 60 + 59), "23:59"},
        {1.0 / 24 * 7.0000001, "7:00"},
        {1.0 / 24 * 7 - 1e-12, "7:00"},
        {Minutes(5) + 40.0 / 86400, "0:05"}, // seconds are not minutes
        {2 + Minutes(90), "1:30"},           // the time of day only
        {-1.25, "6:00"},                     // before the epoch the fraction still counts forward
    };
    for (const auto& c : cases) EXPECT_EQ(format.FormatDuration(c.duration), c.text) << c.duration;
    // The last valid DATE day is 2958465, so 1e7 can't be turned into a time and is answered with
    // an exception instead of a text.
    EXPECT_THROW(format.FormatDuration(1e7), platform::com::ComError); // beyond the year 9999
}

TEST_P(CFormatOrvDataStoresTest, DatesTimesAndTimeBlocks)
{
    // Day and month are both single digits, which shows the padding: none in "3/4/2026", zeros in
    // "04.03.2026". The 30 seconds must not appear in the time.
    const DATE afternoon = platform::sys::MakeDate(2026, 3, 4, 14, 5, 30);
    // Day 23 can't be taken for a month, so a swapped order would show at once; nine o'clock
    // checks the leading zero of the German time.
    const DATE morning = platform::sys::MakeDate(2026, 11, 23, 9, 0, 0);
    EXPECT_EQ(format.FormatTime(afternoon), Expect("2:05 PM", "14:05"));
    EXPECT_EQ(format.FormatTime(morning), Expect("9:00 AM", "09:00"));
    EXPECT_EQ(format.FormatDate(afternoon), Expect("3/4/2026", "04.03.2026"));
    EXPECT_EQ(format.FormatDate(morning), Expect("11/23/2026", "23.11.2026"));
    // Index equals block number. Only 1 to 8 have a text; 0 and 9 check that values on either side
    // give an empty one. The abbreviations are the same in both languages, so Expect isn't needed.
    const char* blocks[] = {"", "BB", "AB", "BL", "AL", "BD", "AD", "Eve", "Ngt", ""};
    for (int block = 0; block <= 9; ++block) EXPECT_EQ(format.FormatTimeBlock(block), blocks[block]) << block;
}

// Runs every TEST_P above once per setting. The names become part of the test names, so GoogleTest
// needs them unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Locales, CFormatOrvDataStoresTest, ::testing::ValuesIn(c_settings),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
