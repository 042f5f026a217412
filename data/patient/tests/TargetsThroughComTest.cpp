// A patient's goals and targets through the patient object as clients use
// them, beside the system data store that gives the user's display unit and
// converts to and from it: a new patient's target in either display unit,
// limits entered in mg/dL and in mmol/L, changes kept across a save, refused
// targets, and saves that fail half-way.
#include <algorithm>
#include <string>
#include <vector>

#include "PatientServerFixture.h"
#include "VelOrviaData/VelOrviaData.h"
#include "data/common/MptErrors.h"

using namespace VELMETAPATIENTLib;
using platform::com::ComPtr;
using VELORVIADATALib::_E_UNIT_OF_MEAS;
using VELORVIADATALib::UNIT_MGDL;
using VELORVIADATALib::UNIT_MMOL;

namespace {

// The names come from the system data store's library but are typed as the patient library's
// parameter, which the target records hold.
constexpr _E_MEAS_PARAM BG = VELORVIADATALib::PARAM_BG, KETONES = VELORVIADATALib::PARAM_KETONES,
                        HBA1C = VELORVIADATALib::PARAM_HBA1C, CARBS = VELORVIADATALib::PARAM_CARBOHYDRATE;
using Targets = std::vector<_S_TARGET_INFO>;
// The fields run parameter, high, low, hypo, with blood-glucose levels in mg/dL. This is the
// target a new patient starts with: high 140, low 70, hypo 50.
const _S_TARGET_INFO c_default{BG, 140, 70, 50};

// Both pointers are interfaces of one patient object, so a target put through goals is written by
// patient->Save().
struct Opened {
    ComPtr<IMetaPatient> patient;
    ComPtr<IPersonalGoals> goals;
};

// The tests edit through one patient object and read back through another, so that a match shows
// what the database holds and not merely what the edited object remembers.
class TargetsThroughComTest : public MetaPatient::testing::PatientServerFixture {
protected:
    // An id of 0 asks for a new, unsaved patient instead of a stored one. The checks are EXPECT
    // because GoogleTest's ASSERT cannot be used in a function that returns a value, so a failed
    // open is reported here and the test carries on.
    Opened Open(std::uint32_t id)
    {
        Opened o;
        o.patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(id ? o.patient->Open(id) : o.patient->OpenNew(), S_OK);
        EXPECT_EQ(o.patient.As(o.goals), S_OK);
        return o;
    }
    // The object returns an array the caller has to release, so the records are copied into a
    // vector before CoTaskMemFree.
    static Targets Held(IPersonalGoals* goals)
    {
        _S_TARGET_INFO* held = nullptr;
        std::int16_t count = -1;
        EXPECT_EQ(goals->GetAllTargets(&held, &count), S_OK);
        Targets targets(held, held + count);
        CoTaskMemFree(held);
        return targets;
    }
    // Records are compared by position, so the order of the list is part of the check. The sizes
    // are asserted first because the loop would otherwise index past the end of expected. That
    // assertion leaves only this helper; the calling test goes on.
    static void ExpectTargets(IPersonalGoals* goals, const Targets& expected)
    {
        const Targets held = Held(goals);
        ASSERT_EQ(held.size(), expected.size());
        for (std::size_t i = 0; i < held.size(); ++i) {
            EXPECT_EQ(held[i].eMeasParam, expected[i].eMeasParam) << i;
            EXPECT_NEAR(held[i].dHighLevel, expected[i].dHighLevel, 1e-9) << i;
            EXPECT_NEAR(held[i].dLowLevel, expected[i].dLowLevel, 1e-9) << i;
            EXPECT_NEAR(held[i].dHypoLevel, expected[i].dHypoLevel, 1e-9) << i;
        }
    }
    // Scalar gives text, so the count is compared with strings such as "1".
    std::string Rows(const char* table, std::uint32_t id)
    {
        return Scalar(std::string("SELECT COUNT(*) FROM ") + table + " WHERE InternalPatientID=" + std::to_string(id));
    }
    // The table's contents, row by row.
    std::string Dump() { return TableRows("TARGETS"); }
};

// With the system data store beside the patient store, as the program runs
// them: the user's display unit follows the measurement object's locale.
class TargetsInDisplayUnitsTest : public TargetsThroughComTest {
protected:
    void SetUp() override
    {
        TargetsThroughComTest::SetUp();
        RegisterSystemStore();
        // A fatal failure in a called function ends only that function, so it has to be tested for
        // here before the store is created.
        if (HasFatalFailure()) return;
        systemStore = Create<VELORVIADATALib::IOrvDataInit>(VELORVIADATALib::CLSID_CoOrviaData);
        ASSERT_TRUE(systemStore);
        ASSERT_EQ(systemStore->Initialize(key), S_OK);
    }
    // The user's blood-glucose display unit for the locale, and the converter.
    _E_UNIT_OF_MEAS DisplayUnit(std::uint32_t locale)
    {
        // The converter is taken from this same object, so DisplayUnit has to run before
        // ToStandard or FromStandard; until then convert is empty.
        units = Create<VELORVIADATALib::IUnits>(VELORVIADATALib::CLSID_CoMeasurement);
        // The locale is set before the unit is asked for, because the unit follows it.
        EXPECT_EQ(units.As<ILocale>()->SetLocale(locale), S_OK);
        EXPECT_EQ(units.As(convert), S_OK);
        // It starts as neither mg/dL nor mmol/L, so a call that writes nothing fails the caller's
        // comparison.
        _E_UNIT_OF_MEAS unit = VELORVIADATALib::UNIT_NONE;
        EXPECT_EQ(units->GetDisplayUnit(BG, &unit), S_OK);
        return unit;
    }
    // The standard unit for blood glucose is mg/dL: 10 mmol/L becomes 10 / 0.055494, about 180.2.
    double ToStandard(_E_UNIT_OF_MEAS unit, double value)
    {
        double standard = -1;
        EXPECT_EQ(convert->ToStandard(BG, unit, value, &standard), S_OK);
        return standard;
    }
    // The way back from mg/dL: 140 becomes 140 * 0.055494, about 7.77 mmol/L. The interface takes
    // the value before the unit here, the reverse of its ToStandard.
    double FromStandard(_E_UNIT_OF_MEAS unit, double value)
    {
        double shown = -1;
        EXPECT_EQ(convert->FromStandard(BG, value, unit, &shown), S_OK);
        return shown;
    }

    // A member, so that the initialized store is held for the whole test and not just during
    // SetUp.
    ComPtr<VELORVIADATALib::IOrvDataInit> systemStore;
    ComPtr<VELORVIADATALib::IUnits> units;
    ComPtr<VELORVIADATALib::IUnitConv> convert;
};

// Both arrays run high, low, hypo.
struct DisplayCase {
    std::uint32_t locale;
    _E_UNIT_OF_MEAS unit;
    double shown[3];   // the default target as the user sees it
    double entered[3]; // a target the user types in that unit
};

// GoogleTest finds this overload by argument type and prints the locale in place of the struct's
// raw bytes.
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.locale; }

class NewPatientTargetTest : public TargetsInDisplayUnitsTest, public ::testing::WithParamInterface<DisplayCase> {};

// Two round trips: the default target written by a first save, then a target typed in the display
// unit. Each is checked in mg/dL as held and in the display unit as seen.
TEST_P(NewPatientTargetTest, IsStoredInMgdlAndShownInTheDisplayUnit)
{
    const DisplayCase& c = GetParam();
    ASSERT_EQ(DisplayUnit(c.locale), c.unit);

    const std::uint32_t id = StoredPatientId();
    // With an id of 0, Open would make a new patient, whose default target would pass the next
    // checks without a stored row being read.
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Rows("TARGETS", id), "1");
    Opened reopened = Open(id);
    ExpectTargets(reopened.goals.Get(), {c_default}); // whatever the display unit
    // The caller names the parameter and GetTarget fills in the levels; the zeros would fail the
    // comparisons if it did not.
    _S_TARGET_INFO bg{BG, 0, 0, 0};
    ASSERT_EQ(reopened.goals->GetTarget(&bg), S_OK);
    EXPECT_NEAR(FromStandard(c.unit, bg.dHighLevel), c.shown[0], 1e-9);
    EXPECT_NEAR(FromStandard(c.unit, bg.dLowLevel), c.shown[1], 1e-9);
    EXPECT_NEAR(FromStandard(c.unit, bg.dHypoLevel), c.shown[2], 1e-9);

    // A target typed in the display unit is stored in mg/dL and shown again as typed.
    _S_TARGET_INFO entered{BG, ToStandard(c.unit, c.entered[0]), ToStandard(c.unit, c.entered[1]),
                           ToStandard(c.unit, c.entered[2])};
    // In the mmol/L case the typed 10, 4 and 3 are put as about 180.2, 72.1 and 54.1 mg/dL.
    ASSERT_EQ(reopened.goals->PutTarget(&entered), S_OK);
    ASSERT_EQ(reopened.patient->Save(), S_OK);
    Opened again = Open(id);
    ExpectTargets(again.goals.Get(), {entered});
    _S_TARGET_INFO back{BG, 0, 0, 0};
    ASSERT_EQ(again.goals->GetTarget(&back), S_OK);
    EXPECT_NEAR(FromStandard(c.unit, back.dHighLevel), c.entered[0], 1e-9);
    EXPECT_NEAR(FromStandard(c.unit, back.dLowLevel), c.entered[1], 1e-9);
    EXPECT_NEAR(FromStandard(c.unit, back.dHypoLevel), c.entered[2], 1e-9);
}

// Locale 1033 has to give mg/dL and 2057 mmol/L. The factor 0.055494 is the one the converter must
// use, since the shown values are compared to within 1e-9. The last argument names each case after
// its unit.
INSTANTIATE_TEST_SUITE_P(
    DisplayUnits, NewPatientTargetTest,
    ::testing::Values(DisplayCase{1033, UNIT_MGDL, {140, 70, 50}, {180, 80, 60}},
                      DisplayCase{2057, UNIT_MMOL, {140 * 0.055494, 70 * 0.055494, 50 * 0.055494}, {10, 4, 3}}),
    [](const auto& info) { return info.param.unit == UNIT_MGDL ? std::string("Mgdl") : std::string("Mmol"); });

// The expected result holds for both ValidateTargets and PutTarget. The verdicts in valid run
// parameter, high, low, hypo.
struct LimitCase {
    const char* name;
    _E_UNIT_OF_MEAS unit;
    double high, low, hypo; // as typed in the unit
    HRESULT expected;
    _S_TARGET_INFO_VALIDATION valid;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class TargetLimitsTest : public TargetsInDisplayUnitsTest, public ::testing::WithParamInterface<LimitCase> {};

// Limits are judged after conversion to mg/dL, so one set serves both units. Validating and
// putting the same record have to agree, and a refused record has to leave the default target in
// place.
TEST_P(TargetLimitsTest, HoldInMgdlWhateverUnitTheyWereTypedIn)
{
    const LimitCase& c = GetParam();
    // The locale is chosen to match the unit of the case; the call also sets up the converter used
    // below.
    ASSERT_EQ(DisplayUnit(c.unit == UNIT_MGDL ? 1033 : 2057), c.unit);
    Opened created = Open(0);
    _S_TARGET_INFO target{BG, ToStandard(c.unit, c.high), ToStandard(c.unit, c.low), ToStandard(c.unit, c.hypo)};
    _S_TARGET_INFO_VALIDATION valid{};
    EXPECT_EQ(created.goals->ValidateTargets(&target, &valid, 1), c.expected);
    EXPECT_EQ(valid.eMeasParam, c.valid.eMeasParam);
    EXPECT_EQ(valid.dHighLevel, c.valid.dHighLevel);
    EXPECT_EQ(valid.dLowLevel, c.valid.dLowLevel);
    EXPECT_EQ(valid.dHypoLevel, c.valid.dHypoLevel);
    EXPECT_EQ(created.goals->PutTarget(&target), c.expected);
    ExpectTargets(created.goals.Get(), {c.expected == S_OK ? target : c_default});
}

// A short name keeps the table of verdicts readable.
constexpr _E_VALIDATION OK = DATA_VALID;
// High has to be strictly above low, and low strictly above hypo; equality is marked on the upper
// level of the pair, so 140/140 marks high and 60/60 marks low. A high of 999 passes and 1000 does
// not, while a hypo of 0 passes. In mmol/L, -0.1 converts to about -1.8 mg/dL and falls below the
// limit.
INSTANTIATE_TEST_SUITE_P(
    Limits, TargetLimitsTest,
    ::testing::Values(
        LimitCase{"MgdlTop", UNIT_MGDL, 999, 998, 997, S_OK, {OK, OK, OK, OK}},
        LimitCase{"MgdlAboveTop", UNIT_MGDL, 1000, 70, 50, E_MPT_INVALID_DATA, {OK, DATA_ABOVE_LIMIT, OK, OK}},
        LimitCase{"MgdlBottom", UNIT_MGDL, 2, 1, 0, S_OK, {OK, OK, OK, OK}},
        LimitCase{
            "MgdlHighEqualsLow", UNIT_MGDL, 140, 140, 50, E_MPT_INVALID_DATA, {OK, DATA_HIGH_TARGET_BELOW_LOW, OK, OK}},
        LimitCase{
            "MgdlLowEqualsHypo", UNIT_MGDL, 180, 60, 60, E_MPT_INVALID_DATA, {OK, OK, DATA_LOW_TARGET_BELOW_HYPO, OK}},
        LimitCase{"MmolJustBelowTop", UNIT_MMOL, 55.4, 10, 3, S_OK, {OK, OK, OK, OK}}, // 998.3 mg/dL
        LimitCase{"MmolJustAboveTop",
                  UNIT_MMOL,
                  55.5,
                  10,
                  3,
                  E_MPT_INVALID_DATA, // 1000.1 mg/dL
                  {OK, DATA_ABOVE_LIMIT, OK, OK}},
        LimitCase{"MmolTypical", UNIT_MMOL, 10, 3.9, 2.8, S_OK, {OK, OK, OK, OK}},
        LimitCase{"MmolHypoBelowZero", UNIT_MMOL, 10, 3.9, -0.1, E_MPT_INVALID_DATA, {OK, OK, OK, DATA_BELOW_LIMIT}},
        LimitCase{"MmolHighEqualsLow",
                  UNIT_MMOL,
                  7.8,
                  7.8,
                  2.8,
                  E_MPT_INVALID_DATA,
                  {OK, DATA_HIGH_TARGET_BELOW_LOW, OK, OK}},
        LimitCase{"MmolLowEqualsHypo",
                  UNIT_MMOL,
                  10,
                  3.3,
                  3.3,
                  E_MPT_INVALID_DATA,
                  {OK, OK, DATA_LOW_TARGET_BELOW_HYPO, OK}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each round edits what the previous one saved, so the second also shows that four stored targets
// give way to one.
TEST_F(TargetsThroughComTest, ChangesAreKeptAcrossASave)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    const Targets changes[] = {
        {{CARBS, 60, 0, 0}, {BG, 180, 80, 60}, {HBA1C, 7.5, 0, 0}, {KETONES, 2, 0, 0}},
        {{BG, 160, 90, 65}}, // one record replaces them all
    };
    for (const Targets& change : changes) {
        Opened edited = Open(id);
        // A copy is needed because PutTargets takes a pointer to non-const records.
        Targets given = change;
        ASSERT_EQ(edited.goals->PutTargets(given.data(), static_cast<std::int16_t>(given.size())), S_OK);
        ASSERT_EQ(edited.patient->Save(), S_OK);
        // The count shows that old rows are removed: after the second round it is 1, not 4 or 5.
        EXPECT_EQ(Rows("TARGETS", id), std::to_string(change.size()));
        Targets ascending = change;
        // The order given is not kept. A reopened patient lists its targets by ascending
        // parameter, so the expected list is sorted the same way.
        std::sort(ascending.begin(), ascending.end(),
                  [](const auto& a, const auto& b) { return a.eMeasParam < b.eMeasParam; });
        ExpectTargets(Open(id).goals.Get(), ascending);
    }

    // A second target beside blood glucose comes after it.
    Opened edited = Open(id);
    // PutTarget adds this record and leaves the blood-glucose target alone, unlike PutTargets,
    // which replaces the whole list.
    _S_TARGET_INFO carbs{CARBS, 75, 0, 0};
    ASSERT_EQ(edited.goals->PutTarget(&carbs), S_OK);
    ASSERT_EQ(edited.patient->Save(), S_OK);
    ExpectTargets(Open(id).goals.Get(), {{BG, 160, 90, 65}, carbs});
}

TEST_F(TargetsThroughComTest, RefusedTargetsChangeNothingAndMarkNothing)
{
    Opened created = Open(0);
    // The pending changes are compared with this starting value at the end, so the test does not
    // depend on what a new patient already has pending.
    const std::uint32_t before = PendingChanges(created.patient.Get());
    LatestChanges(created.patient.Get()); // reading clears them
    // The count is separate from the vector's size so that a case can pass 0 beside a real record.
    struct Refused {
        const char* name;
        Targets targets;
        std::int16_t count;
        HRESULT expected;
    };
    // In SecondOfTwoRefused the carbohydrate record is valid by itself, yet it must not be kept:
    // one bad record refuses the whole list.
    const Refused cases[] = {
        {"HighEqualsLow", {{BG, 140, 140, 50}}, 1, E_MPT_INVALID_DATA},
        {"LowEqualsHypo", {{BG, 180, 60, 60}}, 1, E_MPT_INVALID_DATA},
        {"KetonesAboveFive", {{KETONES, 6, 0, 0}}, 1, E_MPT_INVALID_DATA},
        {"Hba1cAboveTwenty", {{HBA1C, 20.1, 0, 0}}, 1, E_MPT_INVALID_DATA},
        {"UnknownParameter", {{_E_MEAS_PARAM(4), 10, 0, 0}}, 1, E_MPT_INVALID_DATA},
        {"SecondOfTwoRefused", {{CARBS, 60, 0, 0}, {BG, 1000, 70, 50}}, 2, E_MPT_INVALID_DATA},
        {"CountZero", {{CARBS, 60, 0, 0}}, 0, E_MPT_INVALID_ARG},
    };
    for (const Refused& c : cases) {
        Targets targets = c.targets;
        // PutTarget takes a single record and no count, so only cases with a count of 1 can go
        // through both calls.
        if (c.count == 1) {
            EXPECT_EQ(created.goals->PutTarget(targets.data()), c.expected) << c.name;
        }
        EXPECT_EQ(created.goals->PutTargets(targets.data(), c.count), c.expected) << c.name;
        ExpectTargets(created.goals.Get(), {c_default});
        // Reading also clears the latest changes, so each case starts again from 0.
        EXPECT_EQ(LatestChanges(created.patient.Get()), 0u) << c.name;
    }
    EXPECT_EQ(PendingChanges(created.patient.Get()), before);
}

TEST_F(TargetsThroughComTest, AFailedSaveLeavesTheTableAndTheObjectAsTheyWere)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened edited = Open(id);
    Targets given = {{BG, 180, 80, 60}, {HBA1C, 7.5, 0, 0}, {CARBS, 60, 0, 0}};
    ASSERT_EQ(edited.goals->PutTargets(given.data(), 3), S_OK);
    // The old row is deleted and the first new one written before the second is refused.
    RefuseInsertsInto("TARGETS", 1);
    // Taken after the put and before the save, so an equal dump afterwards means that both the
    // delete and the first insert were undone.
    const std::string before = Dump();

    EXPECT_EQ(edited.patient->Save(), E_MPT_DATABASE_ERR);
    EXPECT_EQ(Dump(), before);
    EXPECT_NE(ErrorLog().find("Error in CTargets::SaveTargets()."), std::string::npos) << ErrorLog();
    ExpectTargets(edited.goals.Get(), given);
    // Only targets were edited, so this is their bit. It has to survive the failure, or the next
    // save would have nothing to write.
    EXPECT_EQ(PendingChanges(edited.patient.Get()), 0x10u);

    // The second save uses the same object with nothing put again, so it has to write the edits
    // the object kept.
    AllowInserts();
    ASSERT_EQ(edited.patient->Save(), S_OK);
    ExpectTargets(Open(id).goals.Get(), given);
}

TEST_F(TargetsThroughComTest, AFailedFirstSaveLeavesNoPatientBehind)
{
    Opened created = Open(0);
    ComPtr<IPatient> personal;
    ASSERT_EQ(created.patient.As(personal), S_OK);
    // The record holds only pointers into these strings, so they have to live until PutPatientInfo
    // returns.
    platform::com::Bstr first("Ann"), last("New");
    _S_PATIENT_INFO info{};
    info.pszFirstName = first.Get();
    info.pszLastName = last.Get();
    ASSERT_EQ(personal->PutPatientInfo(&info), S_OK);
    // With 0 rows allowed, the very first target is refused.
    RefuseInsertsInto("TARGETS", 0);

    EXPECT_EQ(created.patient->Save(), E_MPT_DATABASE_ERR);
    // The test stores no other patient, so whole-table counts suffice. Zero in both means the
    // patient's own row does not outlive the refused target.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT"), "0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TARGETS"), "0");

    AllowInserts();
    ASSERT_EQ(created.patient->Save(), S_OK);
    // The id was assigned during the save, so it is read from the table, where this is the only
    // patient.
    const std::string id = Scalar("SELECT MAX(InternalPatientID) FROM PATIENT");
    ExpectTargets(Open(std::stoul(id)).goals.Get(), {c_default});
}

// An imported or converted patient may have no targets: it opens with the default target.
TEST_F(TargetsThroughComTest, AStoredPatientWithoutTargetsOpensWithTheDefaultTarget)
{
    // The first save writes a target row, so it has to be deleted to get a stored patient without
    // one.
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Execute("DELETE FROM TARGETS WHERE InternalPatientID=" + std::to_string(id));
    ExpectTargets(Open(id).goals.Get(), {c_default});
}

} // namespace
