// The patient list as clients create it by class id: matching identities
// (also hostile ones from an import), listing, counting and deleting.
#include <string>
#include <vector>

#include "PatientServerFixture.h"
#include "VelOrviaData/VelOrviaDataTypes.h"

using namespace VELMETAPATIENTLib;
using platform::com::Bstr;
using platform::com::BstrToUtf8;
using platform::com::ComPtr;

namespace {

// A list handed out by the patient list, freed when it goes.
struct List {
    // The list calls fill both fields through their out parameters, and from then on the array and
    // the strings in it belong to this struct.
    _S_PATIENT_INFO* items = nullptr;
    // Starts at -1 so that a test expecting 0 sees a value the call really wrote; both loops over
    // the list run zero times for it.
    std::int16_t count = -1;
    ~List()
    {
        // The strings are freed before the array, because the pointers to them lie in the array.
        for (std::int16_t i = 0; i < count; ++i)
            for (BSTR text : {items[i].pszPatientID, items[i].pszFirstName, items[i].pszLastName,
                              items[i].pszMiddleInitial, items[i].pszAddrLine1, items[i].pszAddrLine2, items[i].pszCity,
                              items[i].pszStateOrProv, items[i].pszCountry, items[i].pszPostalCode, items[i].pszPhone})
                SysFreeString(text);
        // CoTaskMemFree accepts null, so an empty or never filled list needs no check here.
        CoTaskMemFree(items);
    }
    std::vector<std::string> FirstNames() const
    {
        std::vector<std::string> names;
        for (std::int16_t i = 0; i < count; ++i) names.push_back(BstrToUtf8(items[i].pszFirstName));
        return names;
    }
};

class PatientListThroughComTest : public MetaPatient::testing::PatientServerFixture {
protected:
    void SetUp() override
    {
        PatientServerFixture::SetUp();
        list = Create<IAllPatients>(VELMETAPATIENTLib::CLSID_CoAllPatients);
        ASSERT_TRUE(list);
    }
    // Stores a patient by plain SQL and returns its id. The texts are pasted into the statement,
    // so a caller must double a single quote itself.
    std::uint32_t Add(const std::string& first, const std::string& last, const std::string& initial, double born)
    {
        Execute("INSERT INTO PATIENT (FirstName, LastName, MiddleInitial, DateOfBirth) VALUES ('" + first + "', '" +
                last + "', '" + initial + "', " + std::to_string(born) + ")");
        // Takes the highest id as the new one, which holds as long as a later row gets a larger id
        // than the rows before it.
        return static_cast<std::uint32_t>(std::stoul(Scalar("SELECT MAX(InternalPatientID) FROM PATIENT")));
    }
    // Searches for one identity and returns the first names found, in the order of the list. The
    // names are copied out before `found` frees the BSTRs.
    std::vector<std::string> Match(BSTR first, BSTR last, BSTR initial = nullptr, DATE born = 0, HRESULT want = S_OK)
    {
        _S_PATIENT_IDENT ident{first, last, initial, born};
        List found;
        EXPECT_EQ(list->FindPatientMatch(&ident, &found.items, &found.count), want);
        return found.FirstNames();
    }
    // Asks the schema which tables have an InternalPatientID column, so a per-patient table added
    // later is covered without a change here. PATIENT is left out, and the test that uses this
    // checks it separately.
    std::vector<std::string> PerPatientTables()
    {
        std::vector<std::string> tables;
        auto set = platform::db::Recordset::create();
        set->open("SELECT m.name FROM sqlite_master m, pragma_table_info(m.name) c WHERE m.type='table' AND "
                  "c.name='InternalPatientID' AND m.name<>'PATIENT' ORDER BY m.name",
                  Database(), platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
                  platform::db::CommandType::Text);
        for (; !set->eof(); set->moveNext()) tables.push_back(set->value(0).toText());
        return tables;
    }
    ComPtr<IAllPatients> list;
};

using Names = std::vector<std::string>;

TEST_F(PatientListThroughComTest, MatchesExactPartialAndNone)
{
    Add("Ann", "Lee", "", 25000);
    Add("Bob", "Lee", "Q", 25000);
    Add("Cy", "Lee", "", 26000);
    Add("Dee", "Ray", "", 25000);
    Bstr ann("Ann"), lee("Lee"), q("Q"), nobody("Nobody"), empty("");
    EXPECT_EQ(Match(ann.Get(), lee.Get(), nullptr, 25000), Names{"Ann"});
    // Cy was born on 26000 and is still found: a date of 0 does not narrow the search.
    EXPECT_EQ(Match(empty.Get(), lee.Get()), (Names{"Ann", "Bob", "Cy"}));
    // The same search with a date drops Cy and keeps the two born on 25000.
    EXPECT_EQ(Match(empty.Get(), lee.Get(), nullptr, 25000), (Names{"Ann", "Bob"}));
    EXPECT_EQ(Match(empty.Get(), lee.Get(), q.Get()), Names{"Bob"});
    EXPECT_EQ(Match(nobody.Get(), lee.Get()), Names{});
    EXPECT_EQ(Match(empty.Get(), empty.Get()), (Names{"Ann", "Bob", "Cy", "Dee"}));
}

// Names from an import or a user are values, never part of the statement,
// whatever they hold, and never cut the search short.
TEST_F(PatientListThroughComTest, HostileNamesMatchOnlyThemselves)
{
    // The doubled quote is SQL's escape, so the stored name is O'Brien with a single one.
    Add("O''Brien", "Lee", "", 0);
    Add("100%", "Lee", "", 0);
    Add("a_b", "Lee", "", 0);
    Add("Plain", "Lee", "", 0);
    Bstr lee("Lee");
    // As a LIKE pattern "%" would find all four patients and "a%" would find a_b; the quoted texts
    // would change the statement if they were pasted into it.
    for (const char* hostile : {"' OR '1'='1", "x'; DELETE FROM PATIENT; --", "%", "_", "%%", "a%", "\"", "\\"}) {
        Bstr name(hostile);
        // Match also expects S_OK, so finding nobody is an empty list and not an error.
        EXPECT_EQ(Match(name.Get(), lee.Get()), Names{}) << hostile;
    }
    Bstr quote("O'Brien"), percent("100%"), underscore("a_b");
    EXPECT_EQ(Match(quote.Get(), lee.Get()), Names{"O'Brien"});
    EXPECT_EQ(Match(percent.Get(), lee.Get()), Names{"100%"});
    EXPECT_EQ(Match(underscore.Get(), lee.Get()), Names{"a_b"});

    // A name with a NUL inside is not the name before the NUL.
    Bstr withNul(std::u16string_view(u"Plain\0x", 7));
    // The explicit length 7 takes in "Plain", the NUL and the x; a comparison stopping at the NUL
    // would find the fourth patient.
    EXPECT_EQ(Match(withNul.Get(), lee.Get()), Names{});
    const std::string huge(10000, 'A');
    Bstr hugeName(huge);
    EXPECT_EQ(Match(hugeName.Get(), lee.Get()), Names{});
    // All four rows are still there, so the DELETE inside one of the names was never run.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT"), "4");
}

TEST_F(PatientListThroughComTest, ListsInStoredOrderAndCounts)
{
    std::int16_t count = -1;
    EXPECT_EQ(list->GetNumPatients(&count), S_OK);
    EXPECT_EQ(count, 0);
    {
        // With no patients the call succeeds and hands out a null array with a count of 0.
        List none;
        EXPECT_EQ(list->GetAllPatientsInfo(&none.items, &none.count), S_OK);
        EXPECT_EQ(none.items, nullptr);
        EXPECT_EQ(none.count, 0);
    }
    Add("Zed", "A", "", 0);
    Add("Amy", "B", "", 0);
    Add("Max", "C", "", 0);
    List all;
    EXPECT_EQ(list->GetAllPatientsInfo(&all.items, &all.count), S_OK);
    // Sorting by first name would give Amy, Max, Zed instead.
    EXPECT_EQ(all.FirstNames(), (Names{"Zed", "Amy", "Max"}));
    EXPECT_EQ(list->GetNumPatients(&count), S_OK);
    EXPECT_EQ(count, 3);
}

TEST_F(PatientListThroughComTest, DeletingAPatientLeavesNoRowOfItAnywhereAndOthersUntouched)
{
    const std::uint32_t gone = Add("Ann", "Lee", "", 0);
    const std::uint32_t kept = Add("Bob", "Lee", "", 0);
    const auto tables = PerPatientTables();
    // Without this check an empty table list would let the loops below pass without testing
    // anything.
    ASSERT_GE(tables.size(), 5u);
    // Each table gets a kept row between two rows of the deleted patient, so removing just the
    // first match, or neighbouring rows, would show.
    for (const std::string& table : tables)
        for (std::uint32_t id : {gone, kept, gone})
            Execute("INSERT INTO " + table + " (InternalPatientID) VALUES (" + std::to_string(id) + ")");
    // Joins the rowids of a patient's rows table by table, so that a lost row or one stored again
    // under another rowid changes the text, which a mere count could miss.
    auto rowsOf = [&](std::uint32_t id) {
        std::string rows;
        for (const std::string& table : tables)
            rows +=
                Scalar("SELECT group_concat(rowid) FROM " + table + " WHERE InternalPatientID=" + std::to_string(id)) +
                ";";
        return rows;
    };
    // Must be read before the delete, as it is what the kept patient's rows are compared with
    // afterwards.
    const std::string keptRows = rowsOf(kept);

    ASSERT_EQ(list->DeletePatient(gone), S_OK);
    for (const std::string& table : tables)
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + table + " WHERE InternalPatientID=" + std::to_string(gone)), "0")
            << table;
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT WHERE InternalPatientID=" + std::to_string(gone)), "0");
    EXPECT_EQ(rowsOf(kept), keptRows);
    // The id was valid a moment ago, but its row is gone; an id of 0 is refused as an argument
    // instead.
    EXPECT_EQ(list->DeletePatient(gone), VELORVIADATALib::E_ODT_RECORD_NOT_FOUND);
    EXPECT_EQ(list->DeletePatient(0), VELORVIADATALib::E_ODT_INVALID_ARG);
    // The largest id is a proper argument without a row. Read as a signed 32-bit number it would
    // be -1.
    EXPECT_EQ(list->DeletePatient(0xFFFFFFFFu), VELORVIADATALib::E_ODT_RECORD_NOT_FOUND);
}

} // namespace
