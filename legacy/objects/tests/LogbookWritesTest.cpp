// The logbook object's writes: merging a new logbook into a patient's,
// checking single entries against their minute, deleting with the next
// second moved up, and readings that only bring new extra data.
#include <cstring>

#include "LegacyServerFixture.h"

namespace legacy::testing {
namespace {

using namespace JXCOMOBJLib;
using platform::com::ComPtr;

// The SQL text in Stored, in TableRows and in the DELETE statements spells this patient as a
// literal 5, so a change here has to be made there as well.
constexpr LONG kPatient = 5;

// Dates and times go in without separators, "19990501" and "080000", while the table shows the
// same moment as "1999-05-01" and "08:00:00". The braces zero the remaining fields, so two entries
// differ only in what a test passes. A reading of 0 stands for an entry without one, and the event
// lands in the first slot, which TableRows reads back as E1.
tagLOGBOOKENTRYX Entry(const char* date, const char* time, float bg, std::int32_t event = 0)
{
    tagLOGBOOKENTRYX e{};
    e.m_lID = kPatient;
    std::strcpy(e.m_szDate, date);
    std::strcpy(e.m_szTime, time);
    e.m_fBG = bg;
    e.m_lEvent[0] = event;
    return e;
}

class LogbookWritesTest : public LegacyServerFixture {
protected:
    // Stored rows of patient 5 as "(date, time, BG, E1)" SQL tuples.
    void Stored(const std::string& tuples)
    {
        // VALUES without a tuple is a syntax error in SQL, so an empty string means that the table
        // stays as it is. The SELECT puts the patient's number in front of each tuple, which
        // therefore gives date, time, BG and E1 in that order.
        if (!tuples.empty())
            Exec(TableFile("LOGBOOK"), "INSERT INTO LOGBOOK (ID, Dat, Tim, BG, E1) SELECT 5, * FROM (VALUES " + tuples + ")");
    }
    // Patient 5's logbook as the table holds it: "date time BG E1" per row.
    std::vector<std::string> TableRows()
    {
        std::vector<std::string> result;
        // Joining with a NULL makes the whole SQL string NULL, hence the IFNULL around E1. The
        // sort by date and time lets tests address rows by position, such as TableRows()[1].
        for (const auto& row : Rows(TableFile("LOGBOOK"),
                                    "SELECT Dat || ' ' || Tim || ' ' || BG || ' ' || IFNULL(E1, 0) FROM LOGBOOK WHERE ID = 5 "
                                    "ORDER BY Dat, Tim"))
            result.push_back(row[0]);
        return result;
    }
    ComPtr<IPatient> Patient()
    {
        auto patient = Create<IPatient>("LorantPro.Patient");
        patient->SetID(kPatient, gateway.Get());
        return patient;
    }
    // A logbook holding patient 5's stored entries of May 1999.
    ComPtr<ILogbook> Loaded()
    {
        auto logbook = Create<ILogbook>("LorantPro.Logbook");
        // Only entries inside the window are held, so tests that compare the list with the table
        // keep their rows within May 1999. The casts are there because the interface takes its
        // date strings as plain char pointers.
        logbook->Init(kPatient, gateway.Get(), const_cast<char*>("19990501"), const_cast<char*>("19990531"), 0, 0);
        return logbook;
    }
    // Counts and reads through the list's current view: with a selection active, entries outside
    // it are missing from the result. The times carry no date, so entries of two days can show the
    // same text.
    static std::vector<std::string> Times(ILogbook* logbook)
    {
        std::vector<std::string> times;
        INT n = 0;
        logbook->GetCount(&n, nullptr);
        for (INT i = 0; i < n; ++i) {
            tagLOGBOOKENTRYX* e = nullptr;
            logbook->GetAt(i, &e);
            times.push_back(e->m_szTime);
        }
        return times;
    }
};

// Sixty stored entries without a reading filling the minute 08:00 of 1999-05-01.
std::string FullMinute()
{
    std::string tuples;
    // The events run from 1 to 60, so no two entries of the minute are equal and an event outside
    // that range matches none of them.
    for (int s = 0; s < 60; ++s) {
        char tuple[64];
        // The separator goes in front of each tuple but the first. The longest piece, with
        // separator and event 60, has 35 characters and fits the buffer.
        std::snprintf(tuple, sizeof tuple, "%s('1999-05-01', '08:00:%02d', 0, %d)", s ? ", " : "", s, s + 1);
        tuples += tuple;
    }
    return tuples;
}

// Each case starts from a known table, puts the new entries into a logbook of their own and stores
// that into the patient's. A new entry equal in minute, reading and event to one already there is
// dropped and counted; one that differs keeps its minute and takes a free second, as 140 does when
// 120 already holds 08:00:00.
TEST_F(LogbookWritesTest, StoreMergesANewLogbookIntoThePatients)
{
    const struct {
        const char* name;
        std::string stored;
        std::vector<tagLOGBOOKENTRYX> fresh;
        std::vector<std::string> rows; // the first row(s) of the day after the store
        // dupls counts new entries dropped as repeats, noSaves those that found no free second in
        // their minute.
        LONG dupls, noSaves;
    } cases[] = {
        {"two readings of one new minute", "",
         {Entry("19990501", "080000", 120), Entry("19990501", "080000", 140)},
         {"1999-05-01 08:00:00 120.0 0", "1999-05-01 08:00:01 140.0 0"}, 0, 0},
        {"an equal stored reading drops the new one", "('1999-05-01', '08:00:00', 120, 0)",
         {Entry("19990501", "080000", 120)}, {"1999-05-01 08:00:00 120.0 0"}, 1, 0},
        {"another reading of a stored minute takes the next second", "('1999-05-01', '08:00:00', 120, 0)",
         {Entry("19990501", "080000", 140)}, {"1999-05-01 08:00:00 120.0 0", "1999-05-01 08:00:01 140.0 0"}, 0, 0},
        {"an equal reading on the next day is no repeat", "('1999-05-02', '08:00:00', 120, 0)",
         {Entry("19990501", "080000", 120)}, {"1999-05-01 08:00:00 120.0 0", "1999-05-02 08:00:00 120.0 0"}, 0, 0},
        {"a repeat within the new logbook", "",
         {Entry("19990501", "080000", 120), Entry("19990501", "080000", 120)}, {"1999-05-01 08:00:00 120.0 0"}, 1, 0},
        {"an event makes another reading", "('1999-05-01', '08:00:00', 120, 0)",
         {Entry("19990501", "080000", 120, 7)}, {"1999-05-01 08:00:00 120.0 0", "1999-05-01 08:00:01 120.0 7"}, 0, 0},
    };
    for (const auto& c : cases) {
        // The cases share one table within a single test, so the rows left by the previous case
        // have to go first.
        Exec(TableFile("LOGBOOK"), "DELETE FROM LOGBOOK WHERE ID = 5");
        Stored(c.stored);
        auto patient = Patient();
        auto fresh = Create<ILogbook>("LorantPro.Logbook");
        fresh->SetID(kPatient, gateway.Get());
        // The case table is const while Add is handed a pointer to changeable entries, so each run
        // works on a copy.
        auto entries = c.fresh;
        fresh->Add(entries.data(), static_cast<INT>(entries.size()));
        // Starting at -1 makes an expected 0 prove that Store wrote the counter.
        LONG dupls = -1, noSaves = -1;
        ASSERT_EQ(fresh->Store(patient.Get(), nullptr, &dupls, &noSaves), S_OK) << c.name;
        EXPECT_EQ(TableRows(), c.rows) << c.name;
        EXPECT_EQ(dupls, c.dupls) << c.name;
        EXPECT_EQ(noSaves, c.noSaves) << c.name;
    }
}

// With all sixty seconds of 08:00 taken, the reading of 300 has nowhere to go and is counted in
// noSaves, yet Store still returns S_OK and goes on to the entry of 08:01. That gives 60 + 1 = 61
// rows.
TEST_F(LogbookWritesTest, AMinuteWithoutAFreeSecondRefusesTheNextEntry)
{
    Stored(FullMinute());
    auto fresh = Create<ILogbook>("LorantPro.Logbook");
    fresh->SetID(kPatient, gateway.Get());
    tagLOGBOOKENTRYX entries[] = {Entry("19990501", "080000", 300), Entry("19990501", "080100", 310)};
    fresh->Add(entries, 2);
    LONG dupls = -1, noSaves = -1;
    ASSERT_EQ(fresh->Store(Patient().Get(), nullptr, &dupls, &noSaves), S_OK);
    EXPECT_EQ(dupls, 0);
    EXPECT_EQ(noSaves, 1);
    const auto rows = TableRows();
    ASSERT_EQ(rows.size(), 61u);
    EXPECT_EQ(rows.back(), "1999-05-01 08:01:00 310.0 0");

    auto held = Loaded();
    // Event 99 differs from the stored 1 to 60, so the entry is no duplicate, and like them it has
    // no reading. The full minute is then the one thing that can refuse it, which shows as S_FALSE
    // instead of the S_OK of a check that merely found a conflict.
    auto another = Entry("19990501", "080000", 0, 99);
    LONG inserted = -1;
    INT checked = 0;
    EXPECT_EQ(held->TryInsertEntry(&another, 0, &inserted, &checked), S_FALSE);
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(TableRows().size(), 61u);
}

// The entry is written only when the check ends in Chk_No. In the other cases the call still
// succeeds, writes nothing and reports the kind of conflict. For a collision or a similar entry
// the time has already been moved to the next free second, so the caller can see where the entry
// would go.
TEST_F(LogbookWritesTest, TryInsertEntryChecksTheEntryAgainstItsMinute)
{
    const struct {
        const char* name;
        std::string stored;
        tagLOGBOOKENTRYX entry;
        INT checked;
        LONG inserted;
        const char* time; // the entry's time afterwards
    } cases[] = {
        {"a free time", "('1999-05-01', '08:00:00', 120, 0)", Entry("19990501", "090000", 130), Chk_No, 1, "090000"},
        {"equal as shown", "('1999-05-01', '08:00:00', 120, 0)", Entry("19990501", "080000", 120.04f), Chk_Duplicate,
         0, "080000"},
        {"two different readings", "('1999-05-01', '08:00:00', 120, 0)", Entry("19990501", "080000", 140),
         Chk_Collision, 0, "080001"},
        {"one without a reading", "('1999-05-01', '08:00:00', 120, 0)", Entry("19990501", "080000", 0, 4), Chk_Similar,
         0, "080001"},
        {"neither with a reading", "('1999-05-01', '08:00:00', 0, 5)", Entry("19990501", "080000", 0, 6), Chk_No, 1,
         "080001"},
        {"the first free second", "('1999-05-01', '08:00:00', 0, 5), ('1999-05-01', '08:00:02', 0, 7)",
         Entry("19990501", "080000", 0, 6), Chk_No, 1, "080001"},
    };
    for (const auto& c : cases) {
        Exec(TableFile("LOGBOOK"), "DELETE FROM LOGBOOK WHERE ID = 5");
        Stored(c.stored);
        const auto before = TableRows();
        auto logbook = Loaded();
        // The call may move the entry's second, so it gets a copy and the case table keeps the
        // original time.
        auto entry = c.entry;
        LONG inserted = -1;
        INT checked = 0;
        ASSERT_EQ(logbook->TryInsertEntry(&entry, 0, &inserted, &checked), S_OK) << c.name;
        EXPECT_EQ(checked, c.checked) << c.name;
        EXPECT_EQ(inserted, c.inserted) << c.name;
        EXPECT_STREQ(entry.m_szTime, c.time) << c.name;
        const auto after = TableRows();
        // inserted is 0 or 1 and so doubles as the number of rows the table must have gained.
        EXPECT_EQ(after.size(), before.size() + static_cast<std::size_t>(c.inserted)) << c.name;
        INT held = 0;
        logbook->GetCount(&held, nullptr);
        // The list has to grow together with the table: an entry that was refused may not stay
        // behind in memory, and one that was written may not be missing there.
        EXPECT_EQ(static_cast<std::size_t>(held), after.size()) << c.name;
    }
}

// StoreEntry changes an existing row, which it finds by the old entry. The value of checked on the
// way in decides whether the new values are compared with the rest of the minute first.
TEST_F(LogbookWritesTest, StoreEntryChecksUnlessTheCallerHasChecked)
{
    Stored("('1999-05-01', '08:00:00', 120, 0), ('1999-05-01', '08:00:01', 140, 0)");
    auto logbook = Loaded();
    tagLOGBOOKENTRYX* held = nullptr;
    logbook->GetAt(1, &held);
    // A copy rather than the pointer, because the old values must still name the row after the
    // list's own entry has been changed.
    const tagLOGBOOKENTRYX old = *held;
    auto changed = old;
    // 120 is the reading the minute already has at 08:00:00, so the change would turn the second
    // entry into a repeat of the first.
    changed.m_fBG = 120;

    LONG inserted = -1;
    INT checked = 0;
    ASSERT_EQ(logbook->StoreEntry(&changed, const_cast<tagLOGBOOKENTRYX*>(&old), 0, &inserted, &checked), S_OK);
    EXPECT_EQ(checked, Chk_Duplicate);
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(TableRows()[1], "1999-05-01 08:00:01 140.0 0");

    // Going in with 1 says that the caller has checked, and the same change that was just refused
    // as a duplicate is now written. The minute then holds 120 twice.
    checked = 1;
    ASSERT_EQ(logbook->StoreEntry(&changed, const_cast<tagLOGBOOKENTRYX*>(&old), 0, &inserted, &checked), S_OK);
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(TableRows()[1], "1999-05-01 08:00:01 120.0 0");
    logbook->GetAt(1, &held);
    EXPECT_FLOAT_EQ(held->m_fBG, 120.0f);

    // An old identity no row has: nothing is written and the list stays.
    auto ghost = Entry("19990501", "100000", 90);
    auto elsewhere = Entry("19990501", "110000", 90);
    // No row exists at 10:00:00, so there is nothing to update. The new values are not inserted
    // instead, and the count of 2 confirms it.
    EXPECT_EQ(logbook->StoreEntry(&elsewhere, &ghost, 0, &inserted, &checked), S_FALSE);
    INT n = 0;
    logbook->GetCount(&n, nullptr);
    EXPECT_EQ(n, 2);
}

// Moving the 120 to the next day frees 08:00:00, and the 140 behind it moves up from second 01 to
// second 00. Both entries then show 080000, one on each day, with the 140 now first in the list.
TEST_F(LogbookWritesTest, AMovedEntryLeavesItsMinuteInOrder)
{
    Stored("('1999-05-01', '08:00:00', 120, 0), ('1999-05-01', '08:00:01', 140, 0)");
    auto logbook = Loaded();
    tagLOGBOOKENTRYX* held = nullptr;
    logbook->GetAt(0, &held);
    const tagLOGBOOKENTRYX old = *held;
    auto moved = old;
    // Only the day changes. Nothing is stored on 1999-05-02, so the entry keeps its time and the
    // check answers Chk_No.
    std::strcpy(moved.m_szDate, "19990502");
    LONG inserted = -1;
    INT checked = 0;
    ASSERT_EQ(logbook->StoreEntry(&moved, const_cast<tagLOGBOOKENTRYX*>(&old), 0, &inserted, &checked), S_OK);
    EXPECT_EQ(checked, Chk_No);
    EXPECT_EQ(TableRows(), (std::vector<std::string>{"1999-05-01 08:00:00 140.0 0", "1999-05-02 08:00:00 120.0 0"}));
    EXPECT_EQ(Times(logbook.Get()), (std::vector<std::string>{"080000", "080000"}));
}

TEST_F(LogbookWritesTest, DeletingSecondZeroMovesTheNextEntryOfTheMinuteUp)
{
    Stored("('1999-05-01', '08:00:00', 120, 0), ('1999-05-01', '08:00:01', 140, 0), ('1999-05-01', '08:01:05', 90, 0)");
    auto logbook = Loaded();
    // With FALSE the index counts through the whole list; with TRUE it counts through the current
    // selection. The 140 moves to second 00, while 08:01:05 lies in another minute and keeps its
    // time.
    ASSERT_EQ(logbook->DeleteLogbookEntry(0, FALSE), S_OK);
    EXPECT_EQ(TableRows(), (std::vector<std::string>{"1999-05-01 08:00:00 140.0 0", "1999-05-01 08:01:05 90.0 0"}));
    // The held copy follows its row, so a later change finds it.
    EXPECT_EQ(Times(logbook.Get()), (std::vector<std::string>{"080000", "080105"}));
    tagLOGBOOKENTRYX* held = nullptr;
    logbook->GetAt(0, &held);
    const tagLOGBOOKENTRYX old = *held;
    auto changed = old;
    changed.m_fBG = 150;
    LONG inserted = 0;
    // Skips the check, so this call tests nothing but whether the row is found under its new time
    // 08:00:00. It would be missed if the list still held 08:00:01.
    INT checked = 1;
    ASSERT_EQ(logbook->StoreEntry(&changed, const_cast<tagLOGBOOKENTRYX*>(&old), 0, &inserted, &checked), S_OK);
    EXPECT_EQ(TableRows()[0], "1999-05-01 08:00:00 150.0 0");
    // Deleting the last entry of another minute moves nothing.
    ASSERT_EQ(logbook->DeleteLogbookEntry(1, FALSE), S_OK);
    EXPECT_EQ(TableRows(), (std::vector<std::string>{"1999-05-01 08:00:00 150.0 0"}));
}

TEST_F(LogbookWritesTest, DeletingWhileASelectionIsActive)
{
    Stored("('1999-05-01', '08:00:00', 100, 0), ('1999-05-01', '09:00:00', 300, 0), ('1999-05-01', '09:00:01', 110, 0)");
    auto logbook = Loaded();
    auto selection = Create<ISelection>("LorantPro.Selection");
    tagGLUCOSEINFO* glucose = nullptr;
    selection->GetGlucoseInfo(&glucose);
    // The range of 50 to 200 leaves out the 300, so the view holds the 100 at 08:00:00 and the 110
    // at 09:00:01. The limits are written through the pointer into the selection and have to be
    // set before UseSelection applies them.
    glucose->m_fGlucoseFrom = 50;
    glucose->m_fGlucoseTo = 200;
    auto patient = Patient();
    ASSERT_EQ(logbook->UseSelection(selection.Get(), patient.Get()), S_OK);
    ASSERT_EQ(Times(logbook.Get()), (std::vector<std::string>{"080000", "090001"}));

    // From the view: the row goes, the entry leaves the view only; the next
    // selected entry belongs to another minute and keeps its second.
    ASSERT_EQ(logbook->DeleteLogbookEntry(0, TRUE), S_OK);
    EXPECT_EQ(TableRows(), (std::vector<std::string>{"1999-05-01 09:00:00 300.0 0", "1999-05-01 09:00:01 110.0 0"}));
    EXPECT_EQ(Times(logbook.Get()), (std::vector<std::string>{"090001"}));
    INT whole = 0;
    // The whole list still counts three entries after the delete from the view. Index 1 in the
    // next delete is therefore the hidden 300 at 09:00:00, not the 110.
    logbook->GetCountEx(&whole, nullptr, 2);
    EXPECT_EQ(whole, 3);

    // From the whole list: the selected entry of the minute moves to second 00 and stays selected.
    ASSERT_EQ(logbook->DeleteLogbookEntry(1, FALSE), S_OK);
    EXPECT_EQ(TableRows(), (std::vector<std::string>{"1999-05-01 09:00:00 110.0 0"}));
    EXPECT_EQ(Times(logbook.Get()), (std::vector<std::string>{"090000"}));
    // The view is down to one entry, so index 5 lies outside it and the call answers S_FALSE
    // without deleting.
    EXPECT_EQ(logbook->DeleteLogbookEntry(5, TRUE), S_FALSE);
}

TEST_F(LogbookWritesTest, ExtraDataOfAStoredReadingUpdatesItsRow)
{
    Stored("('1999-05-01', '08:00:00', 120, 0), ('1999-05-01', '09:00:00', 130, 0)");
    auto patient = Patient();
    auto fresh = Create<ILogbook>("LorantPro.Logbook");
    fresh->SetID(kPatient, gateway.Get());
    // The first entry repeats a stored reading but adds event 9, the second repeats its stored row
    // in full and the third is new. Only the first has extra data to bring.
    tagLOGBOOKENTRYX entries[] = {Entry("19990501", "080000", 120, 9), Entry("19990501", "090000", 130),
                                  Entry("19990501", "100000", 150)};
    fresh->Add(entries, 3);
    INT marked = -1;
    ASSERT_EQ(fresh->HandleEvents(patient.Get(), nullptr, &marked), S_OK);
    EXPECT_EQ(marked, 1);
    // Writes event 9 into the existing 08:00 row and takes that entry out of the new list. This
    // has to come before Store, where an event makes an entry another reading that would take a
    // second of its own, 08:00:01.
    ASSERT_EQ(fresh->StoreEvents(TRUE), S_OK);
    EXPECT_EQ(Times(fresh.Get()), (std::vector<std::string>{"090000", "100000"}));
    LONG dupls = -1, noSaves = -1;
    ASSERT_EQ(fresh->Store(patient.Get(), nullptr, &dupls, &noSaves), S_OK);
    // The one duplicate is the 09:00 entry. The 08:00 entry had already left the list and is not
    // counted here.
    EXPECT_EQ(dupls, 1);
    EXPECT_EQ(noSaves, 0);
    EXPECT_EQ(TableRows(), (std::vector<std::string>{"1999-05-01 08:00:00 120.0 9", "1999-05-01 09:00:00 130.0 0",
                                                     "1999-05-01 10:00:00 150.0 0"}));
}

} // namespace
} // namespace legacy::testing
