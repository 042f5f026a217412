// A patient's meter set-up through the patient object as clients use it: a
// new patient's languages by module locale and default options, changes kept
// across a save, refused input, a save that fails half-way, and the
// tip-messages flag the options share with the tip status.
#include <cstring>
#include <string>
#include <vector>

#include "PatientServerFixture.h"
#include "data/common/MptErrors.h"
#include "testing/FreshProcess.h"

using namespace VELMETAPATIENTLib;
using platform::com::ComPtr;

namespace {

using Languages = std::vector<_E_METER_LANGUAGE>;
// Expected text lists in these tests keep the order of this declaration, because the object hands
// languages back in its own order and not in the order they were put: SV, DE goes in and DE, NL,
// SV comes out.
constexpr _E_METER_LANGUAGE DE = MTRLANG_GERMAN, EN = MTRLANG_ENGLISH, FR = MTRLANG_FRENCH, ES = MTRLANG_SPANISH,
                            IT = MTRLANG_ITALIAN, NL = MTRLANG_DUTCH, SV = MTRLANG_SWEDISH;
// What a patient has before anybody sets options. The last field is the tip-messages flag, on by
// default. The three unknown formats make this value one that validation refuses, so it can be
// held and stored but is not acceptable as input.
const _S_METER_OPTIONS c_default{
    _E_UNIT_OF_MEAS(0), DATFMT_UNKNOWN, TIMFMT_UNKNOWN, DECFMT_UNKNOWN, 1, 1, INSINC_TENTH_UNIT, 1};
// A valid set that differs from the defaults in every field but the last, so a field lost on the
// way to the table or back shows up in the comparison. The tip flag stays 1, which lets the tip
// test switch it on again by putting these options.
const _S_METER_OPTIONS c_set{_E_UNIT_OF_MEAS(2), DATFMT_EURO, TIMFMT_24HR, DECFMT_COMMA, 0, 0, INSINC_WHOLE_UNIT, 1};
// The marks that a changed meter language and changed options leave together in the pending
// changes. The failed-save test compares the whole mask with this value, so a mark from any other
// area would fail it too.
constexpr std::uint32_t kMeterSetupBits = 0x1000 | 0x2000;

// Three interfaces of one patient object, so what is put through setup or tips is stored by Save
// on patient. Each ComPtr holds its own reference, and the object lives until the last of them is
// gone.
struct Opened {
    ComPtr<IMetaPatient> patient;
    ComPtr<IMeterSetup> setup;
    ComPtr<ITips> tips;
};

// Tests edit through one object, save, and then open the same id in a second object, so that the
// values compared come from the tables and not from the first object's memory.
class MeterSetupThroughComTest : public MetaPatient::testing::PatientServerFixture {
protected:
    // An id of 0 opens a new, unsaved patient and any other id a stored one. The checks are EXPECT
    // because ASSERT needs a function that returns void; a failed open is reported and the test
    // goes on with whatever it got.
    Opened Open(std::uint32_t id)
    {
        Opened o;
        o.patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(id ? o.patient->Open(id) : o.patient->OpenNew(), S_OK);
        EXPECT_EQ(o.patient.As(o.setup), S_OK);
        EXPECT_EQ(o.patient.As(o.tips), S_OK);
        return o;
    }
    // The module's locale, set once for the whole process; a missing
    // message bundle does not matter here.
    void SetModuleLocale(std::uint32_t locale) { EXPECT_EQ(NewPatient<ILocale>()->SetLocale(locale), S_OK); }

    // The array comes from the COM task allocator and belongs to the caller, so it is copied into
    // the vector first and then freed here.
    static Languages TextLanguages(IMeterSetup* setup)
    {
        _E_METER_LANGUAGE* held = nullptr;
        std::int16_t count = -1;
        EXPECT_EQ(setup->GetMeterTextLanguages(&held, &count), S_OK);
        Languages languages(held, held + count);
        CoTaskMemFree(held);
        return languages;
    }
    // Starts from MTRLANG_NONE, which no test expects as an answer, so a call that leaves the
    // value alone cannot pass for a real language.
    static _E_METER_LANGUAGE MeterLanguage(IMeterSetup* setup)
    {
        _E_METER_LANGUAGE language = MTRLANG_NONE;
        EXPECT_EQ(setup->GetMeterLanguage(&language), S_OK);
        return language;
    }
    // The ASSERT here leaves only this helper: after a failed read the calling test is marked as
    // failed but carries on with its next line.
    static void ExpectOptions(IMeterSetup* setup, const _S_METER_OPTIONS& expected)
    {
        _S_METER_OPTIONS held{};
        ASSERT_EQ(setup->GetMeterOptions(&held), S_OK);
        EXPECT_EQ(std::memcmp(&held, &expected, sizeof held), 0); // eight 32-bit fields, no padding
    }
    // Both tables' contents, row by row.
    std::string Dump()
    {
        // The letter in front keeps language rows and option rows apart, and sorting by the text
        // makes two dumps comparable whatever order the rows are stored in. Row ids are included,
        // so a row deleted and written again under another id counts as a change.
        return Scalar("SELECT group_concat(r, ';') FROM (SELECT 'L' || MeterLanguageID || ',' || InternalPatientID || "
                      "',' || LanguageID || ',' || IsMeterLanguage AS r FROM METER_LANGUAGE UNION ALL SELECT 'O' || "
                      "MeterOptionsID || ',' || InternalPatientID || ',' || BGUnits || ',' || DateFormat || ',' || "
                      "TimeFormat || ',' || DecimalFormat || ',' || BacklightOn || ',' || BeeperOn || ',' || "
                      "InsulinIncrement || ',' || TipMsgsEnabled FROM METER_OPTIONS ORDER BY r)");
    }
    // The count comes back as text, hence the comparisons with "4" and "1". The table name goes
    // into the statement as it is, so pass only a literal.
    std::string Rows(const char* table, std::uint32_t id)
    {
        return Scalar(std::string("SELECT COUNT(*) FROM ") + table + " WHERE InternalPatientID=" + std::to_string(id));
    }
};

struct LocaleCase {
    std::uint32_t locale;
    _E_METER_LANGUAGE meter;
    Languages text;
};

// Found by GoogleTest through the argument's type; without it a failing case would be printed as
// raw bytes instead of its locale.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.locale; }

class NewPatientMeterSetupTest : public MeterSetupThroughComTest, public ::testing::WithParamInterface<LocaleCase> {};

// The module keeps the first language it is given for the whole process:
// each locale starts a process of its own.
TEST_P(NewPatientMeterSetupTest, HasTheLocalesLanguagesAndTheDefaultOptionsAfterSaveAndReopen)
{
    // The checks run inside the lambda, so an ASSERT that fails ends only the lambda's body.
    beacon::testing::InFreshProcess([this] {
        const LocaleCase& c = GetParam();
        // Must come before the patient is created, since a new patient's languages are chosen from
        // the module's locale.
        SetModuleLocale(c.locale);
        const std::uint32_t id = StoredPatientId();
        ASSERT_NE(id, 0u);
        // One row for each text language. The meter language has no row of its own: it is one of
        // the four, marked by IsMeterLanguage.
        EXPECT_EQ(Rows("METER_LANGUAGE", id), "4");
        EXPECT_EQ(Rows("METER_OPTIONS", id), "1");
        Opened reopened = Open(id);
        EXPECT_EQ(MeterLanguage(reopened.setup.Get()), c.meter);
        EXPECT_EQ(TextLanguages(reopened.setup.Get()), c.text);
        ExpectOptions(reopened.setup.Get(), c_default);
        // The formats are unknown until they are set.
        _S_METER_OPTIONS held{};
        ASSERT_EQ(reopened.setup->GetMeterOptions(&held), S_OK);
        _S_METER_OPTIONS_VALIDATION valid{};
        // The very options the object has just handed out are refused as input, with a verdict for
        // each field. An unknown format counts as below the lowest allowed value.
        EXPECT_EQ(reopened.setup->ValidateMeterOptions(&held, &valid), E_MPT_INVALID_DATA);
        EXPECT_EQ(valid.eDateFmt, DATA_BELOW_LIMIT);
        EXPECT_EQ(valid.eTimeFmt, DATA_BELOW_LIMIT);
        EXPECT_EQ(valid.eDecimalFmt, DATA_BELOW_LIMIT);
    });
}

// The text list is DE, EN, FR and a fourth language. That is ES unless the meter language is
// missing from the list, in which case it takes the fourth place: 1040 gives IT, so ES gives way
// to IT. The last three locales fall back to EN, which is in the list already, so ES stays.
INSTANTIATE_TEST_SUITE_P(Locales, NewPatientMeterSetupTest,
                         ::testing::Values(LocaleCase{1031, DE, {DE, EN, FR, ES}},
                                           LocaleCase{1033, EN, {DE, EN, FR, ES}},
                                           LocaleCase{1040, IT, {DE, EN, FR, IT}},
                                           LocaleCase{1041, EN, {DE, EN, FR, ES}},
                                           LocaleCase{1045, EN, {DE, EN, FR, ES}},
                                           LocaleCase{1049, EN, {DE, EN, FR, ES}}),
                         [](const auto& info) { return std::to_string(info.param.locale); });

TEST_F(MeterSetupThroughComTest, ChangesAreKeptAcrossASave)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    {
        Opened edited = Open(id);
        // NL is not among the text languages, so it takes the last of the four places. The list
        // becomes DE, EN, FR, NL and the table still has four rows after the save.
        ASSERT_EQ(edited.setup->PutMeterLanguage(NL), S_OK);
        _S_METER_OPTIONS options = c_set;
        ASSERT_EQ(edited.setup->PutMeterOptions(&options), S_OK);
        ASSERT_EQ(edited.patient->Save(), S_OK);
    }
    EXPECT_EQ(Rows("METER_LANGUAGE", id), "4");
    EXPECT_EQ(Rows("METER_OPTIONS", id), "1");
    {
        Opened reopened = Open(id);
        EXPECT_EQ(MeterLanguage(reopened.setup.Get()), NL);
        EXPECT_EQ(TextLanguages(reopened.setup.Get()), (Languages{DE, EN, FR, NL}));
        ExpectOptions(reopened.setup.Get(), c_set);
        // Leaves out the meter language on purpose. The object adds NL to the two given and puts
        // the three in its own order, so DE, NL, SV is read back and the meter language itself
        // does not change.
        Languages chosen{SV, DE};
        ASSERT_EQ(reopened.setup->PutMeterTextLanguages(chosen.data(), 2), S_OK);
        ASSERT_EQ(reopened.patient->Save(), S_OK);
    }
    Opened again = Open(id);
    EXPECT_EQ(MeterLanguage(again.setup.Get()), NL);
    EXPECT_EQ(TextLanguages(again.setup.Get()), (Languages{DE, NL, SV}));
    ExpectOptions(again.setup.Get(), c_set);
}

TEST_F(MeterSetupThroughComTest, RefusedInputChangesNothingAndMarksNothing)
{
    // The checks at the end expect EN and its text list, so the locale is fixed before the patient
    // is made.
    SetModuleLocale(1033);
    Opened created = Open(0);
    std::uint32_t latest = 0;
    ASSERT_EQ(created.patient->GetLatestChanges(&latest), S_OK); // reading clears them
    // Both bad sets start from the valid c_set and spoil one field, so the refusal can only come
    // from that field.
    _S_METER_OPTIONS badDate = c_set;
    badDate.eDateFmt = _E_METER_DATE_FMT(3);
    _S_METER_OPTIONS badIncrement = c_set;
    badIncrement.eInsulinIncmnt = INSINC_NONE;
    EXPECT_EQ(created.setup->PutMeterOptions(&badDate), E_MPT_INVALID_DATA);
    EXPECT_EQ(created.setup->PutMeterOptions(&badIncrement), E_MPT_INVALID_DATA);
    // A single language out of range is a bad argument, and so is MTRLANG_NONE: a patient's meter
    // language cannot be unset this way.
    EXPECT_EQ(created.setup->PutMeterLanguage(_E_METER_LANGUAGE(8)), E_MPT_INVALID_ARG);
    EXPECT_EQ(created.setup->PutMeterLanguage(MTRLANG_NONE), E_MPT_INVALID_ARG);
    // Every language here is valid, so it is the count alone that is refused: four is accepted
    // elsewhere, five and zero are not.
    Languages five{DE, EN, FR, ES, IT};
    EXPECT_EQ(created.setup->PutMeterTextLanguages(five.data(), 5), E_MPT_INVALID_ARG);
    EXPECT_EQ(created.setup->PutMeterTextLanguages(five.data(), 0), E_MPT_INVALID_ARG);
    // The count is fine and one element is not, which gives E_MPT_INVALID_DATA instead of the
    // argument error.
    Languages bad{DE, _E_METER_LANGUAGE(9)};
    EXPECT_EQ(created.setup->PutMeterTextLanguages(bad.data(), 2), E_MPT_INVALID_DATA);

    EXPECT_EQ(MeterLanguage(created.setup.Get()), EN);
    EXPECT_EQ(TextLanguages(created.setup.Get()), (Languages{DE, EN, FR, ES}));
    ExpectOptions(created.setup.Get(), c_default);
    ASSERT_EQ(created.patient->GetLatestChanges(&latest), S_OK);
    // The marks were cleared before the refused calls, so any bit here would have been set by one
    // of them.
    EXPECT_EQ(latest, 0u);
}

TEST_F(MeterSetupThroughComTest, AFailedSaveLeavesTheTablesAndTheObjectAsTheyWere)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened edited = Open(id);
    ASSERT_EQ(edited.setup->PutMeterLanguage(SV), S_OK);
    _S_METER_OPTIONS options = c_set;
    ASSERT_EQ(edited.setup->PutMeterOptions(&options), S_OK);
    // The options are written, the old languages deleted and two new ones
    // written before the third is refused.
    Execute("CREATE TRIGGER full BEFORE INSERT ON METER_LANGUAGE WHEN (SELECT COUNT(*) FROM METER_LANGUAGE) >= 2 "
            "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    // Taken with the trigger in place and the edits still only in the object. During the save the
    // deletes empty the language table, so the inserts find 0, 1 and 2 rows, and the third is
    // aborted.
    const std::string before = Dump();

    EXPECT_EQ(edited.patient->Save(), E_MPT_DATABASE_ERR);
    // The options row and the deleted languages are back, which holds only if the whole save is
    // one transaction.
    EXPECT_EQ(Dump(), before);
    // Shows that the save failed at the languages and not at an earlier step, where the tables
    // would be unchanged as well.
    EXPECT_NE(ErrorLog().find("Error in CMeterLanguage::SaveMeterLanguages()."), std::string::npos) << ErrorLog();
    EXPECT_EQ(MeterLanguage(edited.setup.Get()), SV);
    EXPECT_EQ(TextLanguages(edited.setup.Get()), (Languages{DE, EN, FR, SV}));
    ExpectOptions(edited.setup.Get(), c_set);
    std::uint32_t pending = 0;
    ASSERT_EQ(edited.patient->GetPendingChanges(&pending), S_OK);
    // Both marks must survive, although the options had been written before the failure. If the
    // save cleared a mark as soon as its area was written, the next save would skip that area.
    EXPECT_EQ(pending, kMeterSetupBits);

    Execute("DROP TRIGGER full");
    // Nothing is put again: the kept values and marks are enough for the same object to store
    // everything.
    ASSERT_EQ(edited.patient->Save(), S_OK);
    Opened reopened = Open(id);
    EXPECT_EQ(MeterLanguage(reopened.setup.Get()), SV);
    EXPECT_EQ(TextLanguages(reopened.setup.Get()), (Languages{DE, EN, FR, SV}));
    ExpectOptions(reopened.setup.Get(), c_set);
}

TEST_F(MeterSetupThroughComTest, TheTipFlagIsOneValueForTheOptionsAndTheTipStatus)
{
    // Switched off through the tip status of a new patient, whose options
    // are saved after it: the options must not write their own flag back.
    Opened created = Open(0);
    ComPtr<IPatient> personal;
    ASSERT_EQ(created.patient.As(personal), S_OK);
    platform::com::Bstr first("Ann"), last("Tips");
    _S_PATIENT_INFO info{};
    // The structure holds bare pointers to the two strings, so first and last must outlive the
    // call.
    info.pszFirstName = first.Get();
    info.pszLastName = last.Get();
    ASSERT_EQ(personal->PutPatientInfo(&info), S_OK);
    ASSERT_EQ(created.tips->PutTipMsgsStatus(0), S_OK);
    _S_METER_OPTIONS held{};
    ASSERT_EQ(created.setup->GetMeterOptions(&held), S_OK);
    // Checked before the save: the options already show the tip status inside the object, not just
    // after a trip through the table.
    EXPECT_EQ(held.bTipMsgsEnabled, 0);
    ASSERT_EQ(created.patient->Save(), S_OK);
    // The object was opened without an id, so the number given by the save is looked up as the
    // highest one.
    const std::uint32_t id = std::stoul(Scalar("SELECT MAX(InternalPatientID) FROM PATIENT"));
    {
        Opened reopened = Open(id);
        // Neither 0 nor 1, so the call must really write the value.
        std::int32_t enabled = -1;
        ASSERT_EQ(reopened.tips->GetTipMsgsStatus(&enabled), S_OK);
        EXPECT_EQ(enabled, 0);
        ASSERT_EQ(reopened.setup->GetMeterOptions(&held), S_OK);
        EXPECT_EQ(held.bTipMsgsEnabled, 0);
        // Switched on again through the options.
        _S_METER_OPTIONS options = c_set;
        ASSERT_EQ(reopened.setup->PutMeterOptions(&options), S_OK);
        ASSERT_EQ(reopened.tips->GetTipMsgsStatus(&enabled), S_OK);
        // The last field of c_set is 1, and the tip status follows it at once, before any save.
        EXPECT_EQ(enabled, 1);
        ASSERT_EQ(reopened.patient->Save(), S_OK);
    }
    Opened again = Open(id);
    std::int32_t enabled = -1;
    ASSERT_EQ(again.tips->GetTipMsgsStatus(&enabled), S_OK);
    EXPECT_EQ(enabled, 1);
    ExpectOptions(again.setup.Get(), c_set);
}

// An imported or converted patient may have no meter options: it opens with
// the default options and tip flag, and a save of changed options adds its row.
TEST_F(MeterSetupThroughComTest, AStoredPatientWithoutMeterOptionsOpensWithTheDefaults)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    // A patient saved through the object has an options row, so it is removed behind the object's
    // back to get the state wanted.
    Execute("DELETE FROM METER_OPTIONS WHERE InternalPatientID=" + std::to_string(id));
    Opened opened = Open(id);
    ExpectOptions(opened.setup.Get(), c_default);
    std::int32_t enabled = -1;
    ASSERT_EQ(opened.tips->GetTipMsgsStatus(&enabled), S_OK);
    EXPECT_EQ(enabled, 1);
    _S_METER_OPTIONS options = c_set;
    ASSERT_EQ(opened.setup->PutMeterOptions(&options), S_OK);
    ASSERT_EQ(opened.patient->Save(), S_OK);
    // With no row to update, the save has to insert one; an update alone would leave the count at
    // 0.
    EXPECT_EQ(Rows("METER_OPTIONS", id), "1");
    // The temporary Opened lives until the end of the full expression, so the bare pointer stays
    // valid throughout the helper.
    ExpectOptions(Open(id).setup.Get(), c_set);
}

} // namespace
