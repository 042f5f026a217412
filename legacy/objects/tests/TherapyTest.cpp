// Therapies: the THERAPY table through the gateway, the therapy object of a
// patient and the insulin codes the patient takes from it.
#include <cstring>

#include "LegacyServerFixture.h"
#include "platform/com/Activation.h"

namespace legacy::testing {
namespace {

using namespace JXCOMOBJLib;
using platform::com::ComPtr;

constexpr LONG kPatient = 5;

// The texts of a therapy entry are blocks from the COM task allocator, so they have to be made
// with CoTaskMemAlloc and freed with CoTaskMemFree, not with new and delete. The extra byte holds
// the terminator.
char* Text(const char* text)
{
    auto* block = static_cast<char*>(CoTaskMemAlloc(std::strlen(text) + 1));
    std::strcpy(block, text);
    return block;
}

tagTHERAPYENTRY Therapy(const char* date, std::int32_t type1, std::int32_t type2 = 0, const char* comment = nullptr)
{
    // The braces set the text pointers to null, which stands for "no text". Without them, the
    // pointers that aren't assigned below would hold garbage.
    tagTHERAPYENTRY e{};
    e.m_lID = kPatient;
    std::strcpy(e.m_szDate, date);
    e.m_lInsType[0] = type1;
    e.m_lInsType[1] = type2;
    if (comment) e.m_pszComment = Text(comment);
    return e;
}

// A therapy list that records the blocks the gateway hands it.
struct RecordingTherapy : ITherapy {
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The count is constant because the object lives on the stack of a test. Release must never
    // delete it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetID(LONG* plID) override
    {
        *plID = kPatient;
        return S_OK;
    }
    HRESULT SetID(IComLorantDB*, IPatient*) override { return S_OK; }
    HRESULT Add(tagTHERAPYENTRY* pEntries, LONG lCount) override
    {
        blocks.push_back(lCount);
        // The dates are copied into strings, because the entries belong to the caller and need not
        // exist after the call.
        for (LONG i = 0; i < lCount; ++i) dates.emplace_back(pEntries[i].m_szDate);
        return S_OK;
    }
    // From here on the calls accept everything and leave their outputs unset. The test uses only
    // GetID and Add.
    HRESULT GetAt(INT, tagTHERAPYENTRY**) override { return S_OK; }
    HRESULT GetCount(INT*) override { return S_OK; }
    HRESULT InsertEntry(tagTHERAPYENTRY*, INT*, LONG) override { return S_OK; }
    HRESULT DeleteEntry(char*) override { return S_OK; }
    HRESULT StoreEntry(tagTHERAPYENTRY*, char*) override { return S_OK; }
    HRESULT GetTherapyList(tagTHERAPYENTRY***, INT*) override { return S_OK; }
    HRESULT Init(IComLorantDB*, IPatient*) override { return S_OK; }
    HRESULT Store(IPatient*, ProgressSink*, LONG*, LONG*) override { return S_OK; }
    HRESULT GetEntryByDate(char*, tagTHERAPYENTRY**, INT*) override { return S_OK; }
    HRESULT GetLastEntry(INT*) override { return S_OK; }
    HRESULT CheckForDuplicate(tagTHERAPYENTRY*, LONG*) override { return S_OK; }

    // One number for each call of Add, so the sizes of the blocks stay visible and not just their
    // sum.
    std::vector<LONG> blocks;
    std::vector<std::string> dates;
};

class TherapyTest : public LegacyServerFixture {
protected:
    // Stored therapies of patient 5: "(date, InsType1, InsType2)" tuples.
    void Stored(const std::string& tuples)
    {
        // The tuples go into the statement as they are, so they need SQL quotes and dates with
        // hyphens. The objects use the same dates as eight digits without hyphens.
        Exec(TableFile("THERAPY"),
             "INSERT INTO THERAPY (ID, Dat, InsType1, InsType2) SELECT 5, * FROM (VALUES " + tuples + ")");
    }
    std::vector<std::string> TableRows()
    {
        // In SQL, joining a text with NULL gives NULL, so one blank column would wipe out the
        // whole line. IFNULL replaces each blank with something visible first.
        return FirstColumn(TableFile("THERAPY"), "SELECT Dat || ' ' || IFNULL(InsType1, 0) || ' ' || "
                                                          "IFNULL(InsDesc1, 'NULL') || ' ' || IFNULL(Comment, 'NULL') "
                                                          "FROM THERAPY WHERE ID = 5 ORDER BY Dat");
    }
    ComPtr<IPatient> Patient() { return PatientObject(kPatient); }
    ComPtr<ITherapy> Loaded(IPatient* patient)
    {
        auto therapy = Create<ITherapy>("LorantPro.Therapy");
        // Init attaches the patient and reads the stored rows, so the list is ready when this
        // returns.
        therapy->Init(gateway.Get(), patient);
        return therapy;
    }
    static std::vector<std::string> Dates(ITherapy* therapy)
    {
        std::vector<std::string> dates;
        INT n = 0;
        therapy->GetCount(&n);
        for (INT i = 0; i < n; ++i) {
            tagTHERAPYENTRY* e = nullptr;
            therapy->GetAt(i, &e);
            dates.push_back(e->m_szDate);
        }
        return dates;
    }
};

TEST_F(TherapyTest, ManyRowsArriveInDateOrderAndLoadOnce)
{
    std::string tuples;
    // The rows are stored from the newest to the oldest, so rows that came back in the order of
    // insertion would fail the check for ascending dates.
    for (int i = 249; i >= 0; --i)
        tuples += std::string(i == 249 ? "" : ", ") + "(date('1990-01-01', '+" + std::to_string(i) + " days'), 1, 2)";
    Stored(tuples);
    RecordingTherapy recorder;
    ASSERT_EQ(gateway->GetTherapy(&recorder), S_OK);
    // The gateway hands over at most 100 entries at a time: 250 rows arrive as 100, 100 and 50.
    EXPECT_EQ(recorder.blocks, (std::vector<LONG>{100, 100, 50}));
    EXPECT_EQ(recorder.dates.front(), "19900101");
    // Dates written as year, month and day with fixed digits sort as text in the same order as in
    // time.
    EXPECT_TRUE(std::is_sorted(recorder.dates.begin(), recorder.dates.end()));
    auto patient = Patient();
    auto therapy = Loaded(patient.Get());
    EXPECT_EQ(Dates(therapy.Get()).size(), 250u);
    // A second Init for the same patient must not append the rows again, which would make 500.
    ASSERT_EQ(therapy->Init(gateway.Get(), patient.Get()), S_OK);
    EXPECT_EQ(Dates(therapy.Get()).size(), 250u);

    auto none = Create<IPatient>("LorantPro.Patient");
    none->SetID(99, gateway.Get());
    EXPECT_TRUE(Dates(Loaded(none.Get()).Get()).empty());
}

TEST_F(TherapyTest, BlankTextsReadAsNullAndAreWrittenBlank)
{
    Stored("('1999-01-01', 1, 2)");
    auto patient = Patient();
    auto therapy = Loaded(patient.Get());
    tagTHERAPYENTRY* held = nullptr;
    therapy->GetAt(0, &held);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->m_pszInsDesc[0], nullptr);
    EXPECT_EQ(held->m_pszComment, nullptr);

    // The copy is shallow, so its text pointers are the same as those of the held entry. That does
    // no harm here because both checked above are null.
    auto moved = *held;
    std::strcpy(moved.m_szDate, "19990301");
    // The second argument is the old date and finds the row, while the entry brings the new one.
    // The row is changed in place, so the table still holds a single row afterwards.
    ASSERT_EQ(therapy->StoreEntry(&moved, const_cast<char*>("19990101")), S_OK);
    EXPECT_EQ(TableRows(), (std::vector<std::string>{"1999-03-01 1 NULL NULL"}));
    EXPECT_EQ(therapy->StoreEntry(&moved, const_cast<char*>("19990101")), S_FALSE); // no row has that date now

    // The literal is split because a hexadecimal escape takes every hex digit that follows, and
    // the "e" would become part of it. The apostrophes must survive the way into SQL, and the
    // single-byte letters come back from the table as UTF-8.
    auto quoted = Therapy("19990401", 3, 0, "O'Brien's Gr\xFC\xDF" "e");
    quoted.m_pszInsDesc[0] = Text("Normal");
    INT position = -1;
    // TRUE writes the entry to the table as well as to the list. The test further down passes
    // FALSE, and its entry never reaches the table.
    ASSERT_EQ(therapy->InsertEntry(&quoted, &position, TRUE), S_OK);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(TableRows()[1], "1999-04-01 3 Normal O'Brien's Grüße");
}

TEST_F(TherapyTest, TextsLongerThanTheirColumnsAreRefused)
{
    auto patient = Patient();
    auto therapy = Loaded(patient.Get());
    // With 81 characters the comment is too long for its column. The entry is refused as a whole
    // instead of being cut, and neither the table nor the list may change.
    auto entry = Therapy("19990401", 3, 0, std::string(81, 'x').c_str());
    INT position = -1;
    EXPECT_EQ(therapy->InsertEntry(&entry, &position, TRUE), S_FALSE);
    EXPECT_TRUE(TableRows().empty());
    EXPECT_TRUE(Dates(therapy.Get()).empty());
    // A refused entry still belongs to the caller, who has to free its text.
    CoTaskMemFree(entry.m_pszComment);
}

TEST_F(TherapyTest, EntriesGoBeforeTheirDateAndAreFoundByDate)
{
    Stored("('1999-01-01', 1, 0), ('1999-03-01', 2, 0)");
    auto patient = Patient();
    auto therapy = Loaded(patient.Get());
    auto same = Therapy("19990301", 7);
    INT position = -1;
    ASSERT_EQ(therapy->InsertEntry(&same, &position, FALSE), S_OK);
    // A new entry goes in front of one with the same date: it takes place 1, and the stored entry
    // for that day moves to place 2.
    EXPECT_EQ(position, 1);

    // The lookup gives the last entry dated on or before the day asked for, so 15 February finds
    // the entry of 1 January. On an exact match the first entry of that date wins, here type 7 at
    // place 1. A day before all entries gives -1.
    const struct {
        const char* date;
        INT index;
        std::int32_t type;
    } lookups[] = {{"19981231", -1, 0}, {"19990101", 0, 1}, {"19990215", 0, 1}, {"19990301", 1, 7}, {"20000101", 2, 2}};
    for (const auto& l : lookups) {
        // A pointer that isn't null at the start shows that the call clears it when nothing is
        // found. The result is S_OK even then, so callers have to check the index or the pointer.
        tagTHERAPYENTRY* found = reinterpret_cast<tagTHERAPYENTRY*>(1);
        INT index = 99;
        ASSERT_EQ(therapy->GetEntryByDate(const_cast<char*>(l.date), &found, &index), S_OK);
        EXPECT_EQ(index, l.index) << l.date;
        if (l.index < 0)
            EXPECT_EQ(found, nullptr) << l.date;
        else
            EXPECT_EQ(found->m_lInsType[0], l.type) << l.date;
    }
    LONG exists = -1;
    therapy->CheckForDuplicate(&same, &exists);
    EXPECT_EQ(exists, 1);
    ASSERT_EQ(therapy->DeleteEntry(const_cast<char*>("19990101")), S_OK);
    EXPECT_EQ(Dates(therapy.Get()), (std::vector<std::string>{"19990301", "19990301"}));
    // The deleted date is gone from both list and table. Type 7 is missing here because it was
    // inserted with FALSE.
    EXPECT_EQ(TableRows(), (std::vector<std::string>{"1999-03-01 2 NULL NULL"}));
}

TEST_F(TherapyTest, StoreWritesOnlyWhatThePatientDoesNotCover)
{
    Stored("('1999-03-01', 1, 0)");
    auto source = Create<ITherapy>("LorantPro.Therapy");
    tagTHERAPYENTRY entries[] = {Therapy("19990101", 4, 0, "before"), Therapy("19990301", 5, 0, "same day"),
                                 Therapy("19990401", 6, 0, "after")};
    source->Add(entries, 3);
    auto patient = Patient();
    // The entries were added before the list had a patient. SetID attaches it without reading the
    // patient's rows, which are looked at only by Store.
    source->SetID(gateway.Get(), patient.Get());
    LONG dupls = -1, noSaves = -1;
    ASSERT_EQ(source->Store(patient.Get(), nullptr, &dupls, &noSaves), S_OK);
    // The patient's stored therapies begin on 1 March. The entries of that day and of 1 April
    // count as covered, so two are left out, and only the one of 1 January is written.
    EXPECT_EQ(dupls, 2);
    EXPECT_EQ(noSaves, 0);
    // Store also removes the entries that were left out from the source, so afterwards the list
    // holds just what was written.
    EXPECT_EQ(Dates(source.Get()), (std::vector<std::string>{"19990101"}));
    EXPECT_EQ(TableRows(), (std::vector<std::string>{"1999-01-01 4 NULL before", "1999-03-01 1 NULL NULL"}));

    // Into a patient without therapies everything is written.
    auto empty = Create<ITherapy>("LorantPro.Therapy");
    tagTHERAPYENTRY more[] = {Therapy("19990101", 4), Therapy("19990501", 5)};
    empty->Add(more, 2);
    auto other = Create<IPatient>("LorantPro.Patient");
    other->SetID(6, gateway.Get());
    empty->SetID(gateway.Get(), other.Get());
    ASSERT_EQ(empty->Store(other.Get(), nullptr, &dupls, &noSaves), S_OK);
    EXPECT_EQ(dupls, 0);
    EXPECT_EQ(Value(TableFile("THERAPY"), "SELECT COUNT(*) FROM THERAPY WHERE ID = 6"), "2");
}

TEST_F(TherapyTest, InsulinCodesOfTheTherapyInForce)
{
    // The therapy in force is the last one dated on or before the start of the range. A later one
    // within the range that has other types makes the codes ambiguous, and the result is zeros. If
    // its types are the same, the codes stand. The third code is 0 in every row, as Stored fills
    // only two types.
    const struct {
        const char* name;
        std::string stored;
        const char* from;
        const char* to;
        std::vector<LONG> codes;
    } cases[] = {
        {"in force at the start", "('1999-01-01', 11, 12), ('1999-06-01', 21, 22)", "19990201", "19990301", {11, 12, 0}},
        {"changed within the range", "('1999-01-01', 11, 12), ('1999-06-01', 21, 22)", "19990201", "19990701", {0, 0, 0}},
        {"same types again within the range", "('1999-01-01', 11, 12), ('1999-06-01', 11, 12)", "19990201", "19990701",
         {11, 12, 0}},
        {"none before the start", "('1999-06-01', 21, 22)", "19990201", "19990301", {0, 0, 0}},
        {"no therapy", "", "19990201", "19990301", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        Exec(TableFile("THERAPY"), "DELETE FROM THERAPY");
        // An empty list of tuples would leave VALUES without a row, which isn't valid SQL, so
        // nothing is inserted for that case.
        if (!c.stored.empty()) Stored(c.stored);
        // A patient remembers its codes once they are computed, so each case needs a new one.
        auto patient = Patient();
        auto selection = Create<ISelection>("LorantPro.Selection");
        tagDATEINFO* range = nullptr;
        selection->GetDateInfo(&range);
        std::strcpy(range->m_szDateFrom, c.from);
        std::strcpy(range->m_szDateTo, c.to);
        LONG* codes = nullptr;
        ASSERT_EQ(patient->GetInsulinCodes(selection.Get(), &codes), S_OK) << c.name;
        EXPECT_EQ(std::vector<LONG>(codes, codes + 3), c.codes) << c.name;
    }

    // Computed once: a new range changes nothing until GetLogbook or Reset.
    Exec(TableFile("THERAPY"), "DELETE FROM THERAPY");
    Stored("('1999-01-01', 11, 12), ('1999-06-01', 21, 22)");
    auto patient = Patient();
    auto selection = Create<ISelection>("LorantPro.Selection");
    tagDATEINFO* range = nullptr;
    selection->GetDateInfo(&range);
    std::strcpy(range->m_szDateFrom, "19990201");
    std::strcpy(range->m_szDateTo, "19990301");
    LONG* codes = nullptr;
    patient->GetInsulinCodes(selection.Get(), &codes);
    std::strcpy(range->m_szDateFrom, "19990701");
    std::strcpy(range->m_szDateTo, "19990801");
    // The range now lies after 1 June, where 21 would be right, but the remembered 11 is still
    // returned.
    patient->GetInsulinCodes(selection.Get(), &codes);
    EXPECT_EQ(codes[0], 11);
    ILogbook* logbook = nullptr;
    // The dates passed here play no part in the codes. The call serves to make the patient forget
    // them.
    ASSERT_EQ(patient->GetLogbook(&logbook, const_cast<char*>("19990101"), const_cast<char*>("19990102"), 0, 0), S_OK);
    // GetLogbook hands out a reference that the caller owns, and a raw pointer doesn't release it
    // by itself.
    logbook->Release();
    patient->GetInsulinCodes(selection.Get(), &codes);
    // Now the codes are computed again for the range from 1 July, where the therapy of 1 June is
    // in force.
    EXPECT_EQ(codes[0], 21);
}

TEST_F(TherapyTest, ThePatientsTherapyFollowsItsIdentifier)
{
    auto patient = Patient();
    ComPtr<ITherapy> therapy;
    ASSERT_EQ(patient->QueryInterface(ITherapy::Iid, therapy.ReleaseAndGetVoidAddress()), S_OK);
    ComPtr<ITherapy> same;
    ASSERT_EQ(patient->QueryInterface(ITherapy::Iid, same.ReleaseAndGetVoidAddress()), S_OK);
    // The patient must keep one therapy object and return it for each request. With separate ones,
    // a change made through one pointer would not show in the other.
    EXPECT_EQ(same.Get(), therapy.Get());
    // The identifier changes after the therapy was handed out, so the patient has to pass it on to
    // the object that callers already hold.
    patient->SetID(8, gateway.Get());
    LONG id = 0;
    therapy->GetID(&id);
    EXPECT_EQ(id, 8);
}

} // namespace
} // namespace legacy::testing
