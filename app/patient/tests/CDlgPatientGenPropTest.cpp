// The patient record's general page on the real patient and system stores:
// what it shows, what it stores, what it refuses and how it tells so, and
// how it keeps the patient's physicians.
#include "GridCellInk.h"
#include "LabelAboveList.h"
#include "PhysicianFixture.h"

#include "app/patient/CDlgPatientGenProp.h"
#include "app/patient/CDlgSelectPhysician.h"
#include "app/patient/CPatientInfoButtonsRight.h"
#include "app/patient/CPatientInfoEditor.h"
#include "app/patient/CPatientSetupButtonsRight.h"
#include "app/patient/CPhysicianListBoxGrid.h"
#include "app/shell/bars/MenuResource.h"
#include "app/shell/sheets/COrvPropertySheetBase.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/Variant.h"
#include "platform/sys/Clock.h"
#include "platform/sys/OleDate.h"
#include "testing/OtherDatabaseProgram.h"
#include "testing/ScopedEnv.h"

#include <QLabel>

#include <QTest>

#include <cmath>
#include <optional>

namespace {

using platform::com::Variant;
using platform::ui::ControlSite;
using G = CDlgPatientGenProp;
using VELMETAPATIENTLib::IMetaPatient;
using VELMETAPATIENTLib::IPatient;
using VELMETAPATIENTLib::IPatientPhysicians;

// Control ids inside the message box: AnswerMessage reads the text from the first and clicks the
// second.
constexpr int kMessageText = 206, kMessageContinue = 203;

// A control's site is found by its object name, which is its id in decimal, at any depth below the
// given widget. An id that isn't there gives null, and the helpers below use the result unchecked,
// so pass the widget that really holds the control.
ControlSite* Site(const QWidget& dialog, int id) { return dialog.findChild<ControlSite*>(QString::number(id)); }

std::string Text(const QWidget& page, int id)
{
    return platform::com::BstrToUtf8(Site(page, id)->Driver().Get(PelControlsLib::PelMEditDisp::_Text).bstrVal);
}

void SetText(const QWidget& page, int id, const std::string& text)
{
    Site(page, id)->Driver().Put(PelControlsLib::PelMEditDisp::_Text, Variant(text));
}

// DATE is a plain double, so the variant's type is set by hand to mark the number as a date.
void SetBorn(const QWidget& page, DATE date)
{
    Variant born;
    born.vt = VT_DATE;
    born.date = date;
    Site(page, G::IDC_DATE_OF_BIRTH)->Driver().Put(PelControlsLib::PelDEditDisp::Value, born);
}

DATE Born(const QWidget& page)
{
    return Site(page, G::IDC_DATE_OF_BIRTH)->Driver().Get(PelControlsLib::PelDEditDisp::Value).date;
}

// The click goes to the control inside the site, 5 pixels from its top left corner rather than at
// its centre, which is where QTest clicks when no point is given.
void Click(const QWidget& dialog, int id)
{
    QTest::mouseClick(Site(dialog, id)->ControlWidget(), Qt::LeftButton, {}, QPoint(5, 5));
}

// Qt's enabled state of the site and the control's own Enabled property are separate, and both
// must be on. True therefore proves both, while false means at least one of them is off.
bool Enabled(const QWidget& dialog, int id)
{
    const Variant on = Site(dialog, id)->Driver().Get(PelControlsLib::PelStockDisp::Enabled);
    return Site(dialog, id)->isEnabled() && on.boolVal != VARIANT_FALSE;
}

// A DATE counts days from 30 December 1899 with the time of day as its fraction, so Date(2026, 3,
// 14, 0.25) is 06:00 on that day. Adding the fraction is right only for days from that start
// onward.
DATE Date(int year, int month, int day, double fraction = 0)
{
    SYSTEMTIME time{};
    time.wYear = WORD(year);
    time.wMonth = WORD(month);
    time.wDay = WORD(day);
    DATE date = 0;
    SystemTimeToVariantTime(&time, &date);
    return date + fraction;
}

// Adds the system data object to the physician fixture and the steps the tests share: open a
// patient, build the page on it, apply, save and read back. Reading back goes through a newly
// opened patient object, so a test sees what was stored and not what the edited object still
// holds.
class GeneralPage : public patient_testing::PhysicianFixture {
protected:
    void SetUp() override
    {
        PhysicianFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so the failure has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        ASSERT_EQ(systemData.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData), S_OK);
    }
    // A patient object on a new patient, or on the stored one `id`.
    platform::com::ComPtr<IMetaPatient> Patient(std::uint32_t id = 0)
    {
        auto patient = NewPatient<IMetaPatient>();
        // Id 0 stands for a new patient, so it can't be used to open a stored one. EXPECT is used
        // since ASSERT can't stand in a function that returns a value.
        EXPECT_EQ(id == 0 ? patient->OpenNew() : patient->Open(id), S_OK);
        return patient;
    }
    // Stands in for the sheet: it initializes the page by hand and shows it by itself. Callers
    // declare the patient before the page, so that the page is destroyed first.
    std::unique_ptr<G> Page(IMetaPatient* patient)
    {
        auto page = std::make_unique<G>(&context, patient, systemData.Get());
        EXPECT_TRUE(page->OnInitDialog());
        page->show();
        return page;
    }
    // The stored record of patient `id`.
    void Stored(std::uint32_t id, CPatientInfoHolder& record)
    {
        // The record comes back through a parameter because ASSERT needs a void function. A
        // failure here ends only this helper, not the calling test.
        platform::com::ComPtr<IPatient> personal;
        ASSERT_EQ(Patient(id).As(personal), S_OK);
        ASSERT_EQ(personal->GetPatientInfo(&record.Get()), S_OK);
    }
    std::vector<std::uint32_t> StoredPhysicians(std::uint32_t patientId)
    {
        platform::com::ComPtr<IPatientPhysicians> physicians;
        EXPECT_EQ(Patient(patientId).As(physicians), S_OK);
        std::uint32_t* ids = nullptr;
        std::int16_t count = 0;
        EXPECT_EQ(physicians->GetAssignedPhysicians(&ids, &count), S_OK);
        // The ids are copied before their array, which the caller owns, is freed. With a count of
        // 0 the list is simply empty.
        std::vector<std::uint32_t> list(ids, ids + count);
        CoTaskMemFree(ids);
        return list;
    }
    // Applies the page and saves the patient; the saved patient's id.
    std::uint32_t ApplyAndSave(G& page, IMetaPatient* patient)
    {
        // Applying hands the page's entries to the patient object, and only Save writes that
        // object to the store, so the order matters. Nothing is validated here; tests that care
        // call ValidatePage first.
        page.ApplyToPatient();
        return Save(patient);
    }
    // Saves the patient object; the id it was stored under.
    std::uint32_t Save(IMetaPatient* patient)
    {
        EXPECT_EQ(patient->Save(), S_OK);
        platform::com::ComPtr<IPatient> personal;
        EXPECT_EQ(platform::com::ComPtr<IMetaPatient>(patient).As(personal), S_OK);
        // The id is read from the same object after saving. The tests take 0 as a sign that
        // nothing was stored.
        CPatientInfoHolder record;
        EXPECT_EQ(personal->GetPatientInfo(&record.Get()), S_OK);
        return record->orvyPatientID;
    }
    // Answers the next message by recording its title and text, then Continue.
    void AnswerMessage(std::vector<std::string>& shown)
    {
        // The answer must be queued before the message opens, since the box is handled while it is
        // up. It writes to the caller's list later, so that list must outlive the message. An
        // entry reads "title: text", the form in which RefusalCase lists what it expects.
        answers->Push([&shown](QDialog& box) {
            const Variant text = Site(box, kMessageText)->Driver().Get(PelControlsLib::PelStockDisp::Caption);
            shown.push_back(box.windowTitle().toStdString() + ": " + platform::com::BstrToUtf8(text.bstrVal));
            Click(box, kMessageContinue);
        });
    }

    platform::com::ComPtr<IUnknown> systemData;
};

TEST_F(GeneralPage, ANewPatientShowsEmptyFieldsAndTodaysDate)
{
    // The clock is fixed before the page is built, so that the date a new patient starts with is
    // known.
    platform::sys::ScopedClock clock(Date(2026, 3, 14, 0.25));
    auto patient = Patient();
    auto page = Page(patient.Get());
    for (int id :
         {G::IDC_PATIENT_ID, G::IDC_FIRST_NAME, G::IDC_MIDDLE_INITIAL, G::IDC_LAST_NAME, G::IDC_CITY, G::IDC_PHONE})
        EXPECT_EQ(Text(*page, id), "") << id;
    // Rounding down drops the time of day, so only the day is compared.
    EXPECT_EQ(std::floor(Born(*page)), Date(2026, 3, 14));
    EXPECT_EQ(page->Grid()->GetRowCount(), 0);
    EXPECT_EQ(page->GetHelpId(), 1036);
}

// Every field at its full length, letters outside ASCII included, is stored
// whole; the birth date is stored as a day.
TEST_F(GeneralPage, FullFieldsAndTheBirthDayAreStoredWhole)
{
    // Each row ties a control to the record member it is stored in and to the number of characters
    // that must survive.
    const struct {
        int id;
        BSTR _S_PATIENT_INFO::*field;
        int length;
    } fields[] = {{G::IDC_PATIENT_ID, &_S_PATIENT_INFO::pszPatientID, 20},
                  {G::IDC_FIRST_NAME, &_S_PATIENT_INFO::pszFirstName, 40},
                  {G::IDC_MIDDLE_INITIAL, &_S_PATIENT_INFO::pszMiddleInitial, 1},
                  {G::IDC_LAST_NAME, &_S_PATIENT_INFO::pszLastName, 40},
                  {G::IDC_ADDR_LINE1, &_S_PATIENT_INFO::pszAddrLine1, 40},
                  {G::IDC_ADDR_LINE2, &_S_PATIENT_INFO::pszAddrLine2, 40},
                  {G::IDC_CITY, &_S_PATIENT_INFO::pszCity, 40},
                  {G::IDC_STATE_OR_PROV, &_S_PATIENT_INFO::pszStateOrProv, 40},
                  {G::IDC_POSTAL_CODE, &_S_PATIENT_INFO::pszPostalCode, 10},
                  {G::IDC_COUNTRY, &_S_PATIENT_INFO::pszCountry, 40},
                  {G::IDC_PHONE, &_S_PATIENT_INFO::pszPhone, 25}};
    // Ten characters five times over make 50, more than the longest field takes, so every field
    // has to cut. The middle initial keeps "Å", the postal code one whole run of ten, and the
    // phone two runs and "ÅçøÜé".
    const QString typed = QString("ÅçøÜé12345").repeated(5);
    auto patient = Patient();
    auto page = Page(patient.Get());
    for (const auto& f : fields) Type(Site(*page, f.id), typed.toStdString());
    // The fraction 0.6 is 14:24, and the stored date is expected without it.
    SetBorn(*page, Date(1961, 7, 9, 0.6)); // with a time of day
    ASSERT_EQ(page->ValidatePage(), 0);
    const std::uint32_t id = ApplyAndSave(*page, patient.Get());
    ASSERT_NE(id, 0u);
    CPatientInfoHolder stored;
    Stored(id, stored);
    for (const auto& f : fields)
        EXPECT_EQ(QString::fromStdString(platform::com::BstrToUtf8(stored.Get().*f.field)), typed.left(f.length))
            << f.id;
    EXPECT_EQ(stored->dtDateOfBirth, Date(1961, 7, 9));
    EXPECT_EQ(ErrorLog(), "");
}

// What the page refuses, what it tells, where it puts the focus.
struct RefusalCase {
    const char* name;
    const char* first;
    const char* last;
    bool badDate;
    // The messages expected, in order; when the list is empty, no answer is queued either.
    std::vector<std::string> told;
    int focus; // 0: accepted
    bool held = false; // another program holds the database while OK checks the page
};

// GoogleTest prints a parameter through this function, so a failure shows the case's name instead
// of the struct's raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class GeneralPageRefusals : public GeneralPage, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(GeneralPageRefusals, TellWhyAndFocusTheField)
{
    const RefusalCase& c = GetParam();
    // A stored patient Ann Smith, born 1970-01-02.
    {
        // Each case starts with this patient in the store, so that an entry can clash with it. The
        // block ends its page and patient object before the entry under test begins.
        auto other = Patient();
        auto page = Page(other.Get());
        SetText(*page, G::IDC_FIRST_NAME, "Ann");
        SetText(*page, G::IDC_LAST_NAME, "Smith");
        SetBorn(*page, Date(1970, 1, 2));
        ASSERT_EQ(page->ValidatePage(), 0);
        ASSERT_NE(ApplyAndSave(*page, other.Get()), 0u);
    }
    auto patient = Patient();
    auto page = Page(patient.Get());
    SetText(*page, G::IDC_FIRST_NAME, c.first);
    SetText(*page, G::IDC_LAST_NAME, c.last);
    // This case is picked by its name, so renaming it in the list below would give it the 2nd, the
    // stored patient's birthday, and turn it into a clash. The std::string makes this a comparison
    // of text, not of pointers.
    SetBorn(*page, Date(1970, 1, c.name == std::string("OtherBirthDate") ? 3 : 2));
    // A DATE can't express 31 February, so the month and the day are put into the field
    // separately.
    if (c.badDate) {
        Site(*page, G::IDC_DATE_OF_BIRTH)->Driver().Put(PelControlsLib::PelDEditDisp::Month, Variant(SHORT(2)));
        Site(*page, G::IDC_DATE_OF_BIRTH)->Driver().Put(PelControlsLib::PelDEditDisp::Day, Variant(SHORT(31)));
    }
    std::vector<std::string> shown;
    if (!c.told.empty()) AnswerMessage(shown);
    int result = 0;
    {
        // The other program is started only for the case that needs it. It takes its exclusive
        // lock after the patient above is stored and the page is open, so the lock meets only the
        // check and its message. The rollback then ends the lock without changing anything.
        std::optional<beacon::testing::OtherDatabaseProgram> other;
        if (c.held) {
            other.emplace(installation.DatabasePath());
            ASSERT_EQ((*other)("sql BEGIN EXCLUSIVE"), "ok");
        }
        result = page->ValidatePage();
        if (result != 0) page->ShowValidationError();
        if (other) {
            EXPECT_EQ((*other)("sql ROLLBACK"), "ok");
        }
    }
    // For an accepted entry both lists are empty, so this also shows that no message was recorded.
    EXPECT_EQ(shown, c.told);
    // The page keeps what was typed.
    EXPECT_EQ(Text(*page, G::IDC_FIRST_NAME), c.first);
    EXPECT_EQ(Text(*page, G::IDC_LAST_NAME), c.last);
    if (c.focus == 0) {
        EXPECT_EQ(result, 0);
        // Accepted must also mean storable: the entry is saved and has to get an id.
        EXPECT_NE(ApplyAndSave(*page, patient.Get()), 0u);
    } else {
        EXPECT_NE(result, 0);
        ASSERT_NE(page->focusWidget(), nullptr);
        // The focus sits on a widget inside the control's site, so the test asks whether the site
        // contains it.
        EXPECT_TRUE(Site(*page, c.focus)->isAncestorOf(page->focusWidget())) << c.focus;
    }
    // An answer still queued would mean that the expected message never opened.
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and hold only letters, digits and underscores. The case with the held database has entries that
// would otherwise pass, so its refusal comes from the lock alone.
INSTANTIATE_TEST_SUITE_P(
    Entries, GeneralPageRefusals,
    ::testing::Values(
        RefusalCase{"BadDate", "Bob", "Jones", true, {"Date: Please enter a valid date."}, G::IDC_DATE_OF_BIRTH},
        RefusalCase{"NoNames", "", "", false, {"Required Field: First Name must be filled in."}, G::IDC_FIRST_NAME},
        RefusalCase{"NoLastName", "Bob", "", false, {"Required Field: Last Name must be filled in."}, G::IDC_LAST_NAME},
        RefusalCase{"SameIdentity",
                    "Ann",
                    "Smith",
                    false,
                    {"Patient: A patient with the same name and date of birth already exists."},
                    G::IDC_FIRST_NAME},
        RefusalCase{"OtherBirthDate", "Ann", "Smith", false, {}, 0},
        RefusalCase{"DatabaseHeldByAnotherProgram",
                    "Bob",
                    "Jones",
                    false,
                    {"Not Stored: The change could not be stored: the database is in use by another program. Nothing "
                     "of it was stored, and the screens show the data as stored.\n\nClose that program, then try "
                     "again."},
                    G::IDC_FIRST_NAME,
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

// The page keeps up to four physicians; Edit and Remove need one selected.
TEST_F(GeneralPage, FourPhysiciansTurnAddOffAndRemovingOneTurnsItOn)
{
    std::vector<std::uint32_t> ids;
    // Five are stored, one more than the page keeps, so the picker still has a choice when the
    // fourth is added.
    for (const char* last : {"Ames", "Bell", "Cole", "Dunn", "Eads"}) ids.push_back(Store({"Dr.", "X", last}));
    auto patient = Patient();
    auto page = Page(patient.Get());
    // Picks the physicians through the picker, which never lists an assigned one.
    std::vector<std::vector<std::string>> offered;
    for (int i = 0; i < 4; ++i) {
        // The click on Add opens the picker, so its answer is queued first. The rows are noted
        // before Select is clicked, because that ends the picker.
        answers->Push([&offered](QDialog& shown) {
            auto& picker = static_cast<CDlgSelectPhysician&>(shown);
            std::vector<std::string> rows;
            for (std::size_t r = 0; r < picker.Grid()->Store().size(); ++r)
                rows.push_back(picker.Grid()->Store().Cell(r, 0));
            offered.push_back(rows);
            Click(picker, CDlgSelectPhysician::IDC_SELECT); // the first one offered
        });
        Click(*page, G::IDC_ADD_PHYSICIAN);
    }
    ASSERT_EQ(offered.size(), 4u);
    // With Ames, Bell and Cole assigned, the fourth picker offers only the other two.
    EXPECT_EQ(offered[3], (std::vector<std::string>{"Dunn, X", "Eads, X"}));
    EXPECT_EQ(page->AssignedPhysicians(), (std::vector<std::uint32_t>{ids[0], ids[1], ids[2], ids[3]}));
    // The Add command exists both as a button and in the grid's context menu, and the two must
    // turn on and off together.
    QMenu* menu = page->Grid()->GetContextSubMenu();
    EXPECT_FALSE(Enabled(*page, G::IDC_ADD_PHYSICIAN));
    EXPECT_FALSE(FindMenuCommand(*menu, G::ID_ADD_PHYSICIAN)->isEnabled());
    // Grid rows count from 1, so row 2 is Bell, and ids[1] is the one missing from the list
    // afterwards.
    page->Grid()->SelectRow(2);
    Click(*page, G::IDC_REMOVE_PHYSICIAN);
    EXPECT_TRUE(Enabled(*page, G::IDC_ADD_PHYSICIAN));
    EXPECT_TRUE(FindMenuCommand(*menu, G::ID_ADD_PHYSICIAN)->isEnabled());
    EXPECT_EQ(page->AssignedPhysicians(), (std::vector<std::uint32_t>{ids[0], ids[2], ids[3]}));
    EXPECT_EQ(answers->Unanswered(), 0u);
}

TEST_F(GeneralPage, WithoutPhysiciansEditAndRemoveAreOffAndTheFocusGoesToAdd)
{
    const std::uint32_t ames = Store({"Dr.", "X", "Ames"});
    auto patient = Patient();
    auto page = Page(patient.Get());
    answers->Push([](QDialog& picker) { Click(picker, CDlgSelectPhysician::IDC_SELECT); });
    Click(*page, G::IDC_ADD_PHYSICIAN);
    ASSERT_EQ(page->AssignedPhysicians(), std::vector<std::uint32_t>{ames});
    // No row was selected by the test, so the page itself must have selected the physician it just
    // added.
    EXPECT_TRUE(Enabled(*page, G::IDC_EDIT_PHYSICIAN) && Enabled(*page, G::IDC_REMOVE_PHYSICIAN));
    // Removing the only physician turns off the very button that has the focus. The focus is put
    // there first to show that the page moves it on to Add.
    Site(*page, G::IDC_REMOVE_PHYSICIAN)->ControlWidget()->setFocus();
    Click(*page, G::IDC_REMOVE_PHYSICIAN);
    EXPECT_FALSE(Enabled(*page, G::IDC_EDIT_PHYSICIAN));
    EXPECT_FALSE(Enabled(*page, G::IDC_REMOVE_PHYSICIAN));
    ASSERT_NE(page->focusWidget(), nullptr);
    EXPECT_TRUE(Site(*page, G::IDC_ADD_PHYSICIAN)->isAncestorOf(page->focusWidget()));
}

// Assignments and removals reach the patient only when the page is applied:
// a patient saved without it keeps its physicians as stored.
TEST_F(GeneralPage, PhysicianChangesWaitForApply)
{
    const std::uint32_t ames = Store({"Dr.", "X", "Ames"});
    const std::uint32_t bell = Store({"Dr.", "X", "Bell"});
    std::uint32_t id = 0;
    {
        auto patient = Patient();
        auto page = Page(patient.Get());
        SetText(*page, G::IDC_FIRST_NAME, "Ann");
        SetText(*page, G::IDC_LAST_NAME, "Smith");
        answers->Push([](QDialog& picker) { Click(picker, CDlgSelectPhysician::IDC_SELECT); });
        Click(*page, G::IDC_ADD_PHYSICIAN);
        id = ApplyAndSave(*page, patient.Get());
    }
    // The later steps compare against this state, so the test stops here if Ames wasn't stored.
    ASSERT_EQ(StoredPhysicians(id), std::vector<std::uint32_t>{ames});
    // Adds Bell (the one the picker offers) and removes Ames.
    auto addBellRemoveAmes = [this, bell](G& page) {
        answers->Push([](QDialog& picker) { Click(picker, CDlgSelectPhysician::IDC_SELECT); });
        Click(page, G::IDC_ADD_PHYSICIAN);
        // Ames was loaded with the patient and stands in row 1; Bell was added after it.
        page.Grid()->SelectRow(1);
        Click(page, G::IDC_REMOVE_PHYSICIAN);
        EXPECT_EQ(page.AssignedPhysicians(), std::vector<std::uint32_t>{bell});
    };
    {
        // Cancelled: the patient is saved without the page.
        auto patient = Patient(id);
        auto page = Page(patient.Get());
        addBellRemoveAmes(*page);
        // The page already lists only Bell, but ApplyToPatient isn't called, so this save must
        // leave Ames in the store.
        EXPECT_EQ(patient->Save(), S_OK);
    }
    EXPECT_EQ(StoredPhysicians(id), std::vector<std::uint32_t>{ames});
    {
        // The same changes applied are stored.
        auto patient = Patient(id);
        auto page = Page(patient.Get());
        addBellRemoveAmes(*page);
        ApplyAndSave(*page, patient.Get());
    }
    EXPECT_EQ(StoredPhysicians(id), std::vector<std::uint32_t>{bell});
    EXPECT_EQ(ErrorLog(), "");
}

// What the page paints for a stored patient: its fields as loaded (a field
// with text shows ink, an empty one none) and its physicians' rows.
TEST_F(GeneralPage, ThePagePaintsItsFieldsAsLoadedAndThePhysicianRows)
{
    const std::uint32_t baker = Store({"Dr.", "Tom", "Baker"});
    auto stored = Patient();
    {
        // The record is written to the patient object directly, not through a page, so the test
        // depends only on how the page loads and paints.
        platform::com::ComPtr<IPatient> personal;
        ASSERT_EQ(stored.As(personal), S_OK);
        // The record only borrows these strings, so they must live until PutPatientInfo has
        // returned. The members left at zero give the empty fields checked below.
        platform::com::Bstr first("Ann"), last("Lee"), city("Springfield");
        _S_PATIENT_INFO info{};
        info.pszFirstName = first.Get();
        info.pszLastName = last.Get();
        info.pszCity = city.Get();
        info.dtDateOfBirth = Date(1970, 1, 2);
        ASSERT_EQ(personal->PutPatientInfo(&info), S_OK);
        platform::com::ComPtr<IPatientPhysicians> physicians;
        ASSERT_EQ(stored.As(physicians), S_OK);
        ASSERT_EQ(physicians->AssignPhysician(baker), S_OK);
    }
    // The save comes after both the record and the assignment, so that the patient opened next has
    // both.
    const std::uint32_t id = Save(stored.Get());
    auto patient = Patient(id);
    auto page = Page(patient.Get());
    page->resize(800, 500);
    auto ink = [&page](int id) {
        QWidget* field = Site(*page, id);
        const QImage shot = field->grab().toImage();
        // The area leaves out a few pixels at each edge to keep the field's border from counting
        // as ink. The pixel at (3, 3), just inside the border, supplies the background colour, and
        // a width of 0 means that nothing was painted.
        return beacon_testing::InkBox(shot, shot.rect().adjusted(3, 3, -4, -4), shot.pixel(3, 3)).width();
    };
    for (int field : {G::IDC_FIRST_NAME, G::IDC_LAST_NAME, G::IDC_CITY, G::IDC_DATE_OF_BIRTH})
        EXPECT_GT(ink(field), 0) << field;
    for (int field : {G::IDC_PATIENT_ID, G::IDC_ADDR_LINE1, G::IDC_PHONE}) EXPECT_EQ(ink(field), 0) << field;
    const QImage shot = page->Grid()->grab().toImage();
    // Rows and columns count from 1 here: the first column shows the name as "last, first", the
    // second the title.
    patient_testing::ExpectCellText(shot, *page->Grid(), 1, 1, "Baker, Tom");
    patient_testing::ExpectCellText(shot, *page->Grid(), 1, 2, "Dr.");
}

} // namespace

namespace {

// The date of birth in the user's locale: the label names the order the
// field takes, and digits typed in that order are the date stored.
struct BirthEntryCase {
    const char* name;
    const char* locale;
    const char* label;
    const char* typed; // 23 April 1961 in the locale's order
};

class BirthEntry : public GeneralPage, public ::testing::WithParamInterface<BirthEntryCase> {};

TEST_P(BirthEntry, TheLabelShowsTheOrderTheFieldTakes)
{
    const BirthEntryCase& c = GetParam();
    // The locale is set before the page is built, so that the label and the field both start out
    // with it, and it stays in force until the page is gone.
    const beacon::testing::ScopedEnv locale("LC_ALL", c.locale);
    platform::sys::ScopedClock clock(Date(2026, 3, 14, 0.25));
    auto patient = Patient();
    auto page = Page(patient.Get());
    EXPECT_EQ(page->findChild<QLabel*>("label1483")->text().toStdString(), c.label);
    QWidget* born = Site(*page, G::IDC_DATE_OF_BIRTH)->ControlWidget();
    // Qt gives the keyboard focus only to a widget in the active window, so the page is activated
    // before the field is focused and typed into.
    page->activateWindow();
    born->setFocus(); // selects the first field
    QTest::keyClicks(born, c.typed);
    EXPECT_EQ(std::floor(Born(*page)), Date(1961, 4, 23));
}

// Each entry spells 23 April 1961 in its own order. As 23 can't be a month, a field that swapped
// day and month could not arrive at the same date. The German entry types the separators too,
// while the others type digits alone.
INSTANTIATE_TEST_SUITE_P(Locales, BirthEntry,
                         ::testing::Values(BirthEntryCase{"US", "en_US.UTF-8", "Date of birth (MM/DD/YYYY)", "04231961"},
                                           BirthEntryCase{"UK", "en_GB.UTF-8", "Date of birth (DD/MM/YYYY)", "23041961"},
                                           BirthEntryCase{"German", "de_DE.UTF-8", "Date of birth (DD.MM.YYYY)",
                                                          "23.04.1961"},
                                           BirthEntryCase{"Swedish", "sv_SE.UTF-8", "Date of birth (YYYY-MM-DD)",
                                                          "19610423"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The physicians' label lies just above their list, in the patient sheet
// and in the new-patient wizard, where the page is taller than the list needs.
TEST_F(GeneralPage, ThePhysiciansLabelLiesJustAboveTheirList)
{
    // The flag is passed to the editor to choose between the two frames, and each frame has its
    // own id for Cancel.
    struct Case {
        const char* what;
        BOOL sheet;
        int cancel;
    } cases[] = {
        {"patient sheet", TRUE, CPatientInfoButtonsRight::IDC_CANCEL},
        {"new-patient wizard", FALSE, CPatientSetupButtonsRight::IDC_CANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto patient = Patient();
        // The editor keeps the dialog open until it is answered, so the page can be examined only
        // from inside this handler, which is queued beforehand and ends the dialog with Cancel.
        answers->Push([&](QDialog& dialog) {
            auto* frame = dynamic_cast<COrvPropertySheetBase*>(&dialog);
            ASSERT_NE(frame, nullptr);
            auto* page = dynamic_cast<G*>(frame->GetActivePage());
            ASSERT_NE(page, nullptr);
            // Pending layout events are handled first, so that the positions measured next are the
            // final ones.
            QApplication::processEvents();
            patient_testing::ExpectLabelJustAbove(page->findChild<QLabel*>("label1653"), page->Grid());
            // The sheet keeps its Cancel button in a panel on the right, while the wizard's is
            // looked up from the dialog itself.
            QWidget* buttons = c.sheet ? static_cast<QWidget*>(frame->GetRightPanel()) : &dialog;
            Click(*buttons, c.cancel);
        });
        CPatientInfoEditor(&context).Edit(patient.Get(), systemData.Get(), c.sheet);
        EXPECT_EQ(answers->Unanswered(), 0u);
    }
}

} // namespace
