// The meter language area: a new patient's languages by locale, the languages
// it takes, and the patient's rows in METER_LANGUAGE.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CMeterLanguage.h"
#include "PatientDatabase.h"
#include "data/common/MptErrors.h"

namespace MetaPatient::testing {
namespace {

using namespace VELMETAPATIENTLib;
using Languages = std::vector<_E_METER_LANGUAGE>;
// Short names keep the tables below readable. In the database rows the languages are numbers:
// German 1, English 2, French 3, Spanish 4, Italian 5, Dutch 6 and Swedish 7.
constexpr _E_METER_LANGUAGE DE = MTRLANG_GERMAN, EN = MTRLANG_ENGLISH, FR = MTRLANG_FRENCH, ES = MTRLANG_SPANISH,
                            IT = MTRLANG_ITALIAN, NL = MTRLANG_DUTCH, SV = MTRLANG_SWEDISH;

// Copies the area's text languages into a vector for comparison. The area hands out an array that
// the caller owns, so it is released with CoTaskMemFree once copied.
Languages TextLanguages(const CMeterLanguage& area)
{
    _E_METER_LANGUAGE* held = nullptr;
    std::int16_t count = -1;
    EXPECT_EQ(area.GetMeterTextLanguages(&held, &count), S_OK);
    Languages languages(held, held + count);
    CoTaskMemFree(held);
    return languages;
}

_E_METER_LANGUAGE MeterLanguage(const CMeterLanguage& area)
{
    // Starts at a number that is no language, so a call that answers S_OK without filling the
    // output fails the comparison in the test.
    _E_METER_LANGUAGE language = _E_METER_LANGUAGE(-9);
    EXPECT_EQ(area.GetMeterLanguage(&language), S_OK);
    return language;
}

// A Windows locale identifier with the meter language and the text languages, in order, that a new
// patient should get from it.
struct LocaleCase {
    std::uint32_t locale;
    _E_METER_LANGUAGE meter;
    Languages text;
};

// Found by GoogleTest through the argument's namespace; failures then show the locale instead of
// the bytes of the struct.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.locale; }

class NewPatientLanguages : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(NewPatientLanguages, FollowTheLocale)
{
    const LocaleCase& c = GetParam();
    CMeterLanguage area;
    // Patient id 0 means a new patient, so the languages come from the locale and no database is
    // needed.
    ASSERT_EQ(area.Initialize(&c.locale, 0), S_OK);
    EXPECT_EQ(MeterLanguage(area), c.meter);
    EXPECT_EQ(TextLanguages(area), c.text);
}

// German, English and French are in every list. The fourth place goes to the meter language if it
// is not one of those three, otherwise to Spanish: 1040 gives Italian there, while 1036 is French
// already and gets Spanish. Locales without a meter language of their own, such as 1041, fall back
// to English. The locale number serves as the test name, so each may appear only once.
INSTANTIATE_TEST_SUITE_P(
    Locales, NewPatientLanguages,
    ::testing::Values(LocaleCase{1031, DE, {DE, EN, FR, ES}}, LocaleCase{1033, EN, {DE, EN, FR, ES}},
                      LocaleCase{1036, FR, {DE, EN, FR, ES}}, LocaleCase{3082, ES, {DE, EN, FR, ES}},
                      LocaleCase{1040, IT, {DE, EN, FR, IT}}, LocaleCase{1043, NL, {DE, EN, FR, NL}},
                      LocaleCase{1053, SV, {DE, EN, FR, SV}}, LocaleCase{0, EN, {DE, EN, FR, ES}},
                      LocaleCase{1041, EN, {DE, EN, FR, ES}}, LocaleCase{1045, EN, {DE, EN, FR, ES}},
                      LocaleCase{2057, EN, {DE, EN, FR, ES}}),
    [](const auto& info) { return std::to_string(info.param.locale); });

TEST(MeterLanguageArea, WithoutAModuleLocaleANewPatientSpeaksEnglish)
{
    // A null locale pointer is allowed and leads to the same languages as locale 1033.
    CMeterLanguage area;
    ASSERT_EQ(area.Initialize(nullptr, 0), S_OK);
    EXPECT_EQ(MeterLanguage(area), EN);
    EXPECT_EQ(TextLanguages(area), (Languages{DE, EN, FR, ES}));
}

// A new patient in a language the meter texts do not have gets English ones.
TEST(MeterLanguageArea, ALocaleTheMeterDoesNotSpeakGivesEnglish)
{
    // The whole identifier has to match, not just its language part: 1034 is a Spanish locale and
    // 2055 a German one, yet both give English, unlike 3082 and 1031.
    for (const std::uint32_t locale : {1049u, 1034u, 2055u, 7u, 0u}) {
        CMeterLanguage area;
        EXPECT_EQ(area.Initialize(&locale, 0), S_OK) << locale;
        EXPECT_EQ(TextLanguages(area), (Languages{DE, EN, FR, ES})) << locale;
        EXPECT_EQ(MeterLanguage(area), EN) << locale;
    }
}

TEST(MeterLanguageArea, PuttingAMeterLanguageChoosesItsTextLanguages)
{
    // Starting from German makes a refused value visible: after 0, 8 or -1 the area must still
    // hold German and its text languages.
    const std::uint32_t german = 1031;
    const struct {
        // A plain number, so the table can also hold values outside the enumeration's languages.
        std::int32_t language;
        HRESULT expected;
        _E_METER_LANGUAGE meter;
        Languages text;
    } cases[] = {
        {DE, S_OK, DE, {DE, EN, FR, ES}},
        {EN, S_OK, EN, {DE, EN, FR, ES}},
        {FR, S_OK, FR, {DE, EN, FR, ES}},
        {ES, S_OK, ES, {DE, EN, FR, ES}},
        {IT, S_OK, IT, {DE, EN, FR, IT}},
        {NL, S_OK, NL, {DE, EN, FR, NL}},
        {SV, S_OK, SV, {DE, EN, FR, SV}},
        {0, E_MPT_INVALID_ARG, DE, {DE, EN, FR, ES}},
        {8, E_MPT_INVALID_ARG, DE, {DE, EN, FR, ES}},
        {-1, E_MPT_INVALID_ARG, DE, {DE, EN, FR, ES}},
    };
    for (const auto& c : cases) {
        CMeterLanguage area;
        ASSERT_EQ(area.Initialize(&german, 0), S_OK);
        // A successful put also rebuilds the text languages. A bad value gives E_MPT_INVALID_ARG
        // here, whereas ValidateMeterLanguage answers E_MPT_INVALID_DATA for the same 0 or 8.
        EXPECT_EQ(area.PutMeterLanguage(_E_METER_LANGUAGE(c.language)), c.expected) << c.language;
        EXPECT_EQ(MeterLanguage(area), c.meter) << c.language;
        EXPECT_EQ(TextLanguages(area), c.text) << c.language;
    }
}

TEST(MeterLanguageArea, TextLanguagesAreTakenOnlyWhenAllAreValid)
{
    const std::uint32_t english = 1033;
    // UNSET marks result slots that the check never wrote, which shows how far it got.
    constexpr _E_VALIDATION OK = DATA_VALID, UNSET = _E_VALIDATION(77);
    const struct {
        const char* name;
        Languages given;
        std::int16_t count;
        HRESULT expected;
        std::vector<_E_VALIDATION> valid;
    } cases[] = {
        {"One", {SV}, 1, S_OK, {OK}},
        {"Four", {NL, IT, DE, SV}, 4, S_OK, {OK, OK, OK, OK}},
        {"None", {DE}, 0, E_MPT_INVALID_ARG, {UNSET}},
        {"Five", {DE, EN, FR, ES, IT}, 5, E_MPT_INVALID_ARG, {UNSET, UNSET, UNSET, UNSET, UNSET}},
        {"Negative", {DE}, -1, E_MPT_INVALID_ARG, {UNSET}},
        {"SecondAboveSeven",
         {DE, _E_METER_LANGUAGE(8), _E_METER_LANGUAGE(0)},
         3,
         E_MPT_INVALID_DATA,
         {OK, DATA_ABOVE_LIMIT, UNSET}},
        {"FirstNone", {MTRLANG_NONE, DE}, 2, E_MPT_INVALID_DATA, {DATA_BELOW_LIMIT, UNSET}},
    };
    for (const auto& c : cases) {
        CMeterLanguage area;
        ASSERT_EQ(area.Initialize(&english, 0), S_OK);
        // Sized by the languages given and not by the count, which is 0 or -1 in some cases.
        std::vector<_E_VALIDATION> valid(c.given.size(), UNSET);
        EXPECT_EQ(area.ValidateMeterTextLanguages(c.given.data(), valid.data(), c.count), c.expected) << c.name;
        EXPECT_EQ(valid, c.valid) << c.name;
        EXPECT_EQ(area.PutMeterTextLanguages(c.given.data(), c.count), c.expected) << c.name;
        // The count is used as an offset only when success is expected, so -1 never reaches the
        // iterator. On failure the English patient's list must still be there.
        const Languages expected =
            c.expected == S_OK ? Languages(c.given.begin(), c.given.begin() + c.count) : Languages{DE, EN, FR, ES};
        EXPECT_EQ(TextLanguages(area), expected) << c.name;
        // Text languages do not affect the meter language: it stays English even after a list
        // holding only Swedish.
        EXPECT_EQ(MeterLanguage(area), EN) << c.name;
    }
}

TEST(MeterLanguageArea, OneLanguageIsCheckedAgainstTheCriteria)
{
    // Not initialized on purpose: neither the check nor the criteria depend on a patient.
    CMeterLanguage area;
    const struct {
        std::int32_t language;
        _E_VALIDATION valid;
    } cases[] = {{0, DATA_BELOW_LIMIT}, {1, DATA_VALID}, {2, DATA_VALID}, {7, DATA_VALID}, {8, DATA_ABOVE_LIMIT}};
    for (const auto& c : cases) {
        _E_VALIDATION valid = _E_VALIDATION(77);
        EXPECT_EQ(area.ValidateMeterLanguage(_E_METER_LANGUAGE(c.language), &valid),
                  c.valid == DATA_VALID ? S_OK : E_MPT_INVALID_DATA)
            << c.language;
        EXPECT_EQ(valid, c.valid) << c.language;
    }
    // The criteria must agree with the cases above: the range 1 to 7 is why 0 is below and 8 above
    // the limit. The default 2 is English.
    _S_METER_LANG_CRITERIA criteria{};
    ASSERT_EQ(area.GetMeterLanguageValidationCriteria(&criteria), S_OK);
    EXPECT_EQ(criteria.intMeterLang.bApplicable, 1);
    EXPECT_EQ(criteria.intMeterLang.dMinValue, 1);
    EXPECT_EQ(criteria.intMeterLang.dMaxValue, 7);
    EXPECT_EQ(criteria.intMeterLang.dDefaultValue, 2);
    EXPECT_EQ(criteria.intMeterLang.nPrecision, 0);
    EXPECT_EQ(criteria.intMeterLang.dIncrement, 1);
}

// Adds a patient's METER_LANGUAGE rows to the database fixture, read and written with plain SQL so
// that the tests do not rely on the area's own loading and saving.
class MeterLanguageStore : public PatientDatabase {
protected:
    // The patient's rows in the order written: "language:flag" each.
    std::string Dump(std::uint32_t id)
    {
        // Ordering by the row's key gives the order of insertion. Each entry ends in a space, so
        // the expected texts do too, as in "7:1 " for a single Swedish row.
        std::shared_ptr<platform::db::Recordset> set;
        CCommonDatabase::OpenRecordset(set,
                                       "SELECT LanguageID, IsMeterLanguage FROM METER_LANGUAGE WHERE "
                                       "InternalPatientID=" +
                                           std::to_string(id) + " ORDER BY MeterLanguageID",
                                       true, false, CCommonDatabase::kServerSide);
        std::string rows;
        for (; !set->eof(); set->moveNext())
            rows += std::to_string(set->value(0).toInt64()) + ":" + std::to_string(set->value(1).toInt64()) + " ";
        CCommonDatabase::CloseRecordset(set);
        return rows;
    }
    // Goes round the area, so a row can hold a number that Save would not write, such as a locale
    // identifier.
    void Insert(std::uint32_t id, int language, bool meter)
    {
        Execute("INSERT INTO METER_LANGUAGE (InternalPatientID, LanguageID, IsMeterLanguage) VALUES (" +
                std::to_string(id) + ", " + std::to_string(language) + ", " + (meter ? "1" : "0") + ")");
    }
    const std::uint32_t english = 1033;
};

TEST_F(MeterLanguageStore, ADutchMeterIsWrittenAsFourRowsAndReadBack)
{
    const std::uint32_t id = AddPatient("Ann", "Dutch");
    ASSERT_NE(id, 0u);
    CMeterLanguage area;
    ASSERT_EQ(area.Initialize(&english, 0), S_OK);
    ASSERT_EQ(area.PutMeterLanguage(NL), S_OK);
    EXPECT_EQ(TextLanguages(area), (Languages{DE, EN, FR, NL}));
    ASSERT_EQ(area.Save(id), S_OK);
    ASSERT_EQ(area.Save(id), S_OK); // saving again replaces the rows
    // The meter language comes first with flag 1, then the text languages without it, so Dutch is
    // not written twice. Had the second save kept the old rows, there would be eight.
    EXPECT_EQ(Dump(id), "6:1 1:0 2:0 3:0 ");

    // A second area has to get its languages from the rows; the English locale passed along must
    // not override the stored Dutch.
    CMeterLanguage reopened;
    ASSERT_EQ(reopened.Initialize(&english, id), S_OK);
    EXPECT_EQ(MeterLanguage(reopened), NL);
    EXPECT_EQ(TextLanguages(reopened), (Languages{DE, EN, FR, NL}));
    EXPECT_EQ(reopened.PatientId(), id);
}

TEST_F(MeterLanguageStore, ChosenTextLanguagesReadBackSortedWithTheMeterLanguage)
{
    // The rows keep the order in which the text languages were put, after the meter language.
    // Reading sorts by number and includes the meter language: "2:1 7:0 5:0 1:0 " comes back as 1,
    // 2, 5, 7, which is German, English, Italian, Swedish.
    const struct {
        const char* name;
        _E_METER_LANGUAGE meter;
        Languages text;
        const char* rows;
        Languages readBack;
    } cases[] = {
        {"Four", EN, {SV, EN, IT, DE}, "2:1 7:0 5:0 1:0 ", {DE, EN, IT, SV}},
        {"OnlyTheMeterLanguage", SV, {SV}, "7:1 ", {SV}},
        {"TwoBesideTheMeterLanguage", IT, {FR, DE}, "5:1 3:0 1:0 ", {DE, FR, IT}},
        // Five rows: the array holds the lowest four, the meter language stays.
        {"FourWithoutTheMeterLanguage", NL, {DE, EN, FR, ES}, "6:1 1:0 2:0 3:0 4:0 ", {DE, EN, FR, ES}},
    };
    for (const auto& c : cases) {
        const std::uint32_t id = AddPatient("Ann", c.name);
        ASSERT_NE(id, 0u);
        CMeterLanguage area;
        ASSERT_EQ(area.Initialize(&english, 0), S_OK);
        // The meter language has to be put first, because putting it replaces the text languages
        // with its own set.
        ASSERT_EQ(area.PutMeterLanguage(c.meter), S_OK);
        ASSERT_EQ(area.PutMeterTextLanguages(c.text.data(), static_cast<std::int16_t>(c.text.size())), S_OK);
        ASSERT_EQ(area.Save(id), S_OK);
        EXPECT_EQ(Dump(id), c.rows) << c.name;
        CMeterLanguage reopened;
        ASSERT_EQ(reopened.Initialize(&english, id), S_OK);
        EXPECT_EQ(MeterLanguage(reopened), c.meter) << c.name;
        EXPECT_EQ(TextLanguages(reopened), c.readBack) << c.name;
    }
}

TEST_F(MeterLanguageStore, OlderRowsHoldingLocaleIdentifiersAreReadAsTheirLanguages)
{
    const std::uint32_t id = AddPatient("Ann", "Old");
    ASSERT_NE(id, 0u);
    // Locale identifiers and a plain language number are mixed: 1036 is French, 1053 Swedish, 2057
    // English and 1 already German. Sorted as languages they give 1, 2, 3, 7.
    Insert(id, 1036, true);
    Insert(id, 1053, false);
    Insert(id, 2057, false);
    Insert(id, 1, false);
    CMeterLanguage area;
    ASSERT_EQ(area.Initialize(&english, id), S_OK);
    EXPECT_EQ(MeterLanguage(area), FR);
    EXPECT_EQ(TextLanguages(area), (Languages{DE, EN, FR, SV}));
}

TEST_F(MeterLanguageStore, AnUnknownLocaleInARowFailsTheLoadAndKeepsTheLanguages)
{
    const std::uint32_t id = AddPatient("Ann", "Unknown");
    ASSERT_NE(id, 0u);
    // The first row is good and flagged as the meter language, so the test also shows that a load
    // failing at a later row takes nothing from the earlier ones.
    Insert(id, 2, true);
    Insert(id, 1049, false);
    CMeterLanguage area;
    ASSERT_EQ(area.Initialize(&english, 0), S_OK);
    // Italian differs from both the locale's English and the stored row, so whatever overwrote it
    // would be noticed.
    ASSERT_EQ(area.PutMeterLanguage(IT), S_OK);
    EXPECT_EQ(area.Initialize(&english, id), E_MPT_INVALID_ARG);
    EXPECT_EQ(MeterLanguage(area), IT);
    EXPECT_EQ(TextLanguages(area), (Languages{DE, EN, FR, IT}));

    // An area that held nothing before the failed load still holds nothing. A stored 1049 is an
    // error, although the same locale gives a new patient English.
    CMeterLanguage fresh;
    EXPECT_EQ(fresh.Initialize(&english, id), E_MPT_INVALID_ARG);
    EXPECT_EQ(TextLanguages(fresh), Languages{});
}

TEST_F(MeterLanguageStore, APatientWithoutRowsHasNoLanguagesAndSavesNone)
{
    const std::uint32_t id = AddPatient("Ann", "None");
    ASSERT_NE(id, 0u);
    CMeterLanguage area;
    ASSERT_EQ(area.Initialize(&english, id), S_OK);
    // The locale fills in languages only for id 0. A stored patient without rows stays at
    // MTRLANG_NONE, and saving that succeeds without writing a row for it.
    EXPECT_EQ(MeterLanguage(area), MTRLANG_NONE);
    EXPECT_EQ(TextLanguages(area), Languages{});
    ASSERT_EQ(area.Save(id), S_OK);
    EXPECT_EQ(Dump(id), "");
}

TEST_F(MeterLanguageStore, ADatabaseFailureIsLoggedAndAnswered)
{
    const std::uint32_t id = AddPatient("Ann", "Broken");
    ASSERT_NE(id, 0u);
    CMeterLanguage area;
    ASSERT_EQ(area.Initialize(&english, 0), S_OK);
    // The trigger makes only inserts fail, so this save gets past deleting the old rows and stops
    // at writing the new ones.
    Execute("CREATE TRIGGER full BEFORE INSERT ON METER_LANGUAGE BEGIN SELECT RAISE(ABORT, 'database or disk is "
            "full'); END");
    EXPECT_EQ(area.Save(id), E_MPT_DATABASE_ERR);
    // With the table gone, loading fails, and saving now fails earlier, at the delete. Together
    // with the trigger this reaches each of the three log texts checked below.
    Execute("DROP TABLE METER_LANGUAGE");
    EXPECT_EQ(area.Initialize(&english, id), E_MPT_DATABASE_ERR);
    EXPECT_EQ(area.Save(id), E_MPT_DATABASE_ERR);
    // Neither the failed saves nor the failed load may change what the area holds.
    EXPECT_EQ(MeterLanguage(area), EN);
    EXPECT_EQ(TextLanguages(area), (Languages{DE, EN, FR, ES}));
    const std::string log = install.ErrorLog();
    for (const char* context :
         {"Error in CMeterLanguage::SaveMeterLanguages().", "Error in CMeterLanguage::GetLanguagesFromDB().",
          "Error in CMeterLanguage::DeleteMeterLanguages()."})
        EXPECT_NE(log.find(context), std::string::npos) << context << "\n" << log;
}

} // namespace
} // namespace MetaPatient::testing
