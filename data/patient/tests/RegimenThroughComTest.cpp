// A patient's regimen through the patient object as clients use it: a new
// patient's eight zero entries, changes kept across a save in entry order,
// refused entries, and a save that fails half-way.
#include <array>
#include <limits>
#include <string>

#include "PatientServerFixture.h"
#include "data/patient/regimen/tests/RegimenEntries.h"
#include "data/common/MptErrors.h"

using namespace VELMETAPATIENTLib;
using platform::com::ComPtr;

namespace {

using Entries = std::array<_S_REGIMEN, 8>;

// Value initialisation leaves every field zero, and only the time block is then set, to 1 through
// 8 in entry order.
Entries Zeros()
{
    Entries e{};
    for (int i = 0; i < 8; ++i) e[i].eTimeBlock = _E_TIME_BLOCK(i + 1);
    return e;
}
// Every field set, evening first.
Entries Filled(int seed)
{
    // The block starts at 7 and wraps: i = 0 gives 7, i = 1 gives 8, i = 2 gives 1 and i = 7 gives
    // 6. Entry order therefore differs from block order, and a read sorted by block would fail the
    // comparison. 127.9 and event 44 sit just under the 128 and 45 that the refusal test uses.
    Entries e{};
    for (int i = 0; i < 8; ++i) {
        const int n = i + seed;
        e[i] = {_E_TIME_BLOCK((i + 6) % 8 + 1),
                0.1 * n,
                2.5,
                127.9,
                12.3 + n,
                std::int16_t(n * 3),
                _E_EXERCISE(n % 4),
                std::int16_t(5 * n),
                _E_EVENT(n % 45),
                _E_EVENT(7),
                _E_EVENT(44),
                _E_EVENT(0)};
    }
    return e;
}

// Two interfaces of one patient object: entries put through the regimen are written by the
// patient's Save.
struct Opened {
    ComPtr<IMetaPatient> patient;
    ComPtr<IRegimen> regimen;
};

class RegimenThroughComTest : public MetaPatient::testing::PatientServerFixture {
protected:
    // An id of 0 opens a new patient instead of a stored one.
    Opened Open(std::uint32_t id)
    {
        Opened o;
        o.patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(id ? o.patient->Open(id) : o.patient->OpenNew(), S_OK);
        EXPECT_EQ(o.patient.As(o.regimen), S_OK);
        return o;
    }
    static void ExpectEntries(IRegimen* area, const Entries& expected)
    {
        // The call allocates the array and the caller frees it with CoTaskMemFree. The count is
        // asserted before the loop because the comparison reads eight entries by position.
        _S_REGIMEN* held = nullptr;
        std::int16_t count = 0;
        ASSERT_EQ(area->GetAllRegimenDefaults(&held, &count), S_OK);
        ASSERT_EQ(count, 8);
        for (int i = 0; i < 8; ++i) MetaPatient::testing::ExpectRegimenEntry(held[i], expected[i], i);
        CoTaskMemFree(held);
    }
    // The patient's REGIMEN rows in row-key order: block and carbohydrates.
    std::string Rows(std::uint32_t id)
    {
        // The inner query fixes the row order before the rows are joined. Filled(1) reads as
        // "7:3;8:6;1:9" and so on, the same text RowsOf builds from the entries.
        return Scalar("SELECT group_concat(r, ';') FROM (SELECT TimeBlock || ':' || Carbohydrates AS r FROM REGIMEN "
                      "WHERE InternalPatientID=" +
                      std::to_string(id) + " ORDER BY RegimenID)");
    }
    static std::string RowsOf(const Entries& entries)
    {
        std::string rows;
        for (const _S_REGIMEN& e : entries)
            rows += (rows.empty() ? "" : ";") + std::to_string(e.eTimeBlock) + ":" + std::to_string(e.gCarbohydrates);
        return rows;
    }
    // The whole table, row by row.
    std::string Dump() { return TableRows("REGIMEN"); }
};

TEST_F(RegimenThroughComTest, ANewPatientSavedAndReopenedHasEightZeroEntries)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Rows(id), RowsOf(Zeros()));
    // Rows shows only block and carbohydrates, so this counts rows in which another field is not
    // zero.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM REGIMEN WHERE InternalPatientID=" + std::to_string(id) +
                     " AND (Ins1Dose<>0 OR Ins2Dose<>0 OR Ins3Dose<>0 OR Ins4Dose<>0 OR Carbohydrates<>0 OR "
                     "ExerciseType<>0 OR ExerciseDuration<>0 OR EventA<>0 OR EventB<>0 OR EventC<>0 OR EventD<>0)"),
              "0");
    Opened reopened = Open(id);
    ExpectEntries(reopened.regimen.Get(), Zeros());
}

TEST_F(RegimenThroughComTest, ChangesAreKeptAcrossASaveInEntryOrder)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    // The rounds work on one patient, so each save has to replace the rows of the one before. A
    // row left over, or a value surviving the return to zeros, would show in Rows.
    for (const Entries& change : {Filled(1), Filled(30), Zeros()}) {
        Opened edited = Open(id);
        Entries entries = change;
        ASSERT_EQ(edited.regimen->PutAllRegimenDefaults(entries.data(), 8), S_OK);
        // The whole value is compared, so putting a regimen must mark this one change and no
        // other.
        EXPECT_EQ(PendingChanges(edited.patient.Get()), 0x100u);
        ASSERT_EQ(edited.patient->Save(), S_OK);
        EXPECT_EQ(Rows(id), RowsOf(change)); // exactly eight rows, in entry order
        Opened reopened = Open(id);
        ExpectEntries(reopened.regimen.Get(), change);
    }
}

TEST_F(RegimenThroughComTest, RefusedEntriesChangeNothingAndMarkNothing)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened opened = Open(id);
    // One entry, the one at index `at`, is spoiled in an array that is otherwise accepted.
    // Not-a-number is a case of its own because comparisons such as "greater than the limit" are
    // false for it. The last case spoils nothing and passes too small a count, which has a
    // different error code.
    struct Refused {
        const char* name;
        int at;
        void (*change)(_S_REGIMEN&);
        std::int16_t count;
        HRESULT expected;
    };
    const Refused cases[] = {
        {"Dose128", 3, [](_S_REGIMEN& e) { e.dIns2Dose = 128; }, 8, E_MPT_INVALID_DATA},
        {"DoseNotANumber", 0, [](_S_REGIMEN& e) { e.dIns1Dose = std::numeric_limits<double>::quiet_NaN(); }, 8,
         E_MPT_INVALID_DATA},
        {"Duration721", 7, [](_S_REGIMEN& e) { e.nExerciseDuration = 721; }, 8, E_MPT_INVALID_DATA},
        {"Event45", 5, [](_S_REGIMEN& e) { e.eEventC = _E_EVENT(45); }, 8, E_MPT_INVALID_DATA},
        {"TimeBlock0", 1, [](_S_REGIMEN& e) { e.eTimeBlock = _E_TIME_BLOCK(0); }, 8, E_MPT_INVALID_DATA},
        {"TimeBlock9", 6, [](_S_REGIMEN& e) { e.eTimeBlock = _E_TIME_BLOCK(9); }, 8, E_MPT_INVALID_DATA},
        {"SevenEntries", 0, [](_S_REGIMEN&) {}, 7, E_MPT_INVALID_ARG},
    };
    for (const Refused& c : cases) {
        Entries entries = Filled(2);
        c.change(entries[c.at]);
        EXPECT_EQ(opened.regimen->PutAllRegimenDefaults(entries.data(), c.count), c.expected) << c.name;
        // All cases share one open object, so good entries taken before the bad one was met would
        // show here, as in "Dose128", where three good ones come first.
        ExpectEntries(opened.regimen.Get(), Zeros());
        EXPECT_EQ(PendingChanges(opened.patient.Get()), 0u) << c.name;
    }
    // Seven entries may still be checked.
    Entries seven = Filled(2);
    _S_REGIMEN_VALIDATION valid[8]{};
    EXPECT_EQ(opened.regimen->ValidateRegimen(seven.data(), valid, 7), S_OK);
    Opened reopened = Open(id);
    ExpectEntries(reopened.regimen.Get(), Zeros());
}

TEST_F(RegimenThroughComTest, AFailedSaveLeavesTheTableAndTheObjectAsTheyWere)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened edited = Open(id);
    Entries entries = Filled(4);
    ASSERT_EQ(edited.regimen->PutAllRegimenDefaults(entries.data(), 8), S_OK);
    // The old rows are deleted first; the new ones' fifth row is refused.
    Execute("CREATE TRIGGER full BEFORE INSERT ON REGIMEN "
            "WHEN (SELECT COUNT(*) FROM REGIMEN WHERE InternalPatientID=NEW.InternalPatientID) >= 4 BEGIN "
            "SELECT RAISE(ABORT, 'database or disk is full'); END");
    // Taken after the trigger is in place and before the save, so the save is all that can make a
    // difference.
    const std::string before = Dump();

    EXPECT_EQ(edited.patient->Save(), E_MPT_DATABASE_ERR);
    // RAISE(ABORT) undoes just the failing insert. The deleted rows return, and the four new ones
    // go, only when the save rolls back its whole transaction.
    EXPECT_EQ(Dump(), before);
    EXPECT_NE(ErrorLog().find("Error in CRegimen::SaveRegimen()."), std::string::npos) << ErrorLog();
    // The object keeps the edited entries and their change mark, so the second Save below can
    // write them without another put.
    ExpectEntries(edited.regimen.Get(), entries);
    EXPECT_EQ(PendingChanges(edited.patient.Get()), 0x100u);

    AllowInserts();
    ASSERT_EQ(edited.patient->Save(), S_OK);
    EXPECT_EQ(Rows(id), RowsOf(entries));
    Opened reopened = Open(id);
    ExpectEntries(reopened.regimen.Get(), entries);
}

} // namespace
