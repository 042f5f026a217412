// The insulins area in memory: which records it takes, where they land, the
// slots it hands out, its criteria and the Tessera meter check.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "CPatientInsulins.h"
#include "InsulinRecords.h"
#include "data/common/MptErrors.h"

namespace MetaPatient::testing {
namespace {

using namespace VELMETAPATIENTLib;
// Short names for the validation codes, so that each row of the case tables below fits on a line
// or two.
constexpr auto VALID = VELORVIADATALib::DATA_VALID, ABOVE = VELORVIADATALib::DATA_ABOVE_LIMIT,
               BELOW = VELORVIADATALib::DATA_BELOW_LIMIT, TOO_LONG = VELORVIADATALib::DATA_TEXT_EXCEEDS_MAX_LEN,
               MISSING = VELORVIADATALib::DATA_REQUIRED_DATA_MISSING;
// Held as int rather than as the enumeration, because the tables also carry types outside the
// catalogue, such as 24 and -1. LANTUS is the highest type: it passes, and 24 is answered with
// ABOVE.
constexpr int NONE = VELORVIADATALib::INSULIN_NONE, NPH = VELORVIADATALib::INSULIN_NPH,
              GLARGINE = VELORVIADATALib::INSULIN_GLARGINE, LANTUS = VELORVIADATALib::INSULIN_LANTUS,
              REGULAR = VELORVIADATALib::INSULIN_REGULAR;

// ---- one record against both sets ----

struct FieldResults {
    // The expected code of each field of one record, in the order the case tables write them:
    // number, type, abbreviation.
    _E_VALIDATION number, insulin, abbr;
};
// One record with the codes expected from ValidateInsulinsInfo (plain) and from
// ValidateInsulinsUIInfo (ui). In the table the two differ only where a real insulin has a null or
// empty abbreviation.
struct RecordCase {
    const char* name;
    Insulin record;
    FieldResults plain;
    FieldResults ui;
};

class InsulinRecordValidation : public ::testing::TestWithParam<RecordCase> {};

// Works out the expected HRESULT from the three codes, so the table needs no result column: a
// single code other than VALID makes the whole call E_MPT_INVALID_DATA.
void ExpectResult(HRESULT hr, const _S_PATIENT_INSULIN_VALIDATION& v, const FieldResults& expected)
{
    const bool valid = expected.number == VALID && expected.insulin == VALID && expected.abbr == VALID;
    EXPECT_EQ(hr, valid ? S_OK : E_MPT_INVALID_DATA);
    EXPECT_EQ(v.nInsNumber, expected.number);
    EXPECT_EQ(v.eInsulin, expected.insulin);
    EXPECT_EQ(v.pszInsAbbr, expected.abbr);
}

TEST_P(InsulinRecordValidation, ChecksEachFieldAgainstItsSet)
{
    // The area is const and not loaded: both validations judge the records passed in and need no
    // patient data.
    const CPatientInsulins area;
    InsulinRecords records({GetParam().record});
    _S_PATIENT_INSULIN_VALIDATION plain{}, ui{};
    ExpectResult(area.ValidateInsulinsInfo(records.Data(), &plain, 1), plain, GetParam().plain);
    ExpectResult(area.ValidateInsulinsUIInfo(records.Data(), &ui, 1), ui, GetParam().ui);
}

// The number may be 1 to 4 or the default -1, and the type 0 to 23. The abbreviation limit counts
// characters, not bytes: five two-byte UTF-8 characters, ten bytes, still pass. With NONE as the
// type the abbreviation is not checked at all, so the eight characters of "Anything" are valid.
// EverythingWrong shows that one bad field does not stop the check of the record's other fields.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsulinRecordValidation,
    ::testing::Values(RecordCase{"Nph", {NPH, "N", 1}, {VALID, VALID, VALID}, {VALID, VALID, VALID}},
                      RecordCase{"HighestType", {LANTUS, "Lant", 3}, {VALID, VALID, VALID}, {VALID, VALID, VALID}},
                      RecordCase{"TypeAboveTheCatalogue", {24, "X", 1}, {VALID, ABOVE, VALID}, {VALID, ABOVE, VALID}},
                      RecordCase{"NegativeType", {-1, "X", 1}, {VALID, BELOW, VALID}, {VALID, BELOW, VALID}},
                      RecordCase{"FiveCharacters", {NPH, "NPH-1", 1}, {VALID, VALID, VALID}, {VALID, VALID, VALID}},
                      RecordCase{"FiveCharactersOfTwoBytes", {NPH, "\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA9", 1},
                                 {VALID, VALID, VALID}, {VALID, VALID, VALID}},
                      RecordCase{"SixCharacters", {NPH, "NPH-12", 1}, {VALID, VALID, TOO_LONG},
                                 {VALID, VALID, TOO_LONG}},
                      RecordCase{"EmptyAbbreviation", {NPH, "", 1}, {VALID, VALID, VALID}, {VALID, VALID, MISSING}},
                      RecordCase{"NullAbbreviation", {NPH, nullptr, 1}, {VALID, VALID, VALID},
                                 {VALID, VALID, MISSING}},
                      RecordCase{"NoInsulinLongAbbreviation", {NONE, "Anything", 1}, {VALID, VALID, VALID},
                                 {VALID, VALID, VALID}},
                      RecordCase{"NoInsulinNoAbbreviation", {NONE, nullptr, 2}, {VALID, VALID, VALID},
                                 {VALID, VALID, VALID}},
                      RecordCase{"NumberDefault", {NPH, "N", -1}, {VALID, VALID, VALID}, {VALID, VALID, VALID}},
                      RecordCase{"NumberFour", {NPH, "N", 4}, {VALID, VALID, VALID}, {VALID, VALID, VALID}},
                      RecordCase{"NumberZero", {NPH, "N", 0}, {BELOW, VALID, VALID}, {BELOW, VALID, VALID}},
                      RecordCase{"NumberFive", {NPH, "N", 5}, {ABOVE, VALID, VALID}, {ABOVE, VALID, VALID}},
                      RecordCase{"EverythingWrong", {30, "TooLong", 9}, {ABOVE, ABOVE, TOO_LONG},
                                 {ABOVE, ABOVE, TOO_LONG}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InsulinValidation, TheFirstFailingRecordEndsTheScanAndLaterEntriesStayPassed)
{
    const CPatientInsulins area;
    // The third record breaks two rules, with number 0 and a seven-character abbreviation, so
    // VALID in its entry shows that the scan stopped at the second record.
    InsulinRecords records({{NPH, "N", 1}, {24, "X", 2}, {NPH, "TooLong", 0}});
    _S_PATIENT_INSULIN_VALIDATION valid[3];
    // Starting from ABOVE, a VALID found afterwards can only have been written by the call, even
    // in the entry of the record it did not check.
    for (auto& v : valid) v = {ABOVE, ABOVE, ABOVE}; // whatever the caller left there
    EXPECT_EQ(area.ValidateInsulinsUIInfo(records.Data(), valid, 3), E_MPT_INVALID_DATA);
    EXPECT_EQ(valid[0].eInsulin, VALID);
    EXPECT_EQ(valid[1].eInsulin, ABOVE);
    EXPECT_EQ(valid[2].nInsNumber, VALID);
    EXPECT_EQ(valid[2].pszInsAbbr, VALID);
}

// ---- how many records ----

class InsulinCount : public ::testing::TestWithParam<std::int16_t> {};

// Puts the same count limit to all three entry points. Four records are accepted although the area
// shows three slots, so with n = 4 the slots hold A, B and C, and D appears in none of them.
TEST_P(InsulinCount, OneToFourRecordsAreTakenOthersAreAnInvalidArgument)
{
    const std::int16_t n = GetParam();
    const HRESULT expected = n >= 1 && n <= 4 ? S_OK : E_MPT_INVALID_ARG;
    // Five records, with five result entries below, keep n = 5 inside both arrays should a call
    // read that far.
    InsulinRecords records({{NPH, "A", 1}, {REGULAR, "B", 2}, {LANTUS, "C", 3}, {NPH, "D", 4}, {NPH, "E", 4}});
    CPatientInsulins area;
    ASSERT_EQ(area.Load(0), S_OK);
    _S_PATIENT_INSULIN_VALIDATION valid[5]{};
    EXPECT_EQ(area.ValidateInsulinsInfo(records.Data(), valid, n), expected);
    EXPECT_EQ(area.ValidateInsulinsUIInfo(records.Data(), valid, n), expected);
    EXPECT_EQ(area.PutInsulinsInfo(1, records.Data(), n), expected);
    const Shown shown = Show(area);
    EXPECT_EQ(shown.uses, expected == S_OK ? 1 : 0);
    const Slots all = {{NPH, "A"}, {REGULAR, "B"}, {LANTUS, "C"}};
    // The expectation starts as a new patient's three empty slots and stays so for a refused
    // count. For n = 2 it becomes A, B, empty; for n = 4 the copy is capped at three.
    Slots slots(3, {NONE, ""});
    if (expected == S_OK)
        for (int k = 0; k < std::min<int>(n, 3); ++k) slots[k] = all[k];
    EXPECT_EQ(shown.slots, slots);
}

INSTANTIATE_TEST_SUITE_P(Counts, InsulinCount, ::testing::Values<std::int16_t>(-1, 0, 1, 2, 3, 4, 5));

// ---- where the records land ----

TEST(InsulinSlots, ANewPatientHasThreeEmptyNumberedSlotsAndTheFlagClear)
{
    CPatientInsulins area;
    ASSERT_EQ(area.Load(0), S_OK);
    const Shown shown = Show(area);
    EXPECT_EQ(shown.uses, 0);
    EXPECT_TRUE(shown.numbered);
    EXPECT_EQ(shown.slots, (Slots{{NONE, ""}, {NONE, ""}, {NONE, ""}}));
}

TEST(InsulinSlots, TwoInsulinsFillSlotsOneAndTwoByOrderNotByTheirOwnNumbers)
{
    CPatientInsulins area;
    ASSERT_EQ(area.Load(0), S_OK);
    // All three slots are filled first, so the empty third slot at the end shows that a put
    // replaces the whole set and does not merge into it.
    InsulinRecords three({{NPH, "N", 1}, {REGULAR, "R", 2}, {LANTUS, "L", 3}});
    ASSERT_EQ(area.PutInsulinsInfo(1, three.Data(), 3), S_OK);
    // The numbers 2 and -1 are both valid but do not choose the slot: the first record lands in
    // slot one and the second in slot two.
    InsulinRecords two({{LANTUS, "Lan", 2}, {NPH, "Nph", -1}});
    ASSERT_EQ(area.PutInsulinsInfo(1, two.Data(), 2), S_OK);
    const Shown shown = Show(area);
    EXPECT_TRUE(shown.numbered);
    EXPECT_EQ(shown.slots, (Slots{{LANTUS, "Lan"}, {NPH, "Nph"}, {NONE, ""}}));
}

TEST(InsulinSlots, AnEmptySlotKeepsNoAbbreviationAndANullOneIsEmpty)
{
    CPatientInsulins area;
    ASSERT_EQ(area.Load(0), S_OK);
    // "Junk!!" has six characters, one over the limit, yet passes because its type is NONE; it is
    // then dropped when the slot is stored.
    InsulinRecords records({{NONE, "Junk!!", 1}, {NPH, nullptr, 2}, {NONE, nullptr, 3}});
    ASSERT_EQ(area.PutInsulinsInfo(0, records.Data(), 3), S_OK);
    EXPECT_EQ(Show(area).slots, (Slots{{NONE, ""}, {NPH, ""}, {NONE, ""}}));
}

TEST(InsulinSlots, RefusedRecordsChangeNeitherSlotsNorFlag)
{
    CPatientInsulins area;
    ASSERT_EQ(area.Load(0), S_OK);
    InsulinRecords kept({{NPH, "N", 1}, {REGULAR, "R", 2}});
    ASSERT_EQ(area.PutInsulinsInfo(1, kept.Data(), 2), S_OK);
    // One record for each field that can be refused: type, abbreviation and number.
    for (const Insulin& bad : {Insulin{24, "X", 1}, Insulin{NPH, "SixSix", 1}, Insulin{NPH, "N", 5}}) {
        // The bad record comes second, behind a good one. A put that stored records while still
        // checking them would leave LANTUS in slot one.
        InsulinRecords refused({{LANTUS, "L", 1}, bad});
        // Passes 0 while the stored flag is 1, so a flag written before the check would show.
        EXPECT_EQ(area.PutInsulinsInfo(0, refused.Data(), 2), E_MPT_INVALID_DATA);
        const Shown shown = Show(area);
        EXPECT_EQ(shown.uses, 1);
        EXPECT_EQ(shown.slots, (Slots{{NPH, "N"}, {REGULAR, "R"}, {NONE, ""}}));
    }
    // The count of 2 is valid, so the refusal can only come from the null pointer.
    EXPECT_EQ(area.PutInsulinsInfo(0, nullptr, 2), E_POINTER);
    EXPECT_EQ(Show(area).uses, 1);
}

// Shows which set guards the put: the user interface set would answer this record with MISSING.
TEST(InsulinSlots, EmptyAbbreviationForARealInsulinIsTakenByThePlainSet)
{
    CPatientInsulins area;
    ASSERT_EQ(area.Load(0), S_OK);
    InsulinRecords records({{NPH, "", 1}});
    EXPECT_EQ(area.PutInsulinsInfo(1, records.Data(), 1), S_OK);
    EXPECT_EQ(Show(area).slots[0], (std::pair<int, std::string>{NPH, ""}));
}

// A numeric descriptor as applicable, min, max, default, precision, increment.
std::tuple<int, double, double, double, int, double> Fields(const _S_NUMERIC_DESCR& d)
{
    return {d.bApplicable, d.dMinValue, d.dMaxValue, d.dDefaultValue, d.nPrecision, d.dIncrement};
}

TEST(InsulinCriteria, HandsOutTheUserInterfaceSet)
{
    const CPatientInsulins area;
    _S_PATIENT_INSULIN_CRITERIA c{};
    ASSERT_EQ(area.GetValidationCriteria(&c), S_OK);
    // The default -1 lies outside the range 1 to 4, so a validator must accept it separately, as
    // the NumberDefault case expects.
    EXPECT_EQ(Fields(c.intInsNumber), std::make_tuple(1, 1.0, 4.0, -1.0, 0, 1.0));
    EXPECT_EQ(Fields(c.intInsulin), std::make_tuple(1, 0.0, 23.0, 0.0, 0, 1.0));
    // The required flag marks this as the user interface set, since the plain set takes an empty
    // abbreviation.
    EXPECT_EQ(std::make_tuple(c.txtInsAbbr.bApplicable, c.txtInsAbbr.bRequired, c.txtInsAbbr.nMaxLen),
              std::make_tuple(1, 1, std::uint16_t{5}));
    EXPECT_EQ(area.GetValidationCriteria(nullptr), E_POINTER);
}

// ---- the Tessera meter check ----

// A catalogue that refuses the types in `refused` and fails on `failing`,
// noting what it was asked.
struct FakeCatalogue : VELORVIADATALib::IInsulins {
    std::set<int> refused;
    // Matches no type the tests use, so the catalogue does not fail unless a case sets it.
    int failing = -100;
    std::vector<int> asked;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // Fixed counts: the fake lives on the test's stack, and releasing it must not delete it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetAllInsulins(VELORVIADATALib::_S_INSULIN**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetInsulinName(VELORVIADATALib::_E_INSULIN, BSTR*, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetTesseraMeterSpecificInsulins(VELORVIADATALib::_S_INSULIN**, std::int16_t*) override
    {
        return E_NOTIMPL;
    }
    HRESULT IsTesseraSupportedInsulin(VELORVIADATALib::_E_INSULIN insulin) override
    {
        // Noted before answering, so the type that is refused or fails is also the last one in the
        // list.
        asked.push_back(insulin);
        if (insulin == failing) return E_UNEXPECTED;
        // S_FALSE passes SUCCEEDED, so a caller has to compare with S_OK to notice a refusal.
        return refused.count(insulin) ? S_FALSE : S_OK;
    }
    HRESULT ConvertOldInsulin(VELORVIADATALib::_E_INSULIN*) override { return E_NOTIMPL; }
};

// `failing` is the type on which the catalogue reports an error, -100 for none. `asked` is the
// exact sequence of questions expected, including the one that ended the check.
struct MeterCase {
    const char* name;
    std::vector<Insulin> insulins;
    int failing;
    HRESULT expected;
    std::vector<int> asked;
};

class TesseraMeterCheck : public ::testing::TestWithParam<MeterCase> {};

TEST_P(TesseraMeterCheck, AsksSlotBySlotUntilOneIsNotTaken)
{
    CPatientInsulins area;
    ASSERT_EQ(area.Load(0), S_OK);
    InsulinRecords records(GetParam().insulins);
    ASSERT_EQ(area.PutInsulinsInfo(1, records.Data(), records.Count()), S_OK);
    FakeCatalogue catalogue;
    catalogue.refused = {16, 17, 18, 19, 20, 21, GLARGINE, LANTUS};
    catalogue.failing = GetParam().failing;
    EXPECT_EQ(area.ValidateTesseraMeterInsulins(&catalogue), GetParam().expected);
    EXPECT_EQ(catalogue.asked, GetParam().asked);
}

// Empty slots are asked about too, as NONE. A refusal in slot two gives S_FALSE and REGULAR behind
// it is not asked. LANTUS as the fourth record is in no slot, so the check never meets it and
// answers S_OK. An error from the catalogue is returned unchanged and ends the check as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, TesseraMeterCheck,
    ::testing::Values(MeterCase{"NphAndTwoEmpty", {{NPH, "N"}}, -100, S_OK, {NPH, NONE, NONE}},
                      MeterCase{"GlargineInSlotTwo", {{NPH, "N"}, {GLARGINE, "G"}, {REGULAR, "R"}}, -100, S_FALSE,
                                {NPH, GLARGINE}},
                      MeterCase{"OnlySlotFourRefused", {{NPH, "N"}, {NPH, "N"}, {NPH, "N"}, {LANTUS, "L"}}, -100,
                                S_OK, {NPH, NPH, NPH}},
                      MeterCase{"CatalogueFails", {{NPH, "N"}, {REGULAR, "R"}}, REGULAR, E_UNEXPECTED,
                                {NPH, REGULAR}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TesseraMeterCheck, WithoutACatalogueIsAPointerError)
{
    const CPatientInsulins area;
    EXPECT_EQ(area.ValidateTesseraMeterInsulins(nullptr), E_POINTER);
}

} // namespace
} // namespace MetaPatient::testing
