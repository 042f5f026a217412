// The regimen area: which entries it takes, a new patient's regimen, and its
// rows in REGIMEN, including a patient with fewer or more rows than eight.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "CRegimen.h"
#include "PatientDatabase.h"
#include "RegimenEntries.h"
#include "data/common/MptErrors.h"

namespace MetaPatient::testing {
namespace {

using namespace VELMETAPATIENTLib;
using Entries = CRegimen::Entries;

Entries Defaults() { return CRegimen::GetDefaultRegimen(); }

// Eight entries with a value of their own in every field, night first.
Entries Filled()
{
    Entries e{};
    for (int i = 0; i < 8; ++i) {
        // n runs from 1 to 8, and the values it gives stay inside the limits because StoredPatient
        // puts these entries through validation: carbohydrates go from 20 to 160, durations from 5
        // to 40, the last event from 17 to 24.
        const std::int16_t n = static_cast<std::int16_t>(i + 1);
        // The blocks come out as 8, 1, 2 up to 7. This differs from the default order 1 to 8, so a
        // load that sorted by block instead of by row key would be noticed.
        e[i] = {_E_TIME_BLOCK(i == 0 ? 8 : i),
                0.1 * n,
                1.5 + n,
                10.0 * n,
                127.9,
                std::int16_t(20 * n),
                _E_EXERCISE(n % 4),
                std::int16_t(5 * n),
                _E_EVENT(n),
                _E_EVENT(44),
                _E_EVENT(0),
                _E_EVENT(16 + n)};
    }
    return e;
}

// The entries the area holds, 0 of them when it holds none.
std::vector<_S_REGIMEN> Held(const CRegimen& area)
{
    _S_REGIMEN* held = nullptr;
    // Starting at -1 shows that the call sets the count itself.
    std::int16_t count = -1;
    EXPECT_EQ(area.GetAllRegimenDefaults(&held, &count), S_OK);
    // With no entries held is null and the range is empty, so the pointer is not read.
    std::vector<_S_REGIMEN> out(held, held + (held ? count : 0));
    // The copy comes from the task allocator and belongs to the caller; freeing null does nothing.
    CoTaskMemFree(held);
    return out;
}

void ExpectEntries(const std::vector<_S_REGIMEN>& held, const Entries& expected)
{
    // A fatal assertion leaves this helper before the loop can index past a shorter vector. The
    // calling test itself carries on.
    ASSERT_EQ(held.size(), 8u);
    for (int i = 0; i < 8; ++i) ExpectRegimenEntry(held[i], expected[i], i);
}

TEST(RegimenArea, ANewPatientHasEightZeroEntriesForBlocksOneToEight)
{
    CRegimen area;
    ASSERT_EQ(area.Load(0), S_OK);
    const std::vector<_S_REGIMEN> held = Held(area);
    ASSERT_EQ(held.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const _S_REGIMEN& e = held[i];
        // Expected() further down relies on this order when it looks up the default for a block at
        // index block - 1.
        EXPECT_EQ(e.eTimeBlock, i + 1) << i;
        for (double dose : {e.dIns1Dose, e.dIns2Dose, e.dIns3Dose, e.dIns4Dose}) EXPECT_EQ(dose, 0.0) << i;
        EXPECT_EQ(e.gCarbohydrates, 0) << i;
        EXPECT_EQ(e.eExerciseType, EXERCISE_NONE) << i;
        EXPECT_EQ(e.nExerciseDuration, 0) << i;
        for (_E_EVENT event : {e.eEventA, e.eEventB, e.eEventC, e.eEventD}) EXPECT_EQ(event, 0) << i;
    }
}

// One field of one entry changed, and what validation makes of it.
struct FieldCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores: 127.9 is written Dose127_9.
    const char* name;
    std::function<void(_S_REGIMEN&)> change;
    // Says which result the changed field must show up in, so a case also fails when the code
    // lands in a neighbouring field.
    _E_VALIDATION _S_REGIMEN_VALIDATION::*field;
    _E_VALIDATION expected;
};

class RegimenValidation : public ::testing::TestWithParam<FieldCase> {};

TEST_P(RegimenValidation, EachFieldByItsRange)
{
    const FieldCase& c = GetParam();
    CRegimen area;
    ASSERT_EQ(area.Load(0), S_OK);
    // The first, a middle and the last place: a bad entry at 7 is found only if the scan gets past
    // seven good ones.
    for (int at : {0, 4, 7}) {
        Entries entries = Defaults();
        c.change(entries[at]);
        _S_REGIMEN_VALIDATION valid[8]{};
        // One bad field is enough to refuse the whole array, so the overall answer follows from
        // the field's expected code.
        const HRESULT expected = c.expected == DATA_VALID ? S_OK : E_MPT_INVALID_DATA;
        EXPECT_EQ(area.ValidateRegimen(entries.data(), valid, 8), expected) << at;
        EXPECT_EQ(valid[at].*c.field, c.expected) << at;

        // Put gets the same entries as the validation above, which ties the two together: what one
        // refuses the other must not take.
        EXPECT_EQ(area.PutAllRegimenDefaults(entries.data(), 8), expected) << at;
        ExpectEntries(Held(area), expected == S_OK ? entries : Defaults()); // unchanged when refused
        // An accepted put has replaced the held entries, so the defaults are loaded again for the
        // comparison at the next place.
        ASSERT_EQ(area.Load(0), S_OK);
    }
}

// NaN compares false with both limits, so plain below and above tests would let it through; its
// case expects a code of its own, DATA_INVALID_VALUE.
const double c_nan = std::numeric_limits<double>::quiet_NaN();

// Most cases sit on or just past a limit: 127.9 and 128 for a dose, 720 and 721 for a duration,
// 255 and 256 for carbohydrates, 44 and 45 for an event. A duration of 7 is valid though the
// published step is 5, so steps are not enforced. Time block 0 is below the range, while -1 passes
// because it is the descriptor's default.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegimenValidation,
    ::testing::Values(FieldCase{"Dose127_9", [](_S_REGIMEN& e) { e.dIns1Dose = 127.9; },
                                &_S_REGIMEN_VALIDATION::dIns1Dose, DATA_VALID},
                      FieldCase{"Dose128", [](_S_REGIMEN& e) { e.dIns2Dose = 128; }, &_S_REGIMEN_VALIDATION::dIns2Dose,
                                DATA_ABOVE_LIMIT},
                      FieldCase{"DoseBelowZero", [](_S_REGIMEN& e) { e.dIns3Dose = -0.1; },
                                &_S_REGIMEN_VALIDATION::dIns3Dose, DATA_BELOW_LIMIT},
                      FieldCase{"DoseNotANumber", [](_S_REGIMEN& e) { e.dIns4Dose = c_nan; },
                                &_S_REGIMEN_VALIDATION::dIns4Dose, DATA_INVALID_VALUE},
                      FieldCase{"DoseInfinite", [](_S_REGIMEN& e) { e.dIns1Dose = INFINITY; },
                                &_S_REGIMEN_VALIDATION::dIns1Dose, DATA_ABOVE_LIMIT},
                      FieldCase{"Duration7BetweenSteps", [](_S_REGIMEN& e) { e.nExerciseDuration = 7; },
                                &_S_REGIMEN_VALIDATION::nExerciseDuration, DATA_VALID},
                      FieldCase{"Duration720", [](_S_REGIMEN& e) { e.nExerciseDuration = 720; },
                                &_S_REGIMEN_VALIDATION::nExerciseDuration, DATA_VALID},
                      FieldCase{"Duration721", [](_S_REGIMEN& e) { e.nExerciseDuration = 721; },
                                &_S_REGIMEN_VALIDATION::nExerciseDuration, DATA_ABOVE_LIMIT},
                      FieldCase{"Event7", [](_S_REGIMEN& e) { e.eEventA = _E_EVENT(7); },
                                &_S_REGIMEN_VALIDATION::eEventA, DATA_VALID},
                      FieldCase{"Event16", [](_S_REGIMEN& e) { e.eEventB = _E_EVENT(16); },
                                &_S_REGIMEN_VALIDATION::eEventB, DATA_VALID},
                      FieldCase{"Event44", [](_S_REGIMEN& e) { e.eEventC = _E_EVENT(44); },
                                &_S_REGIMEN_VALIDATION::eEventC, DATA_VALID},
                      FieldCase{"Event45", [](_S_REGIMEN& e) { e.eEventD = _E_EVENT(45); },
                                &_S_REGIMEN_VALIDATION::eEventD, DATA_ABOVE_LIMIT},
                      FieldCase{"EventMinusOne", [](_S_REGIMEN& e) { e.eEventA = _E_EVENT(-1); },
                                &_S_REGIMEN_VALIDATION::eEventA, DATA_BELOW_LIMIT},
                      FieldCase{"TimeBlock0", [](_S_REGIMEN& e) { e.eTimeBlock = _E_TIME_BLOCK(0); },
                                &_S_REGIMEN_VALIDATION::eTimeBlock, DATA_BELOW_LIMIT},
                      FieldCase{"TimeBlock9", [](_S_REGIMEN& e) { e.eTimeBlock = _E_TIME_BLOCK(9); },
                                &_S_REGIMEN_VALIDATION::eTimeBlock, DATA_ABOVE_LIMIT},
                      FieldCase{"TimeBlockMinusOneIsTheDefault",
                                [](_S_REGIMEN& e) { e.eTimeBlock = _E_TIME_BLOCK(-1); },
                                &_S_REGIMEN_VALIDATION::eTimeBlock, DATA_VALID},
                      FieldCase{"Carbohydrates255", [](_S_REGIMEN& e) { e.gCarbohydrates = 255; },
                                &_S_REGIMEN_VALIDATION::gCarbohydrates, DATA_VALID},
                      FieldCase{"Carbohydrates256", [](_S_REGIMEN& e) { e.gCarbohydrates = 256; },
                                &_S_REGIMEN_VALIDATION::gCarbohydrates, DATA_ABOVE_LIMIT},
                      FieldCase{"ExerciseHard", [](_S_REGIMEN& e) { e.eExerciseType = EXERCISE_HARD; },
                                &_S_REGIMEN_VALIDATION::eExerciseType, DATA_VALID},
                      FieldCase{"Exercise4", [](_S_REGIMEN& e) { e.eExerciseType = _E_EXERCISE(4); },
                                &_S_REGIMEN_VALIDATION::eExerciseType, DATA_ABOVE_LIMIT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegimenArea, PutTakesOnlyEightEntriesWhileValidateTakesOneToEight)
{
    CRegimen area;
    ASSERT_EQ(area.Load(0), S_OK);
    // These differ from the loaded defaults, so entries taken from a refused put would show in the
    // comparison.
    Entries entries = Filled();
    _S_REGIMEN_VALIDATION valid[8]{};
    for (std::int16_t count : {1, 7, 8}) EXPECT_EQ(area.ValidateRegimen(entries.data(), valid, count), S_OK) << count;
    // The array has eight entries, so a count of 9 has to be turned down before any entry is read.
    for (std::int16_t count : {0, 9, -1}) {
        EXPECT_EQ(area.ValidateRegimen(entries.data(), valid, count), E_MPT_INVALID_ARG) << count;
    }
    // 7 is a count ValidateRegimen accepts, which makes it the one that separates the two rules.
    for (std::int16_t count : {7, 0, 9, -8}) {
        EXPECT_EQ(area.PutAllRegimenDefaults(entries.data(), count), E_MPT_INVALID_ARG) << count;
        ExpectEntries(Held(area), Defaults());
    }
    EXPECT_EQ(area.PutAllRegimenDefaults(entries.data(), 8), S_OK);
    ExpectEntries(Held(area), entries);
}

TEST(RegimenArea, AllFieldsOfTheFirstFailingEntryAreMarkedAndLaterEntriesAreLeft)
{
    // No load is needed here: validation works on its arguments alone and does not look at the
    // held entries.
    CRegimen area;
    Entries entries = Defaults();
    entries[2].dIns1Dose = 128;
    // A second bad field in the same entry shows that checking goes on after the first failure, at
    // dIns1Dose, up to the entry's last field.
    entries[2].eEventD = _E_EVENT(45);
    entries[5].eTimeBlock = _E_TIME_BLOCK(9);
    _S_REGIMEN_VALIDATION valid[8];
    // 77 marks a result as untouched. Entry 2 must lose the mark even in its valid time block, and
    // entry 5 must keep it.
    for (auto& v : valid) v.eTimeBlock = v.dIns1Dose = v.eEventD = _E_VALIDATION(77);
    EXPECT_EQ(area.ValidateRegimen(entries.data(), valid, 8), E_MPT_INVALID_DATA);
    EXPECT_EQ(valid[0].dIns1Dose, DATA_VALID);
    EXPECT_EQ(valid[2].eTimeBlock, DATA_VALID);
    EXPECT_EQ(valid[2].dIns1Dose, DATA_ABOVE_LIMIT);
    EXPECT_EQ(valid[2].eEventD, DATA_ABOVE_LIMIT);
    EXPECT_EQ(valid[5].eTimeBlock, _E_VALIDATION(77)); // never reached
}

TEST(RegimenArea, CriteriaAreFixed)
{
    CRegimen area;
    _S_REGIMEN_CRITERIA c{};
    ASSERT_EQ(area.GetValidationCriteria(&c), S_OK);
    struct Expected {
        const char* name;
        // Refers into c rather than copying, so c has to outlive the table of cases.
        const _S_NUMERIC_DESCR& d;
        double min, max, def;
        std::uint16_t precision;
        double increment;
    };
    // The numbers are minimum, maximum, default, precision and increment: a duration runs from 0
    // to 720, defaults to 0, has no decimals and steps by 5. Comparing 127.9 and 0.1 exactly
    // assumes the descriptors carry those same double values.
    const Expected cases[] = {
        {"intTimeBlock", c.intTimeBlock, 1, 8, -1, 0, 1},        {"fpInsDose", c.fpInsDose, 0, 127.9, 0, 1, 0.1},
        {"intGramCarb", c.intGramCarb, 0, 255, 0, 0, 1},         {"intExerType", c.intExerType, 0, 3, 0, 0, 1},
        {"intExerDuration", c.intExerDuration, 0, 720, 0, 0, 5}, {"intEvent", c.intEvent, 0, 44, 0, 0, 1},
    };
    for (const Expected& x : cases) {
        EXPECT_EQ(x.d.bApplicable, 1) << x.name;
        EXPECT_EQ(x.d.dMinValue, x.min) << x.name;
        EXPECT_EQ(x.d.dMaxValue, x.max) << x.name;
        EXPECT_EQ(x.d.dDefaultValue, x.def) << x.name;
        EXPECT_EQ(x.d.nPrecision, x.precision) << x.name;
        EXPECT_EQ(x.d.dIncrement, x.increment) << x.name;
    }
}

TEST(RegimenArea, NoEntriesBeforeTheFirstLoad)
{
    CRegimen area;
    // A non-null pointer and a count of 5 go in, so the test fails if the call returns without
    // clearing them. The address is never read through.
    _S_REGIMEN* held = reinterpret_cast<_S_REGIMEN*>(1);
    std::int16_t count = 5;
    EXPECT_EQ(area.GetAllRegimenDefaults(&held, &count), S_OK);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(count, 0);
}

class RegimenStore : public PatientDatabase {
protected:
    // Counts straight from the table, so the tests do not depend on Load to judge what Save wrote.
    std::int64_t Rows(std::uint32_t id)
    {
        return Scalar("SELECT COUNT(*) FROM REGIMEN WHERE InternalPatientID=" + std::to_string(id));
    }
    // A patient stored with the filled entries.
    std::uint32_t StoredPatient(const char* last)
    {
        const std::uint32_t id = AddPatient("Ann", last);
        CRegimen area;
        Entries entries = Filled();
        // The steps run in this order and stop at the first failure. The answer is then 0, which
        // callers have to check before using the id.
        if (id == 0 || area.Load(0) != S_OK || area.PutAllRegimenDefaults(entries.data(), 8) != S_OK ||
            area.Save(id) != S_OK)
            return 0;
        return id;
    }
};

TEST_F(RegimenStore, SavingWritesEightRowsInEntryOrderThatReadBackTheSame)
{
    // A second patient with rows of its own shows that the delete inside Save is limited to one
    // patient: these eight rows must survive.
    const std::uint32_t other = StoredPatient("Other");
    const std::uint32_t id = StoredPatient("Regimen");
    ASSERT_NE(id, 0u);
    CRegimen area;
    ASSERT_EQ(area.Load(id), S_OK);
    ASSERT_EQ(area.Save(id), S_OK); // saving again replaces the rows
    EXPECT_EQ(Rows(id), 8);
    EXPECT_EQ(Rows(other), 8);
    // Entry order is row-key order: night first, then blocks 1 to 7.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Scalar("SELECT TimeBlock FROM REGIMEN WHERE InternalPatientID=" + std::to_string(id) +
                         " ORDER BY RegimenID LIMIT 1 OFFSET " + std::to_string(i)),
                  std::int64_t{Filled()[i].eTimeBlock})
            << i;
    }

    // A fresh area holds nothing yet, so what it hands out must have come from the database.
    CRegimen reopened;
    ASSERT_EQ(reopened.Load(id), S_OK);
    ExpectEntries(Held(reopened), Filled());
}

// Blocks (from Filled()) in the order they are expected after a load.
Entries Expected(std::vector<int> filledAt, std::vector<int> zeroBlocks)
{
    // The first list holds places in Filled(), counted from 0; the second holds block numbers,
    // counted from 1. From place 1 on, place and block agree, while place 0 is block 8. Together
    // the lists name eight entries.
    Entries e{};
    std::size_t i = 0;
    for (int at : filledAt) e[i++] = Filled()[at];
    for (int block : zeroBlocks) e[i++] = Defaults()[block - 1];
    return e;
}

TEST_F(RegimenStore, AnyOtherNumberOfRowsStillGivesEightEntriesOneForEachBlock)
{
    struct RowCase {
        const char* name;
        const char* change; // % is the patient's id
        // Checked after the change has run, to prove that the SQL did what the case needs before
        // the load is judged.
        std::int64_t rows;
        Entries expected;
    };
    // Filled() stores block 8 first, so FirstRowMissing loses block 8 and gets it back as a zero
    // entry at the end, while LastRowMissing loses block 7. TwoRowsOfOneBlock keeps both rows of
    // block 4 and has six places left, which go to 1, 2, 3, 5, 6 and 7. In NineRows the added row
    // has the highest key and is not read.
    const RowCase cases[] = {
        {"LastRowMissing",
         "DELETE FROM REGIMEN WHERE RegimenID=(SELECT MAX(RegimenID) FROM REGIMEN "
         "WHERE InternalPatientID=%)",
         7, Expected({0, 1, 2, 3, 4, 5, 6}, {7})},
        {"FirstRowMissing",
         "DELETE FROM REGIMEN WHERE RegimenID=(SELECT MIN(RegimenID) FROM REGIMEN "
         "WHERE InternalPatientID=%)",
         7, Expected({1, 2, 3, 4, 5, 6, 7}, {8})},
        {"OnlyTwoRows", "DELETE FROM REGIMEN WHERE InternalPatientID=% AND TimeBlock NOT IN (3, 5)", 2,
         Expected({3, 5}, {1, 2, 4, 6, 7, 8})},
        {"TwoRowsOfOneBlock",
         "DELETE FROM REGIMEN WHERE InternalPatientID=% AND TimeBlock <> 4; "
         "INSERT INTO REGIMEN (InternalPatientID, TimeBlock, Ins1Dose, Ins2Dose, Ins3Dose, "
         "Ins4Dose, Carbohydrates, ExerciseType, ExerciseDuration, EventA, EventB, EventC, "
         "EventD) SELECT InternalPatientID, TimeBlock, Ins1Dose, Ins2Dose, Ins3Dose, Ins4Dose, "
         "Carbohydrates, ExerciseType, ExerciseDuration, EventA, EventB, EventC, EventD "
         "FROM REGIMEN WHERE InternalPatientID=%",
         2, Expected({4, 4}, {1, 2, 3, 5, 6, 7})},
        {"NoRows", "DELETE FROM REGIMEN WHERE InternalPatientID=%", 0, Defaults()},
        {"NineRows", "INSERT INTO REGIMEN (InternalPatientID, TimeBlock, Carbohydrates) VALUES (%, 2, 99)", 9,
         Filled()},
    };
    for (const RowCase& c : cases) {
        // A patient for each case: rows from earlier cases stay in the table, so the SQL above has
        // to select by patient.
        const std::uint32_t id = StoredPatient(c.name);
        ASSERT_NE(id, 0u) << c.name;
        std::string sql = c.change;
        // Searching from the start again ends safely, because the digits put in contain no percent
        // sign.
        for (auto at = sql.find('%'); at != std::string::npos; at = sql.find('%'))
            sql.replace(at, 1, std::to_string(id));
        for (std::size_t from = 0, end; from < sql.size(); from = end + 1) {
            // Runs one statement at a time. Without a further semicolon find gives npos, which min
            // turns into the end of the text, so the last piece is run and the loop then ends.
            end = std::min(sql.find(';', from), sql.size());
            Execute(sql.substr(from, end - from));
        }
        ASSERT_EQ(Rows(id), c.rows) << c.name;

        CRegimen area;
        ASSERT_EQ(area.Load(id), S_OK) << c.name;
        SCOPED_TRACE(c.name);
        ExpectEntries(Held(area), c.expected);
        ASSERT_EQ(area.Save(id), S_OK); // a save puts the eight rows back
        EXPECT_EQ(Rows(id), 8);
    }
}

TEST_F(RegimenStore, AFailedLoadLeavesNoEntriesAndASaveThenKeepsTheStoredRows)
{
    const std::uint32_t id = StoredPatient("Unreadable");
    ASSERT_NE(id, 0u);
    // A value no 16-bit column can hold makes the read fail.
    Execute("UPDATE REGIMEN SET Carbohydrates=100000 WHERE InternalPatientID=" + std::to_string(id) +
            " AND TimeBlock=5");
    CRegimen area;
    // Gives the area eight entries first, so the empty result below shows that the failed load
    // dropped them.
    ASSERT_EQ(area.Load(0), S_OK);
    EXPECT_EQ(area.Load(id), E_MPT_DATABASE_ERR);
    EXPECT_TRUE(Held(area).empty());
    EXPECT_NE(install.ErrorLog().find("Error in CRegimen::GetRegimenFromDB()."), std::string::npos)
        << install.ErrorLog();

    // With a count of 0, Save answers before its delete; going further would have replaced the
    // stored rows.
    EXPECT_EQ(area.Save(id), E_MPT_INVALID_ARG);
    EXPECT_EQ(Rows(id), 8);
    // The odd value still being there shows that the rows are the original ones and not eight
    // newly written.
    EXPECT_EQ(Scalar("SELECT Carbohydrates FROM REGIMEN WHERE TimeBlock=5 AND InternalPatientID=" + std::to_string(id)),
              100000);
}

TEST_F(RegimenStore, ADatabaseFailureIsLoggedAndAnswered)
{
    const std::uint32_t id = AddPatient("Ann", "Broken");
    ASSERT_NE(id, 0u);
    Execute("DROP TABLE REGIMEN");
    CRegimen area;
    // Save needs entries to get as far as the database; without this load it would answer
    // E_MPT_INVALID_ARG.
    ASSERT_EQ(area.Load(0), S_OK);
    // Save has to come before the failing load, which sets the count to 0 and would make Save
    // refuse without trying the delete.
    EXPECT_EQ(area.Save(id), E_MPT_DATABASE_ERR);
    EXPECT_EQ(area.Load(id), E_MPT_DATABASE_ERR);
    const std::string log = install.ErrorLog();
    EXPECT_NE(log.find("E_MPT_DATABASE_ERR"), std::string::npos) << log;
    EXPECT_NE(log.find("Error in CRegimen::DeleteAllRegimen()."), std::string::npos) << log;
    EXPECT_NE(log.find("Error in CRegimen::GetRegimenFromDB()."), std::string::npos) << log;
}

TEST_F(RegimenStore, AFailedAddKeepsTheEntriesAndIsLogged)
{
    const std::uint32_t id = StoredPatient("Full");
    ASSERT_NE(id, 0u);
    CRegimen area;
    ASSERT_EQ(area.Load(id), S_OK);
    // Created after the patient is stored, since that inserts rows too. The trigger stops inserts
    // but not deletes, so Save gets through its first step and fails in the second.
    Execute("CREATE TRIGGER full BEFORE INSERT ON REGIMEN BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    EXPECT_EQ(area.Save(id), E_MPT_DATABASE_ERR);
    EXPECT_NE(install.ErrorLog().find("Error in CRegimen::SaveRegimen()."), std::string::npos) << install.ErrorLog();
    // Save only reads the held entries, so after a failure they are still there for another
    // attempt.
    ExpectEntries(Held(area), Filled());
}

} // namespace
} // namespace MetaPatient::testing
