// The logbook table through the gateway, the logbook object and the
// patient's logbook.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "LegacyServerFixture.h"

namespace legacy::testing {
namespace {

using namespace JXCOMOBJLib;
using platform::com::ComPtr;

// The braces zero every field not set here, so BE, insulin and the rest start at 0. strcpy checks
// no length, so callers must pass eight digits for the date and six for the time, as in "19990203"
// and "080000".
tagLOGBOOKENTRYX Entry(LONG id, const char* date, const char* time, float bg)
{
    tagLOGBOOKENTRYX e{};
    e.m_lID = id;
    std::strcpy(e.m_szDate, date);
    std::strcpy(e.m_szTime, time);
    e.m_fBG = bg;
    return e;
}

// Rows in this class hides the fixture's Rows(file, sql), so the tests read the table back through
// Value, which still uses the fixture's one.
class LogbookTest : public LegacyServerFixture {
protected:
    // The patient number set here decides whose rows a later gateway call reads into the object.
    // The gateway is already open, because SetUp has run.
    ComPtr<ILogbook> Logbook(LONG id)
    {
        auto logbook = Create<ILogbook>("LorantPro.Logbook");
        logbook->SetID(id, gateway.Get());
        return logbook;
    }
    // Rows for patient 5: one a day at 08:00 from `from` for `days` days (dates as SQL dates).
    void Rows(const char* from, int days, const char* extra = "")
    {
        // d counts from 0 to days - 1, giving one row for each number, with BG 100 + n to tell
        // them apart. Twenty days from 1998-12-20 therefore end on 1999-01-08 with BG 119. The
        // first number is made before the limit is tested, so at least one row is written even for
        // days below 1.
        Exec(TableFile("LOGBOOK"), std::string("WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n < ") +
                                       std::to_string(days - 1) +
                                       ") INSERT INTO LOGBOOK (ID, Dat, Tim, BG, BE) SELECT 5, date('" + from +
                                       "', '+' || n || ' days'), '08:00:00', 100 + n, 0 FROM d;" + extra);
    }
    // Goes by the object's own count, so when a selection is in use it lists only the selected
    // entries.
    static std::vector<std::string> Dates(ILogbook* logbook)
    {
        std::vector<std::string> dates;
        INT n = 0;
        logbook->GetCount(&n, nullptr);
        for (INT i = 0; i < n; ++i) {
            tagLOGBOOKENTRYX* e = nullptr;
            logbook->GetAt(i, &e);
            dates.push_back(e->m_szDate);
        }
        return dates;
    }
    // Patient 5 over 90 days from 1998-01-01, its logbook read for February.
    ComPtr<IPatient> PatientWithFebruary()
    {
        // The 90 days end on 1998-03-31, so every window the callers ask for has exactly one row
        // for each of its days.
        Rows("1998-01-01", 90);
        auto patient = Create<IPatient>("LorantPro.Patient");
        patient->SetID(5, gateway.Get());
        ComPtr<ILogbook> february;
        // EXPECT is used because ASSERT can't return from a function that gives back a value. The
        // next line therefore has to allow for a null logbook, which counts as 0 days.
        EXPECT_EQ(PatientLogbook(patient.Get(), "19980201", "19980228", february), S_OK);
        EXPECT_EQ(february ? Dates(february.Get()).size() : 0u, 28u);
        return patient;
    }
    // The patient's logbook widened to a window (null when none is handed out).
    static HRESULT PatientLogbook(IPatient* patient, const char* from, const char* to, ComPtr<ILogbook>& logbook)
    {
        // Starts as null so that a call which fails without writing the pointer still gives the
        // caller a null logbook.
        ILogbook* raw = nullptr;
        const HRESULT hr = patient->GetLogbook(&raw, const_cast<char*>(from), const_cast<char*>(to), 0, 0);
        // Attach takes over the reference GetLogbook handed out, so nothing is released here by
        // hand.
        logbook.Attach(raw);
        return hr;
    }
    static std::pair<std::string, std::string> Window(ILogbook* logbook)
    {
        // Nine characters hold a date of eight digits and its terminator.
        char from[9] = "", to[9] = "";
        logbook->GetLogDateRange(from, to);
        return {from, to};
    }
};

// Records what InsertLogbook reports. The range starts at -1, so a range that was never set can't
// be taken for an empty one.
struct Steps : ProgressSink {
    void SetRange(int, int high) override { range = high; }
    void SetPosition(int) override {}
    void Step() override { ++steps; }
    int range = -1, steps = 0;
};

TEST_F(LogbookTest, AnEmptyWholeReadSetsTheFullWindow)
{
    auto logbook = Logbook(99);
    ASSERT_EQ(gateway->GetLogbook(logbook.Get(), nullptr, nullptr, 0, 0), S_OK);
    // These starting values, and the "x" in the buffers below, can't be the right answers, so the
    // checks also prove that the calls wrote their results.
    INT n = -1;
    LONG patient = -1;
    logbook->GetCount(&n, &patient);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(patient, 0);
    char from[9] = "x", to[9] = "x";
    logbook->GetPatDateRange(from, to);
    EXPECT_STREQ(from, "");
    EXPECT_STREQ(to, "");
    // Null dates ask for the whole logbook, and the object then records these outer limits as its
    // window even though no row was found. The patient's own date range stays blank, because it
    // comes from rows.
    EXPECT_EQ(Window(logbook.Get()), (std::pair<std::string, std::string>{"19700101", "20351231"}));
}

TEST_F(LogbookTest, AWindowReadInFrontKeepsTheOrder)
{
    // Gives 12 days in December and 8 in January, so the border between the two reads lies between
    // index 11 and index 12.
    Rows("1998-12-20", 20);
    auto logbook = Logbook(5);
    ASSERT_EQ(gateway->GetLogbook(logbook.Get(), const_cast<char*>("19990101"), const_cast<char*>("19990131"), 0, 0),
              S_OK);
    // The 1 asks for these rows to be put in front of those already read. Without it the December
    // rows would not come first as the checks below demand.
    ASSERT_EQ(gateway->GetLogbook(logbook.Get(), const_cast<char*>("19981201"), const_cast<char*>("19981231"), 1, 0),
              S_OK);
    const auto dates = Dates(logbook.Get());
    ASSERT_EQ(dates.size(), 20u);
    EXPECT_EQ(dates.front(), "19981220");
    EXPECT_EQ(dates[11], "19981231");
    EXPECT_EQ(dates[12], "19990101");
    // The window joins the two requested ranges, not the dates found: the first row is of 20
    // December, but the window starts on the 1st.
    EXPECT_EQ(Window(logbook.Get()), (std::pair<std::string, std::string>{"19981201", "19990131"}));
}

TEST_F(LogbookTest, UnitsConvertOnTheWayInAndOut)
{
    // The amounts lie close to rounding borders. Divided by 12, 30 gives 2.5 and rounds up to 3,
    // while 29 gives 2.42 and becomes 2. The CA results fit division by 15, where 22 gives 1.47
    // and becomes 1, but 23 gives 1.53 and becomes 2.
    Exec(TableFile("LOGBOOK"), "INSERT INTO LOGBOOK (ID, Dat, Tim, BG, BE) VALUES (5, '1999-02-01', '08:00:00', 180.2, 30),"
                               " (5, '1999-02-01', '09:00:00', 0, 29), (5, '1999-02-01', '10:00:00', 0, 22),"
                               " (5, '1999-02-01', '11:00:00', 0, 23)");
    const struct {
        LONG flags;
        std::vector<short> units;
    } cases[] = {{BE, {3, 2, 2, 2}}, {CA, {2, 2, 1, 2}}, {0, {30, 29, 22, 23}}};
    for (const auto& c : cases) {
        // Conversion happens while reading, so each set of flags needs a fresh object. The rows
        // come ordered by time, which keeps the units in the order they were inserted.
        auto logbook = Logbook(5);
        ASSERT_EQ(gateway->GetLogbook(logbook.Get(), nullptr, nullptr, 0, c.flags | mmol), S_OK);
        std::vector<short> units;
        for (INT i = 0; i < 4; ++i) {
            tagLOGBOOKENTRYX* e = nullptr;
            logbook->GetAt(i, &e);
            units.push_back(e->m_sBE);
        }
        EXPECT_EQ(units, c.units) << c.flags;
        tagLOGBOOKENTRYX* first = nullptr;
        logbook->GetAt(0, &first);
        // 180.2 divided by 18.02 is 10, so the reading comes back in mmol.
        EXPECT_FLOAT_EQ(first->m_fBG, 10.0f);
    }
    auto entry = Entry(5, "19990203", "080000", 10.0f);
    entry.m_sBE = 3;
    tagLOGBOOKENTRYX* p = &entry;
    ASSERT_EQ(gateway->InsertLogbookEntry(&p, mmol | BE), S_OK);
    // Seven decimals pin down how the value is computed. The factor 18.02 in single precision is
    // about 18.0200005, and ten times that in double precision is 180.2000046, which a single
    // precision result could not hold. The 3 units are stored as 3 times 12, or 36.
    EXPECT_EQ(Value(TableFile("LOGBOOK"), "SELECT printf('%.7f', BG) || '/' || BE FROM LOGBOOK WHERE Dat = '1999-02-03'"),
              "180.2000046/36");
    EXPECT_FLOAT_EQ(entry.m_fBG, 10.0f); // the caller's entry stays as it was
}

TEST_F(LogbookTest, WholeLogbooksAreWrittenInBlocksAndDuplicatesCounted)
{
    auto logbook = Logbook(5);
    std::vector<tagLOGBOOKENTRYX> entries;
    // One entry a minute from 00:00 to 04:09 gives 250 different keys of patient, date and time.
    for (int i = 0; i < 250; ++i) {
        char time[7];
        std::snprintf(time, sizeof time, "%02d%02d00", i / 60, i % 60);
        entries.push_back(Entry(5, "19990301", time, 100.0f + i));
    }
    entries[120] = entries[119]; // one entry repeats another's key
    logbook->Add(entries.data(), static_cast<INT>(entries.size()));
    Steps steps;
    LONG noSaves = -1;
    ASSERT_EQ(gateway->InsertLogbook(logbook.Get(), &steps, &noSaves), S_OK);
    // The repeated entry is counted, not reported as an error, and the others are still written:
    // 250 entries with 249 different keys leave 249 rows.
    EXPECT_EQ(noSaves, 1);
    EXPECT_EQ(steps.range, 250);
    // One step is reported for every ten entries, while the range is the full number of entries.
    EXPECT_EQ(steps.steps, 25);
    EXPECT_EQ(Value(TableFile("LOGBOOK"), "SELECT COUNT(*) FROM LOGBOOK WHERE ID = 5"), "249");
}

// The count lies above what 16 bits can hold, so a counter of that width anywhere on the way would
// lose entries.
TEST_F(LogbookTest, MoreThan65535EntriesAreAllWritten)
{
    auto logbook = Logbook(6);
    std::vector<tagLOGBOOKENTRYX> entries;
    for (int i = 0; i < 70000; ++i) {
        char date[9], time[7];
        // Days stop at 28, so each date exists in every month. A year takes 12 times 28, or 336
        // entries, which makes all dates different although the time stays the same. The last
        // entry, 69999, falls on 2108-04-28.
        std::snprintf(date, sizeof date, "%04d%02d%02d", 1900 + i / 336, 1 + (i / 28) % 12, 1 + i % 28);
        std::snprintf(time, sizeof time, "%02d0000", 8);
        entries.push_back(Entry(6, date, time, 120));
    }
    logbook->Add(entries.data(), static_cast<INT>(entries.size()));
    LONG noSaves = -1;
    ASSERT_EQ(gateway->InsertLogbook(logbook.Get(), nullptr, &noSaves), S_OK);
    EXPECT_EQ(noSaves, 0);
    EXPECT_EQ(Value(TableFile("LOGBOOK"), "SELECT COUNT(*) FROM LOGBOOK WHERE ID = 6"), "70000");
}

TEST_F(LogbookTest, SingleRowsAreChangedByTheirIdentity)
{
    Exec(TableFile("LOGBOOK"), "INSERT INTO LOGBOOK (ID, Dat, Tim, BG) VALUES (5, '1999-04-01', '14:35:07', 90)");
    // The time is part of what identifies the row, so from here on it is found under 143500.
    ASSERT_EQ(gateway->SetLogbookEntrySecondsToNull(5, const_cast<char*>("19990401"), const_cast<char*>("143507")), S_OK);
    EXPECT_EQ(Value(TableFile("LOGBOOK"), "SELECT Tim FROM LOGBOOK WHERE ID = 5"), "14:35:00");

    auto moved = Entry(5, "19990402", "090000", 95);
    // The old time no longer matches a row. That gives S_FALSE and leaves the table as it was, so
    // the same call with 143500 can still find the row.
    EXPECT_EQ(gateway->StoreLogbookEntry(&moved, const_cast<char*>("19990401"), const_cast<char*>("143507"), 0), S_FALSE);
    ASSERT_EQ(gateway->StoreLogbookEntry(&moved, const_cast<char*>("19990401"), const_cast<char*>("143500"), 0), S_OK);
    EXPECT_EQ(Value(TableFile("LOGBOOK"), "SELECT Dat || ' ' || Tim || ' ' || BG FROM LOGBOOK WHERE ID = 5"),
              "1999-04-02 09:00:00 95.0");
    // The row is now found by the date and time it was moved to, which moved carries.
    ASSERT_EQ(gateway->DeleteLogbookEntry(&moved), S_OK);
    EXPECT_EQ(Value(TableFile("LOGBOOK"), "SELECT COUNT(*) FROM LOGBOOK WHERE ID = 5"), "0");
}

TEST_F(LogbookTest, PatientSpanFromTheTable)
{
    auto empty = Logbook(99);
    char from[9] = "x", to[9] = "x";
    // A range is set beforehand so that the blanks checked below prove it was cleared for a
    // patient without rows.
    empty->SetPatDateRange(const_cast<char*>("19980101"), const_cast<char*>("19980102"));
    ASSERT_EQ(gateway->ExecuteEx(empty.Get(), 0), S_OK);
    empty->GetPatDateRange(from, to);
    EXPECT_STREQ(from, "");
    EXPECT_STREQ(to, "");

    auto logbook = Logbook(1);
    ASSERT_EQ(gateway->ExecuteEx(logbook.Get(), 0), S_OK);
    logbook->GetPatDateRange(from, to);
    EXPECT_STREQ(from, "19990101");
    EXPECT_STREQ(to, "19990102");

    // With the table gone the call answers S_FALSE, and the range set just before it must survive.
    // An empty table result clears the range, a failed read does not.
    std::filesystem::remove(TableFile("LOGBOOK"));
    logbook->SetPatDateRange(const_cast<char*>("19980101"), const_cast<char*>("19980102"));
    EXPECT_EQ(gateway->ExecuteEx(logbook.Get(), 0), S_FALSE);
    logbook->GetPatDateRange(from, to);
    EXPECT_STREQ(from, "19980101");
}

TEST_F(LogbookTest, QuotientsStatisticsMatchesAndHypos)
{
    auto logbook = Create<ILogbook>("LorantPro.Logbook");
    // 6 of insulin over 3 BE is 2. After SetQuotientI_BE(FALSE) the quotient is turned round, 3
    // over 6, or 0.5. With BE at 0 it is then 0 over 6, which is 0.
    auto dosed = Entry(1, "19990101", "080000", 100);
    dosed.m_fInsulin[0] = 6;
    dosed.m_sBE = 3;
    double q = 0;
    logbook->GetI_BE(&dosed, 0, &q);
    EXPECT_DOUBLE_EQ(q, 2.0);
    logbook->SetQuotientI_BE(FALSE);
    logbook->GetI_BE(&dosed, 0, &q);
    EXPECT_DOUBLE_EQ(q, 0.5);
    dosed.m_sBE = 0;
    logbook->GetI_BE(&dosed, 0, &q);
    EXPECT_DOUBLE_EQ(q, 0.0);

    // Two entries share a day and the third stands alone two days later. The statistics have one
    // line for each day with entries, so the empty 2 January adds none.
    tagLOGBOOKENTRYX entries[] = {Entry(1, "19990101", "080000", 100), Entry(1, "19990101", "120000", 200),
                                  Entry(1, "19990103", "080000", 59.9f)};
    logbook->Add(entries, 3);
    INT days = 0;
    logbook->GetStatisticEntryCount(&days);
    ASSERT_EQ(days, 2);
    tagDAYSTATISTICENTRYX* day = nullptr;
    logbook->GetStatisticEntryAt(0, &day);
    EXPECT_FLOAT_EQ(day->m_fMBG, 150.0f);
    // This is the deviation of a sample, divided by n - 1: readings of 100 and 200 give the root
    // of 5000, about 70.71. Dividing by n would give 50.
    EXPECT_NEAR(day->m_fSD, 70.71f, 0.01f);
    logbook->GetStatisticEntryAt(1, &day);
    // A day with one reading must give 0, as n - 1 would be 0 there.
    EXPECT_FLOAT_EQ(day->m_fSD, 0.0f);

    // The first match is the earliest entry on or after the date, the last match the latest on or
    // before it, and -1 means there is none. For 2 January, which has no entry, they are index 2
    // (3 January) and index 1 (the later one of 1 January).
    const struct {
        bool first;
        const char* date;
        INT index;
    } matches[] = {{true, "19990102", 2}, {true, "19990104", -1}, {false, "19990102", 1}, {false, "19981231", -1},
                   {true, "19981231", 0}};
    for (const auto& m : matches) {
        INT index = 99;
        m.first ? logbook->GetFirstMatch(&index, const_cast<char*>(m.date))
                : logbook->GetLastMatch(&index, const_cast<char*>(m.date));
        EXPECT_EQ(index, m.index) << m.first << " " << m.date;
    }
    tagLOGBOOKENTRYX more[] = {Entry(1, "19990104", "080000", 40), Entry(1, "19990104", "090000", 0),
                               Entry(1, "19990104", "100000", 60)};
    logbook->Add(more, 3);
    INT hypos = 0;
    // Only readings above 0 and below the limit count. 59.9 and 40 do, 60 is not below the limit,
    // and 0 is left out although it is lower.
    logbook->GetHypos(&hypos, 60);
    EXPECT_EQ(hypos, 2);
    // Day statistics computed before stay until they are computed anew.
    logbook->GetStatisticEntryCount(&days);
    EXPECT_EQ(days, 2);
}

TEST_F(LogbookTest, ASelectionViewFollowsInsertsIntoTheList)
{
    auto logbook = Create<ILogbook>("LorantPro.Logbook");
    tagLOGBOOKENTRYX entries[] = {Entry(1, "19981231", "080000", 100), Entry(1, "19990110", "080000", 110),
                                  Entry(1, "19990120", "080000", 120), Entry(1, "19990201", "080000", 130)};
    logbook->Add(entries, 4);
    auto selection = Create<ISelection>("LorantPro.Selection");
    tagDATEINFO* window = nullptr;
    selection->GetDateInfo(&window);
    // The dates are written straight into the selection's own window through the pointer it handed
    // out, so UseSelection must come after this.
    std::strcpy(window->m_szDateFrom, "19990101");
    std::strcpy(window->m_szDateTo, "19990131");
    auto patient = Create<IPatient>("LorantPro.Patient");
    ASSERT_EQ(logbook->UseSelection(selection.Get(), patient.Get()), S_OK);
    EXPECT_EQ(Dates(logbook.Get()), (std::vector<std::string>{"19990110", "19990120"}));
    // The unselected access counts through the whole list, where index 0 is the entry of 31
    // December that the view leaves out.
    tagLOGBOOKENTRYX* whole = nullptr;
    logbook->GetAtUnselected(0, &whole);
    EXPECT_STREQ(whole->m_szDate, "19981231");

    auto added = Entry(1, "19990105", "080000", 90);
    // The new entry goes into the whole list ahead of the first selected one and moves the later
    // ones up by one place. The view must follow that move, or it would show 5 and 10 January
    // instead of 10 and 20. It doesn't take in the new entry, though its date lies in the window.
    ASSERT_EQ(logbook->InsertEntry(&added, FALSE), S_OK);
    EXPECT_EQ(Dates(logbook.Get()), (std::vector<std::string>{"19990110", "19990120"}));
    tagLOGBOOKENTRYX* previous = nullptr;
    // Gives the entry just before the view's first one in the whole list, which is now the one
    // inserted.
    logbook->GetPreviousIfNotSelected(0, &previous);
    ASSERT_NE(previous, nullptr);
    EXPECT_STREQ(previous->m_szDate, "19990105");
    // Using the selection again works out the view anew, and only now does the inserted entry join
    // it.
    ASSERT_EQ(logbook->UseSelection(selection.Get(), patient.Get()), S_OK);
    EXPECT_EQ(Dates(logbook.Get()), (std::vector<std::string>{"19990105", "19990110", "19990120"}));
}

TEST_F(LogbookTest, ThePatientWidensItsLogbookByTheMissingDays)
{
    auto patient = PatientWithFebruary();
    ComPtr<ILogbook> again;
    ASSERT_EQ(PatientLogbook(patient.Get(), "19980115", "19980310", again), S_OK);
    const auto dates = Dates(again.Get());
    // 17 days of January, the 28 of February already read and 10 of March make 55. A day read
    // twice or left out at either border would change the count, and February must start at index
    // 17.
    ASSERT_EQ(dates.size(), 55u);
    EXPECT_EQ(dates.front(), "19980115");
    EXPECT_EQ(dates[17], "19980201");
    EXPECT_EQ(dates.back(), "19980310");
    EXPECT_EQ(Window(again.Get()), (std::pair<std::string, std::string>{"19980115", "19980310"}));
}

// A widening whose read fails keeps nothing of what the patient read: no
// logbook holding part of the window is handed out, and the next request
// reads the window anew.
TEST_F(LogbookTest, AWideningThatCannotBeReadHandsOutNoPartOfTheLogbook)
{
    auto patient = PatientWithFebruary();
    const std::string table = TableFile("LOGBOOK");
    // The whole file is kept in memory, so the table can be put back byte for byte after the
    // failed read.
    const std::string good = beacon::testing::ReadFile(table);
    // Half a file makes the read of the missing days fail. The stream is a temporary, so it is
    // closed at the end of the statement and the gateway meets the shortened file.
    std::ofstream(table, std::ios::binary | std::ios::trunc) << good.substr(0, good.size() / 2);
    ComPtr<ILogbook> part;
    EXPECT_NE(PatientLogbook(patient.Get(), "19980115", "19980310", part), S_OK);
    EXPECT_EQ(part.Get(), nullptr);

    std::ofstream(table, std::ios::binary | std::ios::trunc) << good;
    ComPtr<ILogbook> again;
    ASSERT_EQ(PatientLogbook(patient.Get(), "19980115", "19980310", again), S_OK);
    // Exactly 55 shows that the failed attempt left no rows behind to be repeated and no gap taken
    // as already read.
    EXPECT_EQ(Dates(again.Get()).size(), 55u);
}

} // namespace
} // namespace legacy::testing
