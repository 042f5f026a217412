// Complications (COMPLIC with COMPDATA) and medication (MEDICATN with
// MEDIDATA): entries with their details through the gateway and the objects,
// master and detail rows written together.
#include <cstring>

#include "LegacyServerFixture.h"
#include "platform/com/Activation.h"

namespace legacy::testing {
namespace {

using namespace JXCOMOBJLib;
using platform::com::ComPtr;

// Puts complication and medication rows for one patient into the tables, lets the objects read,
// insert, change, store and delete them, and checks the tables with SQL afterwards. An object
// needs a gateway and a patient first: Init sets both and loads the patient's entries, while SetID
// sets them without loading. The lists handed out point at the entries the object holds, and
// UpdateEntry and DeleteAt take an index into the list asked for last. A master row and its detail
// rows must succeed or fail together, which is checked by having chosen rows refused.
constexpr LONG kPatient = 5;

// Builds an entry with everything else zeroed, so it starts with no details and user 0. Dates in
// records are written as 19990110, whereas the tables hold 1999-01-10.
tagCOMPLIC Complication(const char* date, LONG eid, ULONG region, const char* comment = nullptr)
{
    tagCOMPLIC e{};
    e.m_lID = kPatient;
    std::strcpy(e.m_szDate, date);
    e.m_lEID = eid;
    e.m_dwRCID = region;
    if (comment) {
        // The text comes from the COM task allocator, which lets a different module release it.
        // The extra byte holds the closing zero: "repeat" takes 7 bytes.
        e.m_pszComment = static_cast<char*>(CoTaskMemAlloc(std::strlen(comment) + 1));
        std::strcpy(e.m_pszComment, comment);
    }
    return e;
}

class ComplicAndMedicaTest : public LegacyServerFixture {
protected:
    ComPtr<IPatient> Patient() { return PatientObject(kPatient); }
    // Returns a new object on each call, so a test can compare a freshly loaded one with one it
    // has already changed.
    ComPtr<IComplic> Loaded(IPatient* patient)
    {
        auto complic = Create<IComplic>("LorantPro.Complic");
        complic->Init(gateway.Get(), patient);
        return complic;
    }
    // IFNULL is needed because joining a NULL with || makes the whole line NULL, and an entry
    // without a comment would lose its other columns too.
    std::vector<std::string> Masters()
    {
        return FirstColumn(TableFile("COMPLIC"), "SELECT Dat || ' ' || EID || ' ' || RCID || ' ' || UID || ' ' || "
                                                 "IFNULL(Comment, 'NULL') FROM COMPLIC WHERE ID = 5 ORDER BY Dat, EID");
    }
    // The entries made here are numbered between 100 and 999; detail rows with other numbers are
    // left out of the comparison.
    std::vector<std::string> Details()
    {
        return FirstColumn(TableFile("COMPDATA"), "SELECT EID || ' ' || Type || ' ' || CID || ' ' || Side FROM COMPDATA "
                                                  "WHERE EID BETWEEN 100 AND 999 ORDER BY EID, Type, CID");
    }
    static std::vector<LONG> Entries(tagCOMPLIC** list, INT count)
    {
        std::vector<LONG> eids;
        for (INT i = 0; i < count; ++i) eids.push_back(list[i]->m_lEID);
        return eids;
    }
};

TEST_F(ComplicAndMedicaTest, EntriesAreReadWithTheirDetails)
{
    Exec(TableFile("COMPLIC"), "INSERT INTO COMPLIC (ID, Dat, EID, RCID, UID, Comment) VALUES"
                               " (5, '1999-01-10', 100, 7, 2, 'O''Brien'), (5, '1999-02-10', 101, 8, 2, NULL),"
                               " (5, '1999-03-10', 102, 7, 2, NULL)");
    // The row with type 2 goes in first, so finding code 41 at the front later proves sorting and
    // not mere table order.
    Exec(TableFile("COMPDATA"), "INSERT INTO COMPDATA (EID, Type, CID, Side) VALUES (100, 2, 40, 1), (100, 1, 41, 0)");
    // The visits on 1 February and 1 March cut the dates into the periods that GetListByDate uses
    // further down.
    Exec(TableFile("VISIT"), "INSERT INTO VISIT (ID, Dat, UID) VALUES (5, '1999-02-01', 2), (5, '1999-03-01', 2)");
    auto patient = Patient();
    // Null and empty bounds differ: one null switches the whole date filter off, so the given
    // 19990201 is ignored, while an empty string opens just its own side and still leaves out
    // entry 100.
    const struct {
        const char* name;
        const char* from;
        const char* to;
        std::vector<LONG> eids;
    } windows[] = {{"both bounds", "19990201", "19990228", {101}},
                   {"one null bound: all dates", "19990201", nullptr, {100, 101, 102}},
                   {"an empty bound leaves its side open", "19990201", "", {101, 102}},
                   {"no rows", "20000101", "20001231", {}}};
    for (const auto& w : windows) {
        // GetComplic appends to what the object holds, so each window needs a new object, bound
        // with SetID so that nothing is loaded beforehand.
        auto complic = Create<IComplic>("LorantPro.Complic");
        complic->SetID(gateway.Get(), patient.Get());
        ASSERT_EQ(gateway->GetComplic(complic.Get(), const_cast<char*>(w.from), const_cast<char*>(w.to)), S_OK) << w.name;
        tagCOMPLIC** list = nullptr;
        INT count = -1;
        // Region 0 stands for all regions, which makes this a view of everything that was read.
        complic->GetListByRegion(0, &list, &count);
        EXPECT_EQ(Entries(list, count), w.eids) << w.name;
    }

    auto complic = Loaded(patient.Get());
    tagCOMPLIC* first = nullptr;
    tagCOMPLIC* second = nullptr;
    complic->GetAt(0, &first);
    complic->GetAt(1, &second);
    ASSERT_EQ(first->m_nDataCount, 2);
    EXPECT_EQ(first->m_pComplicData[0].m_dwCID, 41u); // by type, then code
    EXPECT_STREQ(first->m_pszComment, "O'Brien");
    EXPECT_EQ(second->m_nDataCount, 0);
    // An entry without detail rows has a null pointer along with its zero count, so the count must
    // be looked at first.
    EXPECT_EQ(second->m_pComplicData, nullptr);
    // Init loads once; reading again through the gateway appends again.
    ASSERT_EQ(complic->Init(gateway.Get(), patient.Get()), S_OK);
    INT count = 0;
    complic->GetCount(&count);
    EXPECT_EQ(count, 3);
    auto twice = Loaded(patient.Get());
    // Loading brought 3 entries, and reading all dates adds the same 3 again without looking for
    // repeats.
    ASSERT_EQ(gateway->GetComplic(twice.Get(), nullptr, nullptr), S_OK);
    twice->GetCount(&count);
    EXPECT_EQ(count, 6);

    // An empty date lists everything. 19990101 lies before the first visit and gives the entry up
    // to 1 February; 19990305 lies after the last visit and gives what follows 1 March.
    const struct {
        bool byRegion;
        const char* date;
        ULONG region;
        std::vector<LONG> eids;
    } lists[] = {{false, "", 0, {100, 101, 102}}, {false, "19990101", 0, {100}}, {false, "19990305", 0, {102}},
                 {true, "", 7, {100, 102}},        {true, "", 0, {100, 101, 102}}};
    for (const auto& l : lists) {
        tagCOMPLIC** list = nullptr;
        INT n = -1;
        l.byRegion ? complic->GetListByRegion(l.region, &list, &n)
                   : complic->GetListByDate(const_cast<char*>(l.date), &list, &n);
        EXPECT_EQ(Entries(list, n), l.eids) << l.date << " " << l.region;
    }
    // Entries 100 and 102 both have region 7; the later one is returned.
    tagCOMPLIC* last = nullptr;
    complic->GetLastComplic(&last, 7);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->m_lEID, 102);
}

// The position returned is the index at the moment of insertion. After the four inserts the order
// is 103, 102, 100, 101: by date, then by region code, with equals behind those already there.
TEST_F(ComplicAndMedicaTest, InsertPlacesAndWritesDetailsWithTheirMaster)
{
    auto patient = Patient();
    auto complic = Loaded(patient.Get());
    tagCOMPLICDATA details[] = {{1, 50, 0}, {2, 51, 1}};
    const struct {
        tagCOMPLIC entry;
        INT position;
    } inserts[] = {{Complication("19990201", 100, 7), 0},
                   {Complication("19990201", 101, 7), 1},  // same date and code: after
                   {Complication("19990201", 102, 3), 0},  // same date, smaller code: before
                   {Complication("19990101", 103, 9), 0}}; // earlier date: first
    for (const auto& i : inserts) {
        // The insert writes into the caller's record, so a copy of the constant case is passed.
        auto entry = i.entry;
        INT position = -1;
        ASSERT_EQ(complic->InsertEntry(&entry, details, 2, &position, TRUE), S_OK);
        EXPECT_EQ(position, i.position) << entry.m_lEID;
        ASSERT_NE(entry.m_pComplicData, nullptr); // the caller's record now shows the held copy
        EXPECT_NE(entry.m_pComplicData, details);
    }
    // Four entries with two details each.
    EXPECT_EQ(Details().size(), 8u);

    // A master row that fails leaves none of its detail rows.
    const auto refuse = RefuseRows("COMPLIC", "EID = 200");
    auto refused = Complication("19990301", 200, 7);
    INT position = -1;
    EXPECT_EQ(complic->InsertEntry(&refused, details, 2, &position, TRUE), S_FALSE);
    // The caller's record is changed on success only: here it keeps its null pointer, and the held
    // list stays at 4.
    EXPECT_EQ(refused.m_pComplicData, nullptr);
    EXPECT_EQ(Details().size(), 8u);
    INT count = 0;
    complic->GetCount(&count);
    EXPECT_EQ(count, 4);
    // A duplicate key refuses the whole entry too.
    auto again = Complication("19990301", 100, 7);
    EXPECT_EQ(complic->InsertEntry(&again, details, 2, &position, TRUE), S_FALSE);
    EXPECT_EQ(Details().size(), 8u);
}

TEST_F(ComplicAndMedicaTest, UpdatesAndDeletesWorkOnTheCurrentList)
{
    Exec(TableFile("COMPLIC"), "INSERT INTO COMPLIC (ID, Dat, EID, RCID, UID) VALUES (5, '1999-01-10', 100, 7, 2)");
    Exec(TableFile("COMPDATA"), "INSERT INTO COMPDATA (EID, Type, CID, Side) VALUES (100, 1, 40, 0)");
    auto patient = Patient();
    auto complic = Loaded(patient.Get());
    tagCOMPLIC** list = nullptr;
    INT count = 0;
    // This call sets the current list that the indexes below refer to. It holds one entry, so 0 is
    // valid and 1 is refused.
    complic->GetListByRegion(0, &list, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(complic->UpdateEntry(1, nullptr, 0), S_FALSE);
    EXPECT_EQ(complic->DeleteAt(1), S_FALSE);

    // The list points at the held entry itself, so a change made here is what UpdateEntry writes.
    list[0]->m_lUID = 9;
    // Null details with a count of 0 mean that the details stay as they are, not that they are
    // removed.
    ASSERT_EQ(complic->UpdateEntry(0, nullptr, 0), S_OK); // UID and comment only
    EXPECT_EQ(Masters(), (std::vector<std::string>{"1999-01-10 100 7 9 NULL"}));
    EXPECT_EQ(Details(), (std::vector<std::string>{"100 1 40 0"}));

    // A detail that cannot be written keeps the old details, in the table and held.
    const auto refuse = RefuseRows("COMPDATA", "CID = 99");
    // The first detail is acceptable and the second is refused, so the update fails halfway. Had
    // the first one stayed, Details would show code 41.
    tagCOMPLICDATA failing[] = {{1, 41, 0}, {2, 99, 0}};
    EXPECT_EQ(complic->UpdateEntry(0, failing, 2), S_FALSE);
    EXPECT_EQ(Details(), (std::vector<std::string>{"100 1 40 0"}));
    ASSERT_EQ(list[0]->m_nDataCount, 1);
    EXPECT_EQ(list[0]->m_pComplicData[0].m_dwCID, 40u);

    // The new details take the place of the old ones instead of joining them: code 40 is gone
    // afterwards.
    tagCOMPLICDATA replacing[] = {{1, 41, 0}, {2, 42, 1}};
    ASSERT_EQ(complic->UpdateEntry(0, replacing, 2), S_OK);
    EXPECT_EQ(Details(), (std::vector<std::string>{"100 1 41 0", "100 2 42 1"}));

    // Deleting the entry takes its detail rows along, and the held list shrinks with the table.
    ASSERT_EQ(complic->DeleteAt(0), S_OK);
    EXPECT_TRUE(Masters().empty());
    EXPECT_TRUE(Details().empty());
    complic->GetCount(&count);
    EXPECT_EQ(count, 0);
}

// An entry counts as a repeat when its date and region match one of the patient's; the entry
// number and comment play no part. So 300 is dropped because of the existing 100, and 301 with
// region 8 is written together with its detail.
TEST_F(ComplicAndMedicaTest, StoreDropsWhatThePatientHasAndWritesTheRest)
{
    Exec(TableFile("COMPLIC"), "INSERT INTO COMPLIC (ID, Dat, EID, RCID, UID) VALUES (5, '1999-01-10', 100, 7, 2)");
    auto source = Create<IComplic>("LorantPro.Complic");
    tagCOMPLIC entries[] = {Complication("19990110", 300, 7, "repeat"), Complication("19990110", 301, 8, "new")};
    entries[1].m_nDataCount = 1;
    entries[1].m_pComplicData = static_cast<tagCOMPLICDATA*>(CoTaskMemAlloc(sizeof(tagCOMPLICDATA)));
    entries[1].m_pComplicData[0] = {1, 60, 0};
    source->Add(entries, 2);
    auto patient = Patient();
    source->SetID(gateway.Get(), patient.Get());
    // Starting at -1 shows that Store sets both counters, even the one that ends at 0.
    LONG dupls = -1, noSaves = -1;
    ASSERT_EQ(source->Store(patient.Get(), nullptr, &dupls, &noSaves), S_OK);
    EXPECT_EQ(dupls, 1);
    EXPECT_EQ(noSaves, 0);
    INT count = 0;
    source->GetCount(&count);
    // The repeat is also removed from the source object, which keeps just the entry it wrote.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Masters(), (std::vector<std::string>{"1999-01-10 100 7 2 NULL", "1999-01-10 301 8 0 new"}));
    EXPECT_EQ(Details(), (std::vector<std::string>{"301 1 60 0"}));
}

TEST_F(ComplicAndMedicaTest, MedicationKeepsDosesAndUnits)
{
    Exec(TableFile("MEDICATN"), "INSERT INTO MEDICATN (ID, Dat, EID, TCID, UID) VALUES (5, '1999-01-10', 100, 7, 2),"
                                " (5, '1999-02-10', 101, 8, 2)");
    Exec(TableFile("MEDIDATA"), "INSERT INTO MEDIDATA (EID, MCID, Dose1, Dose8, Unit) VALUES (100, 30, 0.5, 2.25, 'mg')");
    auto patient = Patient();
    auto medication = Create<IMedica>("LorantPro.Medica");
    ASSERT_EQ(medication->Init(gateway.Get(), patient.Get()), S_OK);
    tagMEDICATN** list = nullptr;
    INT count = 0;
    // Code 8 belongs to entry 101 alone, so entry 100 stays out of this list.
    ASSERT_EQ(medication->GetListByControl(8, &list, &count), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0]->m_lEID, 101);
    ASSERT_EQ(medication->UpdateMedicatnList(&list, &count), S_OK);
    EXPECT_EQ(count, 1);
    tagMEDICATN* first = nullptr;
    // GetAt counts through all held entries, not through the list chosen above: index 0 is entry
    // 100, the one with a detail row.
    medication->GetAt(0, &first);
    ASSERT_EQ(first->m_nDataCount, 1);
    // The dose columns are numbered from 1 and the array from 0, so Dose8 is found at index 7.
    EXPECT_FLOAT_EQ(first->m_pMediData[0].m_fDose[7], 2.25f);
    EXPECT_STREQ(first->m_pMediData[0].m_szUnit, "mg");

    tagMEDICATN entry{};
    entry.m_lID = kPatient;
    std::strcpy(entry.m_szDate, "19990301");
    entry.m_lEID = 102;
    entry.m_dwTCID = 7;
    tagMEDIDATA dose{};
    dose.m_dwMCID = 31;
    dose.m_fDose[0] = 1.5f;
    std::strcpy(dose.m_szUnit, "IE");
    INT position = -1;
    ASSERT_EQ(medication->InsertEntry(&entry, &dose, 1, &position, TRUE), S_OK);
    // The date 1 March comes after both loaded entries, which gives index 2.
    EXPECT_EQ(position, 2);
    EXPECT_EQ(Value(TableFile("MEDIDATA"), "SELECT MCID || ' ' || Dose1 || ' ' || Unit FROM MEDIDATA WHERE EID = 102"),
              "31 1.5 IE");
    // The entry was inserted a moment ago, so checking it again finds it.
    LONG exists = -1;
    medication->CheckForDuplicate(&entry, &exists);
    EXPECT_EQ(exists, 1);
}

} // namespace
} // namespace legacy::testing
