// The stand-in patient editor: it stores new and edited patients through the
// patient store, keeps the fields it does not show, and shows the store's
// refusal (or its own, for a date of birth that is no day or lies ahead)
// without closing and without changing the patient or the database.
#include "StandInFixture.h"

#include "app/standin/CPatientInfoEditor.h"
#include "app/shell/views/RecordHolder.h"

#include "platform/com/ComError.h"
#include "platform/sys/Clock.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <map>
#include <string>

using namespace VELMETAPATIENTLib;
using platform::com::Bstr;
using platform::com::BstrToUtf8;
using platform::com::ComPtr;
using platform::sys::MakeDate;

namespace {

// Ids of the editor's line edits. Their decimal text is the object name that Field searches for.
constexpr int kPatientId = 1498, kFirstName = 1479, kMiddleInitial = 1480, kLastName = 1481, kDateOfBirth = 1483;
constexpr int IDOK = 1, IDCANCEL = 2;

// Returns null when the dialog has no such line edit. FieldText and Fill use the result unchecked,
// so they may only be given ids the dialog has.
QLineEdit* Field(QDialog& dialog, int id) { return dialog.findChild<QLineEdit*>(QString::number(id)); }
std::string FieldText(QDialog& dialog, int id) { return Field(dialog, id)->text().toStdString(); }
void Click(QDialog& dialog, int id) { dialog.findChild<QPushButton*>(QString::number(id))->click(); }
// The refusal label is found by the name "error", not by a number. Empty text means nothing was
// refused.
std::string Refusal(QDialog& dialog) { return dialog.findChild<QLabel*>("error")->text().toStdString(); }
// Replaces the whole text of the fields named in the map and leaves the others as the dialog
// filled them. The refusal cases rely on this: they type one wrong field and keep Ann Lee's other
// data.
void Fill(QDialog& dialog, const std::map<int, std::string>& texts)
{
    for (const auto& [id, text] : texts) Field(dialog, id)->setText(QString::fromStdString(text));
}
// Repeats a whole UTF-8 character, which may take several bytes, so count is in characters.
// Repeat("漢", 40) gives 40 characters in 120 bytes.
std::string Repeat(const std::string& character, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += character;
    return text;
}

// The identity fields of a patient record, as the store hands them out.
struct Identity {
    std::uint32_t id = 0;
    std::string patientId, first, middle, last, city;
    DATE born = 0;
    // Compares every field, the date as an exact double. A time of day left in born would
    // therefore make two records differ.
    bool operator==(const Identity&) const = default;
};
void PrintTo(const Identity& i, std::ostream* os)
{
    *os << i.id << " '" << i.patientId << "' '" << i.first << "' '" << i.middle << "' '" << i.last << "' '" << i.city
        << "' " << i.born;
}

class PatientEditor : public standin_testing::StandInFixture {
protected:
    // Reads the state of the patient object given, whether saved or not; StoredIdentity is the one
    // that asks the database. The strings are copied into std::string, so the result does not
    // depend on the holder after the return. A failed call is recorded as a test failure but does
    // not stop the read.
    Identity Read(IMetaPatient* patient)
    {
        ComPtr<IPatient> personal;
        EXPECT_EQ(patient->QueryInterface(IPatient::Iid, personal.ReleaseAndGetVoidAddress()), S_OK);
        CPatientInfoHolder held;
        EXPECT_EQ(personal->GetPatientInfo(&held.Get()), S_OK);
        const _S_PATIENT_INFO& info = held.Get();
        return {info.orvyPatientID,         BstrToUtf8(info.pszPatientID), BstrToUtf8(info.pszFirstName),
                BstrToUtf8(info.pszMiddleInitial), BstrToUtf8(info.pszLastName), BstrToUtf8(info.pszCity),
                info.dtDateOfBirth};
    }
    // What the database holds for patient `id`, read by a new patient object.
    Identity StoredIdentity(std::uint32_t id)
    {
        // A fresh object has to load the record, so values that only sit unsaved in the edited
        // patient cannot satisfy the check.
        auto reopened = NewPatient<IMetaPatient>();
        EXPECT_EQ(reopened->Open(id), S_OK);
        return Read(reopened.Get());
    }
    // Stores a patient with an address through the store itself; its id.
    std::uint32_t StorePatient(const char* first, const char* last, DATE born)
    {
        auto patient = NewPatient<IMetaPatient>();
        ComPtr<IPatient> personal;
        // Each failure on the way gives 0, so callers check the id before they use it.
        if (patient->OpenNew() != S_OK || patient.As(personal) != S_OK) return 0;
        // The record below holds only pointers into these strings, so they must live until
        // PutPatientInfo has returned.
        Bstr firstName(first), lastName(last), city("Basel");
        // Zeroed, so the patient ID and middle initial stay null. The editing test expects both to
        // read back as empty strings.
        _S_PATIENT_INFO info{};
        info.pszFirstName = firstName.Get();
        info.pszLastName = lastName.Get();
        info.pszCity = city.Get();
        info.dtDateOfBirth = born;
        if (personal->PutPatientInfo(&info) != S_OK || patient->Save() != S_OK) return 0;
        // The id is read after Save, from the record the store hands back.
        return Read(patient.Get()).id;
    }
    // An id of 0 opens a new, unsaved patient, any other id a stored one. A failure is only
    // recorded, and the object is returned all the same.
    ComPtr<IMetaPatient> Opened(std::uint32_t id)
    {
        auto patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(id ? patient->Open(id) : patient->OpenNew(), S_OK);
        return patient;
    }

    // Today is 14 December 2026 for every test.
    platform::sys::ScopedClock today{MakeDate(2026, 12, 14, 10, 30)};
};

// Follows a new record through its three stages: the defaults the dialog shows, the values put
// into the patient by Edit, and the row that exists only after Save.
TEST_F(PatientEditor, ANewPatientIsStoredAsTyped)
{
    auto patient = Opened(0);
    std::map<int, std::string> shown;
    answers->Push([&](QDialog& dialog) {
        // Read before Fill, so the map holds what the editor itself put into the fields.
        for (int id : {kPatientId, kFirstName, kMiddleInitial, kLastName, kDateOfBirth})
            shown[id] = FieldText(dialog, id);
        // The blanks around Jane are deliberate: the stored first name is expected without them.
        Fill(dialog, {{kLastName, "Doe"}, {kFirstName, " Jane "}, {kMiddleInitial, "Q"},
                      {kDateOfBirth, "1970-05-31"}, {kPatientId, "P-17"}});
        Click(dialog, IDOK);
    });

    EXPECT_EQ(CPatientInfoEditor(&context).Edit(patient.Get(), nullptr, FALSE, ""), TRUE);

    // A new patient starts empty, born today; the caption is the dialog's own.
    EXPECT_EQ(answers->Titles(), std::vector<QString>{QStringLiteral("Patient")});
    const std::map<int, std::string> empty{
        {kPatientId, ""}, {kFirstName, ""}, {kMiddleInitial, ""}, {kLastName, ""}, {kDateOfBirth, "2026-12-14"}};
    // Comparing whole maps checks the five defaults at once and also fails if the answer never
    // ran, since shown would then be empty.
    EXPECT_EQ(shown, empty);
    // The editor puts the record into the patient; saving is the document's.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT"), "0");
    ASSERT_EQ(patient->Save(), S_OK);
    const std::uint32_t id = Read(patient.Get()).id;
    ASSERT_NE(id, 0u);
    EXPECT_EQ(StoredIdentity(id), (Identity{id, "P-17", "Jane", "Q", "Doe", "", MakeDate(1970, 5, 31)}));
}

// The city is the field to watch here. The dialog does not show it, so "Basel" survives only if
// the editor starts from the patient's present record instead of building one from its line edits.
TEST_F(PatientEditor, EditingChangesTheShownFieldsAndKeepsTheOthers)
{
    const std::uint32_t id = StorePatient("Ann", "Lee", MakeDate(1980, 1, 2));
    ASSERT_NE(id, 0u);
    auto patient = Opened(id);
    std::map<int, std::string> shown;
    answers->Push([&](QDialog& dialog) {
        for (int field : {kFirstName, kLastName, kDateOfBirth}) shown[field] = FieldText(dialog, field);
        Fill(dialog, {{kLastName, "Lee-Smith"}, {kDateOfBirth, "1980-01-03"}});
        Click(dialog, IDOK);
    });

    EXPECT_EQ(CPatientInfoEditor(&context).Edit(patient.Get(), nullptr, TRUE, "Ann Lee"), TRUE);

    // The last argument of Edit becomes the caption. With an empty one, as for the new patient,
    // the caption is "Patient".
    EXPECT_EQ(answers->Titles(), std::vector<QString>{QStringLiteral("Ann Lee")});
    EXPECT_EQ(shown, (std::map<int, std::string>{{kFirstName, "Ann"}, {kLastName, "Lee"}, {kDateOfBirth, "1980-01-02"}}));
    ASSERT_EQ(patient->Save(), S_OK);
    EXPECT_EQ(StoredIdentity(id), (Identity{id, "", "Ann", "", "Lee-Smith", "Basel", MakeDate(1980, 1, 3)}));
    // Still one row: the edit updated Ann's record and did not add a second patient.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PATIENT"), "1");
}

// A stored patient without a date of birth (0) shows an empty date and keeps none.
TEST_F(PatientEditor, APatientWithoutDateOfBirthKeepsNone)
{
    const std::uint32_t id = StoredPatientId("Undated");
    ASSERT_NE(id, 0u);
    auto patient = Opened(id);
    // Starts with a text the field would not hold, so an answer that never ran cannot pass for an
    // empty date.
    std::string shown = "unread";
    answers->Push([&](QDialog& dialog) {
        shown = FieldText(dialog, kDateOfBirth);
        Fill(dialog, {{kFirstName, "Anna"}});
        Click(dialog, IDOK);
    });

    // The date field is left empty when OK is clicked. For this patient that is accepted, and the
    // date must stay 0 and not turn into today.
    EXPECT_EQ(CPatientInfoEditor(&context).Edit(patient.Get(), nullptr, TRUE, ""), TRUE);

    EXPECT_EQ(shown, "");
    ASSERT_EQ(patient->Save(), S_OK);
    EXPECT_EQ(StoredIdentity(id), (Identity{id, "", "Anna", "", "Undated", "", 0.0}));
}

// The store counts characters, not bytes, and keeps every script.
TEST_F(PatientEditor, NamesInAnyScriptAreStoredUpToTheirLimits)
{
    auto patient = Opened(0);
    // Both repeated texts are exactly at their limits: 40 characters for a name and 20 for the
    // patient ID, while the refusal cases use 41 and 21. The 20 emoji take 80 bytes in UTF-8 and
    // 40 units in UTF-16, so a count of either would refuse them. The date typed below,
    // 1800-01-01, is the earliest accepted; the day before is refused.
    const std::string last = Repeat("漢", 40), first = "Ångström-Ἀθηνᾶ", middle = "Ö", patientId = Repeat("😀", 20);
    answers->Push([&](QDialog& dialog) {
        Fill(dialog, {{kLastName, last}, {kFirstName, first}, {kMiddleInitial, middle}, {kPatientId, patientId},
                      {kDateOfBirth, "1800-01-01"}});
        Click(dialog, IDOK);
        // Checked inside the answer because the dialog is only at hand there. A refusal would show
        // its text here, which tells more than the FALSE from Edit.
        EXPECT_EQ(Refusal(dialog), "");
    });

    EXPECT_EQ(CPatientInfoEditor(&context).Edit(patient.Get(), nullptr, FALSE, ""), TRUE);

    ASSERT_EQ(patient->Save(), S_OK);
    const std::uint32_t id = Read(patient.Get()).id;
    EXPECT_EQ(StoredIdentity(id), (Identity{id, patientId, first, middle, last, "", MakeDate(1800, 1, 1)}));
}

// One bad input: the fields to overwrite in Ann Lee's record and the exact text the dialog must
// then show.
struct RefusalCase {
    const char* name;
    std::map<int, std::string> typed;
    const char* shown;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class PatientEditorRefusal : public PatientEditor, public ::testing::WithParamInterface<RefusalCase> {};

// Ann Lee (born 2 January 1980) is edited while Bob Stone (born 4 March 1975)
// is stored too. The refusal shows, the dialog stays open, and cancelling it
// leaves the patient and the database as they were.
TEST_P(PatientEditorRefusal, ShowsTheRefusalAndChangesNothing)
{
    const std::uint32_t id = StorePatient("Ann", "Lee", MakeDate(1980, 1, 2));
    // Bob is needed by the case that types his names and date of birth. Without him stored, that
    // record would be accepted.
    ASSERT_NE(StorePatient("Bob", "Stone", MakeDate(1975, 3, 4)), 0u);
    ASSERT_NE(id, 0u);
    auto patient = Opened(id);
    const Identity before = Read(patient.Get());
    // Taken after both patients are stored, so a difference at the end can only come from the
    // edit.
    const std::string database = Stored();
    std::string shown;
    bool stillOpen = false;
    // The order matters. OK triggers the refusal, its text and the dialog's visibility are read
    // while the dialog is still up, and only then does Cancel end it. Without the Cancel the
    // refused dialog would stay open and Edit would not return.
    answers->Push([&](QDialog& dialog) {
        Fill(dialog, GetParam().typed);
        Click(dialog, IDOK);
        shown = Refusal(dialog);
        stillOpen = dialog.isVisible();
        Click(dialog, IDCANCEL);
    });

    EXPECT_EQ(CPatientInfoEditor(&context).Edit(patient.Get(), nullptr, TRUE, ""), FALSE);

    EXPECT_EQ(shown, GetParam().shown);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(Read(patient.Get()), before);
    // The patient object must not keep refused values as unsaved changes either, or a later Save
    // would store them.
    EXPECT_EQ(PendingChanges(patient.Get()), 0u);
    EXPECT_EQ(Stored(), database);
}

// Each text is one character over its limit. The Cyrillic one has 41 letters in 82 bytes. These
// strings must stay above kRefusals, which copies them during start-up: objects in one source file
// are initialized in the order they are defined.
const std::string kFortyOne = Repeat("a", 41), kFortyOneCyrillic = Repeat("Ж", 41), kTwentyOne = Repeat("7", 21);
// Shown when the text is no date in the expected form or the day lies after the test's today, such
// as 2026-12-15. A real date before 1800 gets the "Invalid data." message instead.
constexpr const char* kInvalidDate = "Please enter a valid date.";

// clang-format off
const RefusalCase kRefusals[] = {
    {"EmptyLastName", {{kLastName, ""}}, "Invalid data.\nLast name"},
    {"BlankLastName", {{kLastName, "   "}}, "Invalid data.\nLast name"},
    {"EmptyFirstName", {{kFirstName, ""}}, "Invalid data.\nFirst name"},
    {"BothNamesEmpty", {{kFirstName, ""}, {kLastName, ""}}, "Invalid data.\nLast name, First name"},
    {"LastNameOf41", {{kLastName, kFortyOne}}, "Invalid data.\nLast name"},
    {"FirstNameOf41Cyrillic", {{kFirstName, kFortyOneCyrillic}}, "Invalid data.\nFirst name"},
    {"TwoLetterInitial", {{kMiddleInitial, "ÖÄ"}}, "Invalid data.\nMiddle initial"},
    {"PatientIdOf21", {{kPatientId, kTwentyOne}}, "Invalid data.\nPatient ID"},
    {"BornBefore1800", {{kDateOfBirth, "1799-12-31"}}, "Invalid data.\nDate of birth (YYYY-MM-DD)"},
    {"BornTomorrow", {{kDateOfBirth, "2026-12-15"}}, kInvalidDate},
    {"BornInYear0", {{kDateOfBirth, "0000-01-01"}}, kInvalidDate},
    {"BornOnThe30thOfFebruary", {{kDateOfBirth, "1980-02-30"}}, kInvalidDate},
    {"DateInAnotherPicture", {{kDateOfBirth, "02.01.1980"}}, kInvalidDate},
    {"SameIdentityAsAnotherPatient", {{kFirstName, "Bob"}, {kLastName, "Stone"}, {kDateOfBirth, "1975-03-04"}},
     "A patient with the same identity already exists."},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Each, PatientEditorRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Both attempts happen in one dialog. The first OK lacks a last name and is refused; Jane stays in
// her field, so only the last name has to be added before the second OK.
TEST_F(PatientEditor, ARefusedRecordCanBeCorrectedAndStored)
{
    auto patient = Opened(0);
    std::string first, second;
    answers->Push([&](QDialog& dialog) {
        Fill(dialog, {{kFirstName, "Jane"}});
        Click(dialog, IDOK);
        first = Refusal(dialog);
        Fill(dialog, {{kLastName, "Doe"}});
        Click(dialog, IDOK);
    });

    EXPECT_EQ(CPatientInfoEditor(&context).Edit(patient.Get(), nullptr, FALSE, ""), TRUE);

    // Shows that the first click really was refused, so the TRUE from Edit belongs to the second.
    EXPECT_EQ(first, "Invalid data.\nLast name");
    ASSERT_EQ(patient->Save(), S_OK);
    const std::uint32_t id = Read(patient.Get()).id;
    // The date was never typed, so it is the default, 14 December 2026. Being born today is thus
    // accepted, while tomorrow is refused.
    EXPECT_EQ(StoredIdentity(id), (Identity{id, "", "Jane", "", "Doe", "", MakeDate(2026, 12, 14)}));
}

// The typed name is a valid one, so nothing but the Cancel keeps it from being stored.
TEST_F(PatientEditor, CancellingChangesNothing)
{
    const std::uint32_t id = StorePatient("Ann", "Lee", MakeDate(1980, 1, 2));
    ASSERT_NE(id, 0u);
    auto patient = Opened(id);
    const Identity before = Read(patient.Get());
    const std::string database = Stored();
    answers->Push([&](QDialog& dialog) {
        Fill(dialog, {{kLastName, "Other"}});
        Click(dialog, IDCANCEL);
    });

    EXPECT_EQ(CPatientInfoEditor(&context).Edit(patient.Get(), nullptr, TRUE, ""), FALSE);

    EXPECT_EQ(Read(patient.Get()), before);
    EXPECT_EQ(PendingChanges(patient.Get()), 0u);
    EXPECT_EQ(Stored(), database);
}

// A null patient must raise an error before any dialog opens, hence the check for no titles at the
// end. ADD_FAILURE is reached only if Edit returns; an exception of another type is not caught
// here and fails the test by itself.
TEST_F(PatientEditor, NoPatientIsAComError)
{
    try {
        CPatientInfoEditor(&context).Edit(nullptr, nullptr, FALSE, "");
        ADD_FAILURE() << "no error raised";
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.Code(), E_POINTER);
    }
    EXPECT_TRUE(answers->Titles().empty());
}

} // namespace
