// A patient's insulins through the patient object as clients use them: a new
// patient's empty slots, the patient's own abbreviations kept across a save,
// refused records, a save that fails, and the Tessera meter check against
// the system's insulin catalogue.
#include <string>
#include <utility>
#include <vector>

#include "PatientServerFixture.h"
#include "data/common/MptErrors.h"

using namespace VELMETAPATIENTLib;
using platform::com::ComPtr;

namespace {

// Plain ints let the tables below hold types outside the enumeration, such as 24 and -2, and
// compare directly with what is read back.
constexpr int NONE = VELORVIADATALib::INSULIN_NONE, NPH = VELORVIADATALib::INSULIN_NPH,
              REGULAR = VELORVIADATALib::INSULIN_REGULAR, GLARGINE = VELORVIADATALib::INSULIN_GLARGINE,
              LANTUS = VELORVIADATALib::INSULIN_LANTUS;

// Type and abbreviation of a slot.
using Slots = std::vector<std::pair<int, std::string>>;
// A patient without insulins still shows three slots, each with no type and an empty abbreviation.
const Slots c_empty = {{NONE, ""}, {NONE, ""}, {NONE, ""}};

// Both pointers lead to the same patient object, so what is put through insulins is stored by
// patient->Save().
struct Opened {
    ComPtr<IMetaPatient> patient;
    ComPtr<IPatientInsulins> insulins;
};

// Records over owned abbreviations, numbered by position.
class Records {
public:
    explicit Records(const Slots& slots)
    {
        // The records keep raw pointers to the strings in texts_. Reserving the full size means no
        // string is moved while the list grows.
        texts_.reserve(slots.size());
        for (const auto& [type, abbr] : slots) {
            texts_.emplace_back(abbr.c_str());
            // The size is read before the record is added, so the first record gets number 1.
            records_.push_back({static_cast<std::int16_t>(records_.size() + 1),
                                static_cast<VELORVIADATALib::_E_INSULIN>(type), texts_.back().Get()});
        }
    }
    // The records borrow their abbreviations, so the array may be used only while this Records
    // object lives.
    _S_PATIENT_INSULIN* Data() { return records_.data(); }
    std::int16_t Count() const { return static_cast<std::int16_t>(records_.size()); }

private:
    std::vector<platform::com::Bstr> texts_;
    std::vector<_S_PATIENT_INSULIN> records_;
};

class InsulinsThroughComTest : public MetaPatient::testing::PatientServerFixture {
protected:
    // An id of 0 opens a new patient; any other id opens the stored one.
    Opened Open(std::uint32_t id)
    {
        Opened o;
        o.patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(id ? o.patient->Open(id) : o.patient->OpenNew(), S_OK);
        EXPECT_EQ(o.patient.As(o.insulins), S_OK);
        return o;
    }
    // Reads the slots as a client would and owns what comes back: each abbreviation is freed in
    // the loop and the array after it.
    static void ExpectInsulins(IPatientInsulins* area, std::int32_t uses, const Slots& expected)
    {
        // Starts at a value that is not 0, so a flag the call never wrote fails the cases that
        // expect it clear.
        std::int32_t heldUses = -7;
        _S_PATIENT_INSULIN* held = nullptr;
        std::int16_t count = 0;
        ASSERT_EQ(area->GetInsulinsInfo(&heldUses, &held, &count), S_OK);
        // Compared as true or false, because only zero or not zero matters for this flag.
        EXPECT_EQ(heldUses != 0, uses != 0);
        // Stops before the loop reads an array of another length. It leaves only this helper; the
        // calling test goes on.
        ASSERT_EQ(count, 3);
        Slots slots;
        for (std::int16_t k = 0; k < count; ++k) {
            EXPECT_EQ(held[k].nInsNumber, k + 1);
            // The text is copied before the next line frees it.
            slots.emplace_back(held[k].eInsulin, platform::com::BstrToUtf8(held[k].pszInsAbbr));
            SysFreeString(held[k].pszInsAbbr);
        }
        CoTaskMemFree(held);
        EXPECT_EQ(slots, expected);
    }
    std::string Rows(std::uint32_t id)
    {
        return Scalar("SELECT COUNT(*) FROM PATIENT_INSULINS WHERE InternalPatientID=" + std::to_string(id));
    }
    std::string Dump() { return TableRows("PATIENT_INSULINS"); }
};

TEST_F(InsulinsThroughComTest, ANewPatientSavedAndReopenedHasNoInsulinsAndTheFlagClear)
{
    Opened created = Open(0);
    ExpectInsulins(created.insulins.Get(), 0, c_empty);
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    // Having no insulins is stored as a row of its own, not as a missing row.
    EXPECT_EQ(Rows(id), "1");
    ExpectInsulins(Open(id).insulins.Get(), 0, c_empty);
}

TEST_F(InsulinsThroughComTest, ThePatientsInsulinsAndAbbreviationsAreKeptAcrossASave)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    struct Change {
        const char* name;
        std::int32_t uses;
        Slots put;
        Slots shown;
    };
    // The cases run in order on one patient, so each save replaces the one before. The second must
    // empty the third slot that the first filled with "Night". The last drops its text because the
    // type is NONE, and so the six characters of "Old!!!" are no reason to refuse it.
    const Change changes[] = {
        {"ThreeOfTheirOwn",
         1,
         {{NPH, "Morn"}, {REGULAR, "Meal"}, {LANTUS, "Night"}},
         {{NPH, "Morn"}, {REGULAR, "Meal"}, {LANTUS, "Night"}}},
        {"TwoEmptyTheThird", 1, {{LANTUS, "L-24"}, {NPH, "n"}}, {{LANTUS, "L-24"}, {NPH, "n"}, {NONE, ""}}},
        {"NoneWithALeftOverAbbreviation", 0, {{NONE, "Old!!!"}}, c_empty},
    };
    for (const Change& c : changes) {
        Opened edited = Open(id);
        Records records(c.put);
        ASSERT_EQ(edited.insulins->PutInsulinsInfo(c.uses, records.Data(), records.Count()), S_OK) << c.name;
        ASSERT_EQ(edited.patient->Save(), S_OK) << c.name;
        // Still one row after each save: the old one is replaced, not added to.
        EXPECT_EQ(Rows(id), "1") << c.name;
        // Opened afresh, so the slots come from the store and not from the object that was edited.
        ExpectInsulins(Open(id).insulins.Get(), c.uses, c.shown);
    }
}

TEST_F(InsulinsThroughComTest, RefusedInsulinsChangeNothingAndMarkNothing)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened edited = Open(id);
    Records kept({{NPH, "N"}, {REGULAR, "R"}});
    ASSERT_EQ(edited.insulins->PutInsulinsInfo(1, kept.Data(), kept.Count()), S_OK);
    const std::uint32_t before = PendingChanges(edited.patient.Get());
    LatestChanges(edited.patient.Get()); // reading clears them
    struct Refused {
        const char* name;
        Slots put;
        // Kept apart from the list so that a count of 0 can go with a valid record, which tests
        // the count and not the pointer.
        std::int16_t count;
        HRESULT expected;
    };
    // Each case breaks one rule: a type above or below the allowed ones, an abbreviation of six
    // characters, or a count of 0 or 5. In SecondRecordBad the first record is good and must still
    // not be kept.
    const Refused cases[] = {
        {"TypeAboveTheCatalogue", {{24, "X"}}, 1, E_MPT_INVALID_DATA},
        {"SixCharacters", {{NPH, "Six-ch"}}, 1, E_MPT_INVALID_DATA},
        {"SecondRecordBad", {{LANTUS, "L"}, {-2, "X"}}, 2, E_MPT_INVALID_DATA},
        {"NoRecords", {{LANTUS, "L"}}, 0, E_MPT_INVALID_ARG},
        {"FiveRecords", {{NPH, "a"}, {NPH, "b"}, {NPH, "c"}, {NPH, "d"}, {NPH, "e"}}, 5, E_MPT_INVALID_ARG},
    };
    for (const Refused& c : cases) {
        Records records(c.put);
        // The flag passed is 0 while the object holds 1, so a refusal that had already taken the
        // flag would be seen in the next check.
        EXPECT_EQ(edited.insulins->PutInsulinsInfo(0, records.Data(), c.count), c.expected) << c.name;
        ExpectInsulins(edited.insulins.Get(), 1, {{NPH, "N"}, {REGULAR, "R"}, {NONE, ""}});
        EXPECT_EQ(LatestChanges(edited.patient.Get()), 0u) << c.name;
    }
    // LatestChanges cleared only its own marks; the pending ones from the first put must have
    // stayed as they were.
    EXPECT_EQ(PendingChanges(edited.patient.Get()), before);
}

TEST_F(InsulinsThroughComTest, AFailedSaveLeavesTheTableAndTheObjectAsTheyWere)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened edited = Open(id);
    Records records({{GLARGINE, "G"}});
    ASSERT_EQ(edited.insulins->PutInsulinsInfo(1, records.Data(), records.Count()), S_OK);
    // The old row goes first; the new one is refused.
    RefuseInsertsInto("PATIENT_INSULINS");
    // Taken just before the save. As the old row is removed before the insert fails, an equal dump
    // afterwards shows that the removal was undone too.
    const std::string before = Dump();

    EXPECT_EQ(edited.patient->Save(), E_MPT_DATABASE_ERR);
    EXPECT_EQ(Dump(), before);
    EXPECT_NE(ErrorLog().find("Error in CPatientInsulins::SavePatientInsulins()."), std::string::npos) << ErrorLog();
    // The object keeps the unsaved insulin although the table does not have it.
    ExpectInsulins(edited.insulins.Get(), 1, {{GLARGINE, "G"}, {NONE, ""}, {NONE, ""}});

    AllowInserts();
    // Nothing is put again, so this passes only if the failed save left the change marked as
    // pending.
    ASSERT_EQ(edited.patient->Save(), S_OK);
    ExpectInsulins(Open(id).insulins.Get(), 1, {{GLARGINE, "G"}, {NONE, ""}, {NONE, ""}});
}

TEST_F(InsulinsThroughComTest, TheTesseraMeterTakesOnlyTheCataloguesInsulins)
{
    // The check compares with the system's catalogue, so that store has to be registered before
    // the check is called.
    RegisterSystemStore();
    Opened created = Open(0);
    EXPECT_EQ(created.insulins->ValidateTesseraMeterInsulins(), S_OK); // empty slots pass
    struct Case {
        const char* name;
        Slots put;
        HRESULT expected;
    };
    // All cases use the same object, and each put replaces the slots of the one before. GLARGINE
    // in slot two gives S_FALSE, while LANTUS in a fourth record, past the three slots a patient
    // shows, still gives S_OK.
    const Case cases[] = {
        {"NphAndTwoEmpty", {{NPH, "N"}}, S_OK},
        {"GlargineInSlotTwo", {{NPH, "N"}, {GLARGINE, "G"}}, S_FALSE},
        {"LantusOnlyInSlotFour", {{NPH, "N"}, {REGULAR, "R"}, {NONE, ""}, {LANTUS, "L"}}, S_OK},
    };
    for (const Case& c : cases) {
        Records records(c.put);
        ASSERT_EQ(created.insulins->PutInsulinsInfo(1, records.Data(), records.Count()), S_OK) << c.name;
        // S_FALSE is also a success code, so the exact value has to be compared; SUCCEEDED would
        // accept both answers.
        EXPECT_EQ(created.insulins->ValidateTesseraMeterInsulins(), c.expected) << c.name;
    }
}

} // namespace
