// The physician record dialog on the real catalogue: what it opens with, how
// much each field takes, and what OK does with accepted and refused entries.
#include "PhysicianFixture.h"

#include "app/patient/CDlgPhysicianInfo.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Variant.h"
#include "platform/ui/MessageBox.h"
#include "testing/ShownPlace.h"

#include <QApplication>
#include <QScreen>
#include <QLabel>
#include <QTest>

namespace {

using patient_testing::Physician;
using platform::ui::ControlSite;
using D = CDlgPhysicianInfo;

// These ids belong to the message box, not the record dialog: AnswerMessage reads the text and the
// Help button through them and ends the box with Continue.
constexpr int kMessageText = 206, kMessageHelp = 201, kMessageContinue = 203;
// The order is shared by position with OpenCase::fields and with the stored and members arrays of
// the opening test, whose loops count to 12. A field added or moved here has to change in those
// places too.
const int kFieldIds[] = {D::IDC_TITLE,      D::IDC_FIRST_NAME,  D::IDC_LAST_NAME,     D::IDC_ADDR_LINE1,
                         D::IDC_ADDR_LINE2, D::IDC_CITY,        D::IDC_STATE_OR_PROV, D::IDC_POSTAL_CODE,
                         D::IDC_PHONE,      D::IDC_EMERG_PHONE, D::IDC_FAX,           D::IDC_EMAIL};

// A control is found by its object name, which is its id in decimal. findChild gives null for an
// id the dialog lacks and the helpers below use the result directly, so they need ids that exist.
ControlSite* Site(const QWidget& dialog, int id) { return dialog.findChild<ControlSite*>(QString::number(id)); }

std::string Text(const QWidget& dialog, int id)
{
    const platform::com::Variant text = Site(dialog, id)->Driver().Get(PelControlsLib::PelMEditDisp::_Text);
    return platform::com::BstrToUtf8(text.bstrVal);
}

// Sets the whole text as a property, without key events. The length test therefore types its
// characters and uses this only to empty the field first.
void SetText(const QWidget& dialog, int id, const std::string& text)
{
    Site(dialog, id)->Driver().Put(PelControlsLib::PelMEditDisp::_Text, platform::com::Variant(text));
}

void Click(const QWidget& dialog, int id)
{
    QTest::mouseClick(Site(dialog, id)->ControlWidget(), Qt::LeftButton, {}, QPoint(5, 5));
}

// What a shown message said: its title, its text, whether it offered Help.
struct Shown {
    std::string title, text;
    bool help = false;
};

class PhysicianRecord : public patient_testing::PhysicianFixture {
protected:
    // Answers the next message by recording it and pressing Continue.
    void AnswerMessage(std::vector<Shown>& shown)
    {
        // The handler runs later, inside the modal run of the message, and writes through the
        // reference, so the vector must outlive that run. It answers the next dialog in turn, so
        // it is pushed after the handler of the record dialog.
        answers->Push([&shown](QDialog& box) {
            const platform::com::Variant text =
                Site(box, kMessageText)->Driver().Get(PelControlsLib::PelStockDisp::Caption);
            // Help's visibility is read before Continue is pressed, because isVisible() is false
            // for a child of a closed window.
            shown.push_back({box.windowTitle().toStdString(), platform::com::BstrToUtf8(text.bstrVal),
                             Site(box, kMessageHelp)->isVisible()});
            Click(box, kMessageContinue);
        });
    }
};

struct OpenCase {
    const char* name;
    bool edit;
    const char* title;
    std::vector<std::string> fields; // in the order of kFieldIds
};

// GoogleTest prints a failing case through this function, giving its name instead of the bytes of
// the struct.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class PhysicianRecordOpens : public PhysicianRecord, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(PhysicianRecordOpens, WithItsTitleAndFields)
{
    const OpenCase& c = GetParam();
    CPhysicianInfoHolder record;
    record->orvyPhysicianID = 7;
    // Texts, members and kFieldIds run in parallel: index 1 is "Émile", pszFirstName and
    // IDC_FIRST_NAME. The accents show that text outside ASCII survives the way from UTF-8 to BSTR
    // and back.
    const char* stored[] = {"Prof.", "Émile", "Zola",  "1 Rue", "Étage 2", "Paris",
                            "IDF",   "75001", "555-1", "555-2", "555-3",   "ez@example.org"};
    BSTR _S_PHYSICIAN_INFO::*members[] = {
        &_S_PHYSICIAN_INFO::pszTitle,       &_S_PHYSICIAN_INFO::pszFirstName,  &_S_PHYSICIAN_INFO::pszLastName,
        &_S_PHYSICIAN_INFO::pszAddrLine1,   &_S_PHYSICIAN_INFO::pszAddrLine2,  &_S_PHYSICIAN_INFO::pszCity,
        &_S_PHYSICIAN_INFO::pszStateOrProv, &_S_PHYSICIAN_INFO::pszPostalCode, &_S_PHYSICIAN_INFO::pszPhone,
        &_S_PHYSICIAN_INFO::pszEmergPhone,  &_S_PHYSICIAN_INFO::pszFax,        &_S_PHYSICIAN_INFO::pszEmail};
    // Index 4 is the second address line. It stays null, so "Étage 2" never reaches the record and
    // the Edit case expects "" there.
    for (std::size_t i = 0; i < 12; ++i)
        if (i != 4) record.Get().*members[i] = platform::com::AllocBstr(stored[i]); // a null field shows empty
    D dialog(&context, nullptr, catalogue.Get());
    // Mode and record are set before OnInitDialog, which is called directly here so that the
    // fields can be read without a modal run.
    dialog.SetEditMode(c.edit);
    dialog.SetPhysicianRecord(&record.Get());
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.windowTitle().toStdString(), c.title);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(Text(dialog, kFieldIds[i]), c.fields[i]) << kFieldIds[i];
    EXPECT_EQ(dialog.findChild<QLabel*>("label1521")->text(), "First Name:");
    EXPECT_EQ(dialog.GetDefaultHelpContext(), 0x20000u + 1038u);
}

// Both cases get the same filled record. Edit shows it, while New ignores it and starts with "Dr."
// and eleven empty fields.
INSTANTIATE_TEST_SUITE_P(
    Modes, PhysicianRecordOpens,
    ::testing::Values(OpenCase{"New", false, "New Physician", {"Dr.", "", "", "", "", "", "", "", "", "", "", ""}},
                      OpenCase{"Edit",
                               true,
                               "Edit Physician",
                               {"Prof.", "Émile", "Zola", "1 Rue", "", "Paris", "IDF", "75001", "555-1", "555-2",
                                "555-3", "ez@example.org"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every field takes as many characters as the catalogue stores, a letter
// outside ASCII counting one like any other.
TEST_F(PhysicianRecord, EachFieldTakesItsLengthInCharacters)
{
    const std::pair<int, int> lengths[] = {{D::IDC_TITLE, 12},         {D::IDC_FIRST_NAME, 40},  {D::IDC_LAST_NAME, 40},
                                           {D::IDC_ADDR_LINE1, 40},    {D::IDC_ADDR_LINE2, 40},  {D::IDC_CITY, 40},
                                           {D::IDC_STATE_OR_PROV, 40}, {D::IDC_POSTAL_CODE, 10}, {D::IDC_PHONE, 25},
                                           {D::IDC_EMERG_PHONE, 25},   {D::IDC_FAX, 25},         {D::IDC_EMAIL, 40}};
    // Fifty characters exceed the longest limit of 40, so each field has to cut. Six of every ten
    // take two bytes in UTF-8: the 12 characters kept by the title are 20 bytes, so a limit
    // counted in bytes would cut too early and fail.
    const QString typed = QString("ÄöüßÉé0123").repeated(5); // 50 characters
    D dialog(&context, nullptr, catalogue.Get());
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    for (const auto& [id, length] : lengths) {
        // The title of a new physician opens with "Dr.", which would use up 3 of its 12 characters
        // if it were not emptied first.
        SetText(dialog, id, "");
        Type(Site(dialog, id), typed.toStdString());
        EXPECT_EQ(QString::fromStdString(Text(dialog, id)), typed.left(length)) << id;
    }
}

// OK on the entries: accepted ones fill the caller's record and end the
// dialog; refused ones are told and keep the dialog open with nothing stored.
struct OkCase {
    const char* name;
    Physician entered;
    // Holds at most one message, since the test pushes a single answer and looks only at the run
    // that follows the dialog's own.
    std::vector<Shown> told; // nothing: accepted
    int focus;               // the control given the focus after a refusal; 0: any
};

void PrintTo(const OkCase& c, std::ostream* os) { *os << c.name; }

class PhysicianRecordOk : public PhysicianRecord, public ::testing::WithParamInterface<OkCase> {};

TEST_P(PhysicianRecordOk, AcceptsOrTellsWhyNot)
{
    const OkCase& c = GetParam();
    // This stored physician is the one the SameIdentity cases collide with. The snapshot is taken
    // after it, so a later difference could come only from the dialog.
    ASSERT_NE(Store({"Dr.", "Ann", "Smith"}), 0u);
    const std::vector<std::string> before = Catalogue();
    CPhysicianInfoHolder record;
    record->orvyPhysicianID = 42;
    std::vector<Shown> shown;
    bool openAfterOk = false;
    QWidget* focus = nullptr;
    answers->Push([&](QDialog& shownDialog) {
        SetText(shownDialog, D::IDC_TITLE, c.entered.title);
        SetText(shownDialog, D::IDC_FIRST_NAME, c.entered.first);
        SetText(shownDialog, D::IDC_LAST_NAME, c.entered.last);
        SetText(shownDialog, D::IDC_CITY, "Bern");
        // The click returns after OK has been handled, with any message it raised already
        // answered, so the next lines see the state OK left behind.
        Click(shownDialog, D::IDC_OK);
        openAfterOk = shownDialog.isVisible();
        // Taken before Cancel closes the dialog. The pointer is still good after DoModal because
        // the widget belongs to the dialog object, which lives to the end of the test.
        focus = shownDialog.focusWidget();
        // A refused entry leaves the dialog running, and DoModal returns only once something ends
        // it. This is why refused cases expect the result 2.
        if (openAfterOk) Click(shownDialog, D::IDC_CANCEL);
    });
    // Pushed second, because the message opens from within the record dialog's run. An accepted
    // case pushes nothing, and a leftover answer would show as unanswered below.
    if (!c.told.empty()) AnswerMessage(shown);
    D dialog(&context, nullptr, catalogue.Get());
    dialog.SetPhysicianRecord(&record.Get());
    const int result = dialog.DoModal();

    EXPECT_EQ(answers->Unanswered(), 0u);
    // Stops the test on a mismatch, as the loop below indexes both lists with the same counter.
    ASSERT_EQ(shown.size(), c.told.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].title, c.told[i].title);
        EXPECT_EQ(shown[i].text, c.told[i].text);
        EXPECT_EQ(shown[i].help, c.told[i].help);
    }
    EXPECT_EQ(Catalogue(), before); // the dialog stores nothing itself
    // The runs as recorded: the record dialog, then the message with its id and inserts.
    ASSERT_EQ(answers->Runs().size(), 1 + c.told.size());
    EXPECT_EQ(answers->Runs()[0].id, std::uint32_t(D::IDD));
    if (!c.told.empty()) {
        const auto& message = answers->Runs()[1];
        // The expected title tells the two refusals apart: "Physician" is the duplicate, whose
        // message has no inserts, and otherwise it is the required field message, which has some.
        EXPECT_EQ(message.id, c.told[0].title == "Physician" ? D::MSG_PHYSICIAN_DATA_REJECTED : D::MSG_FIELD_REQUIRED);
        EXPECT_EQ(message.inserts.empty(), c.told[0].title == "Physician");
    }
    if (c.told.empty()) {
        EXPECT_EQ(result, 1);
        // OK fills in the texts but keeps the id the caller put in the record.
        EXPECT_EQ(record->orvyPhysicianID, 42u);
        EXPECT_EQ(platform::com::BstrToUtf8(record->pszFirstName), c.entered.first);
        EXPECT_EQ(platform::com::BstrToUtf8(record->pszLastName), c.entered.last);
        EXPECT_EQ(platform::com::BstrToUtf8(record->pszTitle), c.entered.title);
        EXPECT_EQ(platform::com::BstrToUtf8(record->pszCity), "Bern");
    } else {
        EXPECT_EQ(result, 2);
        EXPECT_TRUE(openAfterOk);
        if (c.focus != 0) {
            ASSERT_NE(focus, nullptr);
            // The focus sits on a widget inside the control's site, and isAncestorOf is false for
            // a widget and itself, so the test asks for containment and not equality.
            EXPECT_TRUE(Site(dialog, c.focus)->isAncestorOf(focus)) << c.focus;
        }
        EXPECT_EQ(record->pszFirstName, nullptr); // the caller's record is left alone
    }
    // A refusal is an ordinary outcome and leaves no entry in the error log.
    EXPECT_EQ(ErrorLog(), "");
}

// NoNames lacks both names but expects one message and the focus on the first name, so the first
// name is checked before the last and checking stops there. SameIdentityOtherCase shows that names
// are compared without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Entries, PhysicianRecordOk,
    ::testing::Values(OkCase{"Accepted", {"Dr.", "Anna", "Smith"}, {}, 0},
                      OkCase{"SameIdentity",
                             {"Dr.", "Ann", "Smith"},
                             {{"Physician", "A physician with the same name already exists.", false}},
                             0},
                      OkCase{"SameIdentityOtherCase",
                             {"DR.", "ann", "SMITH"},
                             {{"Physician", "A physician with the same name already exists.", false}},
                             0},
                      OkCase{"NoNames",
                             {"Dr.", "", ""},
                             {{"Required Field", "First Name must be filled in.", true}},
                             D::IDC_FIRST_NAME},
                      OkCase{"NoFirstName",
                             {"Dr.", "", "Jones"},
                             {{"Required Field", "First Name must be filled in.", true}},
                             D::IDC_FIRST_NAME},
                      OkCase{"NoLastName",
                             {"Dr.", "Bob", ""},
                             {{"Required Field", "Last Name must be filled in.", true}},
                             D::IDC_LAST_NAME}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Escape in the new-physician dialog is Cancel: the typed entry goes nowhere.
TEST_F(PhysicianRecord, EscapeIsCancel)
{
    CPhysicianInfoHolder record;
    bool focusInField = false;
    answers->Push([&](QDialog& shown) {
        shown.activateWindow();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // keys below have a target only after this wait succeeds.
        if (!QTest::qWaitForWindowActive(&shown)) return;
        Site(shown, D::IDC_FIRST_NAME)->ControlWidget()->setFocus();
        focusInField = Site(shown, D::IDC_FIRST_NAME)->isAncestorOf(QApplication::focusWidget());
        QTest::keyClicks(QApplication::focusWidget(), "Ann");
        // The key goes to the field's inner widget, not to the dialog, so the test also covers
        // Escape getting past the edit control.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    D dialog(&context, nullptr, catalogue.Get());
    dialog.SetPhysicianRecord(&record.Get());
    EXPECT_EQ(dialog.DoModal(), platform::ui::IDCANCEL);
    EXPECT_TRUE(focusInField);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(record->pszFirstName, nullptr);
}

// The dialog opens wholly on the screen, over the window that opened it,
// wherever that window stands: near the screen's bottom right corner too,
// where centring it on its owner would put its lower part off the screen.
TEST_F(PhysicianRecord, OpensWhollyOnTheScreenOverItsOwner)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The offsets come from the owner's size of 240 by 120: half of it centres the owner, the
    // whole of it puts the owner against the bottom right corner.
    const struct {
        const char* name;
        QPoint ownerAt; // from the screen's top left corner
    } cases[] = {{"centre", screen.center() - QPoint(120, 60)},
                 {"bottom right", screen.bottomRight() - QPoint(240, 120)},
                 {"top left", QPoint(0, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPhysicianInfoHolder record;
        // The callback runs the dialog with the placed owner as its parent, and the rectangles of
        // both come back for the checks below.
        const auto shown =
            beacon_testing::PlaceShown(*answers, screen.topLeft() + c.ownerAt, QSize(240, 120), [&](QWidget* owner) {
                D dialog(&context, owner, catalogue.Get());
                dialog.SetPhysicianRecord(&record.Get());
                EXPECT_EQ(dialog.DoModal(), platform::ui::IDCANCEL);
            });
        EXPECT_TRUE(screen.contains(shown.dialog)) << shown.dialog.x() << "," << shown.dialog.y();
        // Overlap is enough here, since a dialog shifted to stay on the screen is no longer
        // centred on its owner.
        EXPECT_TRUE(shown.dialog.intersects(shown.owner));
    }
}

} // namespace
