// Physicians of the system data object over a real database: names with
// quotes and statement text are plain values, no two physicians share first
// name, last name and title, and a record that fails its checks changes
// nothing stored.
#include "DatabaseFailures.h"
#include "OrviaServerFixture.h"

#include <array>

#include "platform/com/Bstr.h"
#include "platform/sys/FileFaults.h"
#include "platform/sys/Files.h"
#include "testing/DatabaseFileFaults.h"

using namespace VELORVIADATALib;
using platform::com::Bstr;
using platform::com::BstrToUtf8;
using platform::com::ComPtr;

namespace {

// The twelve texts of a physician, in record order.
struct Physician {
    // Empty initialisers let a case give just the leading texts: {"Dr.", "Ann", "Müller"} leaves
    // addr1 to email empty. PhysicianRecord fills the interface record by position in this same
    // order, so a text moved here must move there too.
    std::string title{}, first{}, last{}, addr1{}, addr2{}, city{}, state{}, postal{}, phone{}, emergPhone{}, fax{},
        email{};
};

// A record that names only the key, as the reads take it.
_S_PHYSICIAN_INFO Key(std::uint32_t id)
{
    // The braces null the text pointers, so Free works on a record whose read failed:
    // SysFreeString ignores null.
    _S_PHYSICIAN_INFO record{};
    record.orvyPhysicianID = id;
    return record;
}

// A record holding its own strings.
class PhysicianRecord {
public:
    // The default id 0 suits a record about to be added; a change passes the key of the stored
    // physician.
    explicit PhysicianRecord(const Physician& p, std::uint32_t id = 0)
        : texts_{p.title, p.first,  p.last,  p.addr1,      p.addr2, p.city,
                 p.state, p.postal, p.phone, p.emergPhone, p.fax,   p.email}
    {
        // record_ borrows its pointers from texts_ and is valid just as long as this object lives.
        // Free must not be used on it, or the strings would be released twice.
        record_ = {id,
                   texts_[0].Get(),
                   texts_[1].Get(),
                   texts_[2].Get(),
                   texts_[3].Get(),
                   texts_[4].Get(),
                   texts_[5].Get(),
                   texts_[6].Get(),
                   texts_[7].Get(),
                   texts_[8].Get(),
                   texts_[9].Get(),
                   texts_[10].Get(),
                   texts_[11].Get()};
    }
    // Lets a test write &record where the interface wants a _S_PHYSICIAN_INFO*. The address of the
    // wrapper itself is not reachable through & any more.
    _S_PHYSICIAN_INFO* operator&() { return &record_; }
    // Gives access to the key that AddNewPhysician writes back into the record.
    _S_PHYSICIAN_INFO& record() { return record_; }

private:
    std::array<Bstr, 12> texts_;
    _S_PHYSICIAN_INFO record_{};
};

// Copies the texts into strings of their own, so the result outlives a later Free of the record.
Physician Read(const _S_PHYSICIAN_INFO& r)
{
    return {BstrToUtf8(r.pszTitle),       BstrToUtf8(r.pszFirstName),  BstrToUtf8(r.pszLastName),
            BstrToUtf8(r.pszAddrLine1),   BstrToUtf8(r.pszAddrLine2),  BstrToUtf8(r.pszCity),
            BstrToUtf8(r.pszStateOrProv), BstrToUtf8(r.pszPostalCode), BstrToUtf8(r.pszPhone),
            BstrToUtf8(r.pszEmergPhone),  BstrToUtf8(r.pszFax),        BstrToUtf8(r.pszEmail)};
}

// Releases the twelve texts but not the memory of the record, which may be a local or an element
// of a list. The pointers are left as they were, so the record must not be read or freed again.
void Free(_S_PHYSICIAN_INFO& r)
{
    for (BSTR text : {r.pszTitle, r.pszFirstName, r.pszLastName, r.pszAddrLine1, r.pszAddrLine2, r.pszCity,
                      r.pszStateOrProv, r.pszPostalCode, r.pszPhone, r.pszEmergPhone, r.pszFax, r.pszEmail})
        SysFreeString(text);
}

// Compares the bytes of all twelve texts, so case and accents count here, unlike in the store's
// own check for duplicates. The pair comparisons on the results of All() rely on it.
bool operator==(const Physician& a, const Physician& b)
{
    return std::tie(a.title, a.first, a.last, a.addr1, a.addr2, a.city, a.state, a.postal, a.phone, a.emergPhone, a.fax,
                    a.email) == std::tie(b.title, b.first, b.last, b.addr1, b.addr2, b.city, b.state, b.postal, b.phone,
                                         b.emergPhone, b.fax, b.email);
}

// The apostrophe in the last name and the empty texts between filled ones show up both bad quoting
// and fields put in the wrong place.
const Physician oNeil{"Dr.", "Sean", "O'Neil", "1 Main St.", "", "Dublin", "", "D02", "555-0100", "", "", "s@x.ie"};
// Pasted into a statement, the first name would close its literal and drop the table. Stored as a
// value it must come back unchanged.
const Physician hostile{"", "Robert'); DROP TABLE PHYSICIAN; --", "Tables", "", "", "", "", "", "", "", "", ""};
const Physician lee{"Prof.", "Ann", "Lee", "", "", "", "", "", "", "", "555-0199", ""};

// Holds one initialised store and works through its IPhysicians interface. Add, Stored and All
// turn the raw records into Physician values and release what the store handed out, so a test can
// compare whole physicians.
class PhysiciansTest : public OrviaData::testing::OrviaServerFixture {
protected:
    void SetUp() override
    {
        // Must come first: it loads and registers the server and obtains the key that
        // InitializedStore passes on.
        OrviaServerFixture::SetUp();
        store = InitializedStore();
        physicians = store.As<IPhysicians>();
    }

    // Returns the key the store assigned. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    std::uint32_t Add(const Physician& p)
    {
        PhysicianRecord record(p);
        EXPECT_EQ(physicians->AddNewPhysician(&record), S_OK) << p.last;
        EXPECT_NE(record.record().orvyPhysicianID, 0u);
        return record.record().orvyPhysicianID;
    }

    // Validating and adding `p` both answer `expected`; only S_OK adds a physician.
    void ExpectAdded(const Physician& p, HRESULT expected, const char* what)
    {
        // Counted afresh on each call, so physicians accepted by earlier cases of the same test do
        // not disturb the comparison.
        const std::size_t before = All().size();
        PhysicianRecord record(p);
        _S_PHYSICIAN_INFO_VALIDATION valid{};
        EXPECT_EQ(physicians->ValidatePhysicianInfo(&record, &valid), expected) << what;
        EXPECT_EQ(physicians->AddNewPhysician(&record), expected) << what;
        EXPECT_EQ(All().size(), before + (expected == S_OK ? 1 : 0)) << what;
    }

    // The stored texts of a physician.
    Physician Stored(std::uint32_t id)
    {
        // The store looks up the physician by the key and fills in the texts, which then belong to
        // the caller: they are copied by Read before Free releases them.
        _S_PHYSICIAN_INFO read = Key(id);
        EXPECT_EQ(physicians->GetPhysicianInfo(&read), S_OK) << id;
        EXPECT_EQ(read.orvyPhysicianID, id);
        const Physician texts = Read(read);
        Free(read);
        return texts;
    }

    // Every stored physician with its key, in the store's order.
    std::vector<std::pair<std::uint32_t, Physician>> All()
    {
        // A failed call that leaves count at -1 gives an empty result, as the loop does not run.
        // On success the texts of each element are freed first and the array last, since it holds
        // the pointers to them.
        _S_PHYSICIAN_INFO* all = nullptr;
        std::int16_t count = -1;
        EXPECT_EQ(physicians->GetAllPhysicians(&all, &count), S_OK);
        std::vector<std::pair<std::uint32_t, Physician>> result;
        for (std::int16_t i = 0; i < count; ++i) {
            result.emplace_back(all[i].orvyPhysicianID, Read(all[i]));
            Free(all[i]);
        }
        CoTaskMemFree(all);
        return result;
    }

    ComPtr<IOrvDataInit> store;
    ComPtr<IPhysicians> physicians;
};

TEST_F(PhysiciansTest, AddListChangeAndDeleteWithQuotesInNames)
{
    const std::uint32_t first = Add(oNeil);
    const std::uint32_t second = Add(hostile);
    const std::uint32_t third = Add(lee);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);

    // In last-name order, every text as given.
    auto all = All();
    // Lee, O'Neil, Tables is the order by last name, so the keys come as third, first, second. The
    // size is asserted because the lines after it index the list.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], std::make_pair(third, lee));
    EXPECT_EQ(all[1], std::make_pair(first, oNeil));
    EXPECT_EQ(all[2], std::make_pair(second, hostile));

    EXPECT_EQ(Stored(second), hostile);

    Physician changed = oNeil;
    changed.last = "O'Neill-D'Arcy";
    changed.city = "Cork";
    // The key in the record selects the physician to change; the other fields replace the stored
    // ones.
    PhysicianRecord update(changed, first);
    ASSERT_EQ(physicians->PutPhysicianInfo(&update), S_OK);
    EXPECT_EQ(Stored(first), changed);

    // Deletes the middle key, so third remains the highest. The physician added at the end must
    // get a key above it and not fill the gap.
    ASSERT_EQ(physicians->DeletePhysician(second), S_OK);
    all = All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].first, third);
    EXPECT_EQ(all[1], std::make_pair(first, changed));
    // The key of a deleted physician is not given again.
    EXPECT_GT(Add(hostile), third);
}

TEST_F(PhysiciansTest, NoTwoPhysiciansShareTitleAndNames)
{
    // Each case below starts from lee, so address and fax details differ from this physician or
    // not without mattering: title, first and last name alone decide.
    Add(oNeil);
    const struct {
        const char* name;
        std::string title, first, last;
        HRESULT add;
    } cases[] = {
        {"same names and title", "Dr.", "Sean", "O'Neil", E_ODT_PHYSICIAN_EXISTS},
        {"names in another case", "DR.", "sean", "o'neil", E_ODT_PHYSICIAN_EXISTS},
        {"another title", "Prof.", "Sean", "O'Neil", S_OK},
        {"no title", "", "Sean", "O'Neil", S_OK},
        {"another first name", "Dr.", "Shane", "O'Neil", S_OK},
        {"the quote left out", "Dr.", "Sean", "ONeil", S_OK},
    };
    for (const auto& c : cases) {
        Physician p = lee;
        p.title = c.title;
        p.first = c.first;
        p.last = c.last;
        ExpectAdded(p, c.add, c.name);
    }
}

TEST_F(PhysiciansTest, NamesBeyondAsciiAreTheSameInAnyCase)
{
    Add({"Dr.", "Ann", "Müller"});
    Add({"", "Ελένη", "Παπαδοπούλου"});
    Add({"", "Алёна", "Иванова"});
    // Case is ignored beyond ASCII, and u followed by U+0308 (bytes CC 88) equals the single
    // character ü. Accents still count: Muller is not Müller, and Ελενη is not Ελένη, so these two
    // are added.
    const struct {
        const char* name;
        std::string title, first, last;
        HRESULT add;
    } cases[] = {
        {"umlauts in capitals", "DR.", "ANN", "MÜLLER", E_ODT_PHYSICIAN_EXISTS},
        {"umlauts in small letters", "dr.", "ann", "müller", E_ODT_PHYSICIAN_EXISTS},
        {"the umlaut as u and combining diaeresis", "Dr.", "Ann", "Mu\xCC\x88ller", E_ODT_PHYSICIAN_EXISTS},
        {"Greek in capitals", "", "ΕΛΈΝΗ", "ΠΑΠΑΔΟΠΟΎΛΟΥ", E_ODT_PHYSICIAN_EXISTS},
        {"Cyrillic in capitals", "", "АЛЁНА", "ИВАНОВА", E_ODT_PHYSICIAN_EXISTS},
        {"no umlaut", "Dr.", "Ann", "Muller", S_OK},
        {"Greek without the accent", "", "Ελενη", "Παπαδοπούλου", S_OK},
    };
    for (const auto& c : cases) ExpectAdded({c.title, c.first, c.last}, c.add, c.name);
}

TEST_F(PhysiciansTest, ListSortsLastNamesAsReadersExpect)
{
    // Added out of order on purpose. By plain bytes Éluard and Özil would follow Zimmer, as their
    // first byte is C3; here É sorts with E and Ö with O, so Özil comes after Otto because z
    // follows t.
    for (const char* last : {"Zimmer", "Özil", "MÜLLER", "Otto", "Éluard", "Eckhart", "たなか", "さとう"})
        Add({"", "Ann", last});
    std::vector<std::string> order;
    for (const auto& [id, p] : All()) order.push_back(p.last);
    EXPECT_EQ(order,
              (std::vector<std::string>{"Eckhart", "Éluard", "MÜLLER", "Otto", "Özil", "Zimmer", "さとう", "たなか"}));
}

TEST_F(PhysiciansTest, AChangeMayNotTakeAnotherPhysiciansNames)
{
    const std::uint32_t five = Add(oNeil);
    const std::uint32_t seven = Add(lee);
    // Saving a physician under its own names must succeed, so the search for duplicates has to
    // leave out the record being changed.
    PhysicianRecord unchanged(oNeil, five);
    EXPECT_EQ(physicians->PutPhysicianInfo(&unchanged), S_OK);

    // Carries the names of the second physician under the key of the first. The refusal must leave
    // the first as it was stored.
    PhysicianRecord takesLee(lee, five);
    EXPECT_EQ(physicians->PutPhysicianInfo(&takesLee), E_ODT_PHYSICIAN_EXISTS);
    EXPECT_EQ(Stored(five), oNeil);

    // A record that claims a key of its own still may not be added twice.
    PhysicianRecord again(lee, seven);
    EXPECT_EQ(physicians->AddNewPhysician(&again), E_ODT_PHYSICIAN_EXISTS);
    // A key well above the two handed out: a change to a missing physician is refused and does not
    // add one, so the list still holds two.
    PhysicianRecord missing(hostile, seven + 100);
    EXPECT_EQ(physicians->PutPhysicianInfo(&missing), E_ODT_RECORD_NOT_FOUND);
    EXPECT_EQ(All().size(), 2u);
}

TEST_F(PhysiciansTest, FieldsOutsideTheirRulesFailAndAddNothing)
{
    const std::string long41(41, 'x');
    std::string umlauts40; // 40 characters in 80 bytes
    for (int i = 0; i < 40; ++i) umlauts40 += "\xC3\xBC";
    const struct {
        const char* name;
        Physician physician;
        // Points to the member of the validation result that the case is about, so one loop can
        // check a different field each time.
        _E_VALIDATION _S_PHYSICIAN_INFO_VALIDATION::*field;
        _E_VALIDATION expected;
    } cases[] = {
        {"41-character last name",
         {"", "Ann", long41},
         &_S_PHYSICIAN_INFO_VALIDATION::pszLastName,
         DATA_TEXT_EXCEEDS_MAX_LEN},
        {"no first name", {"Dr.", "", "Lee"}, &_S_PHYSICIAN_INFO_VALIDATION::pszFirstName, DATA_REQUIRED_DATA_MISSING},
        {"no last name", {"Dr.", "Ann", ""}, &_S_PHYSICIAN_INFO_VALIDATION::pszLastName, DATA_REQUIRED_DATA_MISSING},
        {"13-character title",
         {std::string(13, 't'), "Ann", "Lee"},
         &_S_PHYSICIAN_INFO_VALIDATION::pszTitle,
         DATA_TEXT_EXCEEDS_MAX_LEN},
        {"11-character postal code",
         {"", "Ann", "Lee", "", "", "", "", "12345678901"},
         &_S_PHYSICIAN_INFO_VALIDATION::pszPostalCode,
         DATA_TEXT_EXCEEDS_MAX_LEN},
        {"26-character fax",
         {"", "Ann", "Lee", "", "", "", "", "", "", "", std::string(26, '5')},
         &_S_PHYSICIAN_INFO_VALIDATION::pszFax,
         DATA_TEXT_EXCEEDS_MAX_LEN},
        {"40 characters of umlauts", {"", umlauts40, "Lee"}, &_S_PHYSICIAN_INFO_VALIDATION::pszFirstName, DATA_VALID},
    };
    for (const auto& c : cases) {
        PhysicianRecord record(c.physician);
        _S_PHYSICIAN_INFO_VALIDATION valid{};
        // One field out of its rules fails the whole record. The umlaut case is the valid one: 40
        // characters in 80 bytes pass a limit of 40, so length is counted in characters.
        const HRESULT expected = c.expected == DATA_VALID ? S_OK : E_ODT_VALIDATION_ERR;
        EXPECT_EQ(physicians->ValidatePhysicianInfo(&record, &valid), expected) << c.name;
        EXPECT_EQ(valid.*c.field, c.expected) << c.name;
        // The valid case is not added, which is why the table must still be empty after the loop.
        if (expected != S_OK) {
            EXPECT_EQ(physicians->AddNewPhysician(&record), E_ODT_VALIDATION_ERR) << c.name;
            EXPECT_EQ(record.record().orvyPhysicianID, 0u) << c.name;
        }
    }
    EXPECT_TRUE(All().empty());
    // Asks the database directly, so a row that the list might leave out would be noticed too.
    EXPECT_TRUE(Rows("SELECT * FROM PHYSICIAN").empty());
}

TEST_F(PhysiciansTest, EmptyTextsAreStoredEmptyAndReadBackAsStrings)
{
    Physician p = lee;
    p.fax.clear();
    const std::uint32_t id = Add(p);
    // Fax was cleared above and AddrLine2 is empty in lee. Both must be stored as empty text and
    // not as NULL, which the direct query can tell apart.
    const auto rows = Rows("SELECT Fax, AddrLine2 FROM PHYSICIAN");
    ASSERT_EQ(rows.size(), 1u);
    for (const platform::db::Value& value : rows[0]) {
        EXPECT_FALSE(value.isNull());
        EXPECT_EQ(value.toText(), "");
    }
    _S_PHYSICIAN_INFO read = Key(id);
    ASSERT_EQ(physicians->GetPhysicianInfo(&read), S_OK);
    // Needed beside the length check, because SysStringLen gives 0 for a null pointer as well as
    // for an empty string.
    ASSERT_NE(read.pszFax, nullptr);
    EXPECT_EQ(SysStringLen(read.pszFax), 0u);
    Free(read);
}

TEST_F(PhysiciansTest, EmptyTableAndMissingKeys)
{
    // Start values that a correct answer cannot leave in place: an empty list must overwrite them
    // with null and 0.
    _S_PHYSICIAN_INFO* all = reinterpret_cast<_S_PHYSICIAN_INFO*>(1);
    std::int16_t count = 5;
    EXPECT_EQ(physicians->GetAllPhysicians(&all, &count), S_OK);
    EXPECT_EQ(all, nullptr);
    EXPECT_EQ(count, 0);

    const std::uint32_t id = Add(oNeil);
    // Key 0 is refused by both calls, with different errors. An unused key is an error for a read,
    // but deleting it succeeds and changes nothing.
    const struct {
        std::uint32_t id;
        HRESULT get, remove;
    } cases[] = {{0, E_ODT_VALIDATION_ERR, E_ODT_INVALID_ARG}, {id + 1, E_ODT_RECORD_NOT_FOUND, S_OK}};
    for (const auto& c : cases) {
        _S_PHYSICIAN_INFO read = Key(c.id);
        EXPECT_EQ(physicians->GetPhysicianInfo(&read), c.get) << c.id;
        EXPECT_EQ(read.pszLastName, nullptr);
        EXPECT_EQ(physicians->DeletePhysician(c.id), c.remove) << c.id;
    }
    EXPECT_EQ(All().size(), 1u);
}

TEST_F(PhysiciansTest, NullPointersAreRefused)
{
    _S_PHYSICIAN_INFO record{};
    _S_PHYSICIAN_INFO_VALIDATION valid{};
    std::int16_t count = 0;
    _S_PHYSICIAN_INFO* all = nullptr;
    EXPECT_EQ(physicians->AddNewPhysician(nullptr), E_POINTER);
    EXPECT_EQ(physicians->GetPhysicianInfo(nullptr), E_POINTER);
    EXPECT_EQ(physicians->PutPhysicianInfo(nullptr), E_POINTER);
    EXPECT_EQ(physicians->ValidatePhysicianInfo(nullptr, &valid), E_POINTER);
    EXPECT_EQ(physicians->ValidatePhysicianInfo(&record, nullptr), E_POINTER);
    EXPECT_EQ(physicians->GetAllPhysicians(nullptr, &count), E_POINTER);
    EXPECT_EQ(physicians->GetAllPhysicians(&all, nullptr), E_POINTER);
    EXPECT_EQ(physicians->GetValidationCriteria(nullptr), E_POINTER);
}

TEST_F(PhysiciansTest, CriteriaOfEveryField)
{
    _S_PHYSICIAN_INFO_CRITERIA c{};
    ASSERT_EQ(physicians->GetValidationCriteria(&c), S_OK);
    // The key is marked as not applicable, yet its range of 1 to 999999 and default of 0 are still
    // filled in.
    EXPECT_EQ(c.intOrvyPhysicianID.bApplicable, 0);
    EXPECT_EQ(c.intOrvyPhysicianID.dMinValue, 1);
    EXPECT_EQ(c.intOrvyPhysicianID.dMaxValue, 999999);
    EXPECT_EQ(c.intOrvyPhysicianID.dDefaultValue, 0);
    // These lengths are the limits that FieldsOutsideTheirRulesFailAndAddNothing exceeds by one:
    // title 12 against 13, last name 40 against 41, postal code 10 against 11, fax 25 against 26.
    const struct {
        const char* name;
        _S_TEXT_DESCR descr;
        std::int32_t required;
        std::uint16_t maxLen;
    } cases[] = {
        {"title", c.txtTitle, 0, 12},
        {"first name", c.txtFirstName, 1, 40},
        {"last name", c.txtLastName, 1, 40},
        {"address 1", c.txtAddrLine1, 0, 40},
        {"address 2", c.txtAddrLine2, 0, 40},
        {"city", c.txtCity, 0, 40},
        {"state", c.txtStateOrProv, 0, 40},
        {"postal", c.txtPostalCode, 0, 10},
        {"phone", c.txtPhone, 0, 25},
        {"emergency", c.txtEmergPhone, 0, 25},
        {"fax", c.txtFax, 0, 25},
        {"e-mail", c.txtEmail, 0, 40},
    };
    for (const auto& e : cases) {
        EXPECT_EQ(e.descr.bApplicable, 1) << e.name;
        EXPECT_EQ(e.descr.bRequired, e.required) << e.name;
        EXPECT_EQ(e.descr.nMaxLen, e.maxLen) << e.name;
    }
}

TEST_F(PhysiciansTest, DatabaseFailuresAreLoggedAndReported)
{
    Add(oNeil);
    // With the table gone each call below fails at its first statement. For an add that is the
    // search for duplicates, hence the DoesPhysicianExist() line in the log.
    Execute("DROP TABLE PHYSICIAN");
    PhysicianRecord record(lee);
    _S_PHYSICIAN_INFO read = Key(1);
    _S_PHYSICIAN_INFO* all = nullptr;
    std::int16_t count = 0;
    // The calls in the braced list run in order before the function is entered. The log is handed
    // over as a function, so that it is read after they have written to it.
    OrviaData::testing::ExpectDatabaseFailures(
        {
            {"Error retrieving physician record in CPhysicians::DoesPhysicianExist()",
             physicians->AddNewPhysician(&record)},
            {"Error retrieving record in CPhysicians::GetPhysicianInfo()", physicians->GetPhysicianInfo(&read)},
            {"Error retrieving all records in CPhysicians::GetAllPhysicians()",
             physicians->GetAllPhysicians(&all, &count)},
            {"Error deleting record in CPhysicians::DeletePhysician()", physicians->DeletePhysician(1)},
        },
        [this] { return ErrorLog(); });
    EXPECT_EQ(all, nullptr);
    EXPECT_EQ(count, 0);
}

// The sync of the folder after the commit fails while a physician is
// added (a statement that commits on its own, outside any transaction): the
// physician is in the file, so the add is told done with the failed sync
// logged, and the same physician added again is refused as one that exists.
class PhysiciansWithAFailingFolderSync : public PhysiciansTest {
protected:
    void SetUp() override
    {
        // Comes before the base SetUp, which opens the database whose files the test will make
        // fail.
        beacon::testing::UseFaultableDatabaseFiles();
        PhysiciansTest::SetUp();
    }
};

TEST_F(PhysiciansWithAFailingFolderSync, AnAddWhoseChangeIsInIsToldDoneAndStoredOnce)
{
    const std::size_t before = All().size();
    const std::string folder = platform::sys::DirectoryOf(installation.DatabasePath());
    bool struck = false;
    PhysicianRecord record(lee);
    HRESULT hr = E_FAIL;
    {
        // The fault lasts for this block alone, so the later reads and the second add run on
        // working files.
        platform::sys::ScopedFileFault fault([&](platform::sys::FileOperation operation, const std::string& from,
                                                 const std::string&) -> DWORD {
            // Lets other operations, and syncs of other folders, go ahead; just the sync of the
            // database's own folder is struck.
            if (operation != platform::sys::FileOperation::SyncFolder || from != folder) return ERROR_SUCCESS;
            struck = true;
            return ERROR_GEN_FAILURE;
        });
        hr = physicians->AddNewPhysician(&record);
    }
    // Without this check an add that skipped the sync would also return S_OK, and the result would
    // say nothing about a failed sync.
    ASSERT_TRUE(struck) << "the add did not sync its folder";
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(All().size(), before + 1);
    EXPECT_TRUE(Stored(record.record().orvyPhysicianID) == lee);
    EXPECT_NE(ErrorLog().find("The change is stored, but the sync of its folder failed"), std::string::npos)
        << ErrorLog();
    // A fresh record without a key stands for a client that tries again. It is refused because the
    // first add is already stored, and the count stays one above the start.
    PhysicianRecord again(lee);
    EXPECT_EQ(physicians->AddNewPhysician(&again), E_ODT_PHYSICIAN_EXISTS);
    EXPECT_EQ(All().size(), before + 1);
}

} // namespace
