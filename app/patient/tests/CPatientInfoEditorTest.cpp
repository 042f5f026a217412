// The patient editor on the real stores: a stored patient gets the sheet
// titled with the name, a new one the wizard; what confirming and
// cancelling leave in the patient object and the database.
#include "PhysicianFixture.h"

#include "app/patient/CDlgPatientGenProp.h"
#include "app/patient/CPatientInfoButtonsRight.h"
#include "app/patient/CPatientInfoEditor.h"
#include "app/patient/CPatientSetupButtonsRight.h"
#include "app/shell/sheets/COrvPropertySheetBase.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/Variant.h"
#include "testing/DatabaseSnapshot.h"

#include <QTest>

namespace {

using platform::ui::ControlSite;
using VELMETAPATIENTLib::IMetaPatient;
using VELMETAPATIENTLib::IPatient;

// A control is found by its id written in decimal as object name, at any depth below `dialog`. The
// result is null when there is none, and Click and SetText use it unchecked.
ControlSite* Site(const QWidget& dialog, int id) { return dialog.findChild<ControlSite*>(QString::number(id)); }

void Click(const QWidget& dialog, int id)
{
    // The click lands near the control's top left corner, not its centre.
    QTest::mouseClick(Site(dialog, id)->ControlWidget(), Qt::LeftButton, {}, QPoint(5, 5));
}

void SetText(const QWidget& dialog, int id, const std::string& text)
{
    // The text is set through the control's property, so no key events are sent.
    Site(dialog, id)->Driver().Put(PelControlsLib::PelMEditDisp::_Text, platform::com::Variant(text));
}

class PatientEditor : public patient_testing::PhysicianFixture {
protected:
    void SetUp() override
    {
        PhysicianFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the setup would carry on here.
        if (HasFatalFailure()) return;
        ASSERT_EQ(systemData.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData), S_OK);
    }
    // A stored patient with the names; its id.
    std::uint32_t StoredPatient(const char* first, const char* middle, const char* last)
    {
        auto patient = NewPatient<IMetaPatient>();
        platform::com::ComPtr<IPatient> personal;
        // EXPECT rather than ASSERT throughout, because a fatal assertion can't be used in a
        // function that returns a value.
        EXPECT_EQ(patient->OpenNew(), S_OK);
        EXPECT_EQ(patient.As(personal), S_OK);
        // These must outlive the PutPatientInfo call, since `info` holds only their raw pointers.
        platform::com::Bstr f(first), m(middle), l(last);
        VELMETAPATIENTLib::_S_PATIENT_INFO info{};
        info.pszFirstName = f.Get();
        info.pszMiddleInitial = m.Get();
        info.pszLastName = l.Get();
        info.dtDateOfBirth = 25000; // 1968-06-10
        EXPECT_EQ(personal->PutPatientInfo(&info), S_OK);
        EXPECT_EQ(patient->Save(), S_OK);
        CPatientInfoHolder stored;
        // `info` went in without an id, so the record is read back after Save to learn it.
        EXPECT_EQ(personal->GetPatientInfo(&stored.Get()), S_OK);
        return stored->orvyPatientID;
    }
    platform::com::ComPtr<IUnknown> systemData;
};

TEST_F(PatientEditor, AStoredPatientGetsTheSheetTitledWithItsName)
{
    // A middle initial is shown with a full stop, and an empty one leaves a single space between
    // the names.
    const struct {
        const char* middle;
        const char* title;
    } cases[] = {{"", "Patient Information - Ann Lee"}, {"Q", "Patient Information - Ann Q. Lee"}};
    for (const auto& c : cases) {
        const std::uint32_t id = StoredPatient("Ann", c.middle, "Lee");
        // A fresh object opened by id, so the title comes from what was stored.
        auto patient = NewPatient<IMetaPatient>();
        ASSERT_EQ(patient->Open(id), S_OK);
        QString title;
        // Pushed before Edit, which runs the dialog and returns only once it is closed.
        answers->Push([&](QDialog& sheet) {
            // Read before the last name is changed, hence "Lee" in the title but "Leigh" in the
            // record.
            title = sheet.windowTitle();
            SetText(sheet, CDlgPatientGenProp::IDC_LAST_NAME, "Leigh");
            // The sheet's OK button is looked up in its right panel, while the wizard's buttons
            // below are found from the wizard itself.
            Click(*dynamic_cast<COrvPropertySheetBase&>(sheet).GetRightPanel(), CPatientInfoButtonsRight::IDC_OK);
        });
        EXPECT_EQ(CPatientInfoEditor(&context).Edit(patient.Get(), systemData.Get(), TRUE), TRUE);
        EXPECT_EQ(title.toStdString(), c.title);
        platform::com::ComPtr<IPatient> personal;
        ASSERT_EQ(patient.As(personal), S_OK);
        CPatientInfoHolder record;
        ASSERT_EQ(personal->GetPatientInfo(&record.Get()), S_OK);
        EXPECT_EQ(platform::com::BstrToUtf8(record->pszLastName), "Leigh"); // in the object, saved by the caller
    }
}

// A new patient gets the wizard; Cancel stores no patient, Finish fills the object.
TEST_F(PatientEditor, ANewPatientGetsTheWizard)
{
    Measurement(); // the display units, as the program holds them by now
    // Taken once, ahead of both passes, so neither OpenNew, Cancel nor Finish may alter the
    // database.
    const std::string before = beacon_testing::DatabaseSnapshot(Database());
    for (bool finish : {false, true}) {
        auto patient = NewPatient<IMetaPatient>();
        ASSERT_EQ(patient->OpenNew(), S_OK);
        QString title;
        answers->Push([&](QDialog& wizard) {
            title = wizard.windowTitle();
            SetText(wizard, CDlgPatientGenProp::IDC_FIRST_NAME, "Nia");
            SetText(wizard, CDlgPatientGenProp::IDC_LAST_NAME, "Newman");
            Click(wizard, finish ? CPatientSetupButtonsRight::IDC_NEXT : CPatientSetupButtonsRight::IDC_CANCEL);
            // On to the last page, where Next is Finish.
            const int pages = dynamic_cast<COrvPropertySheetBase&>(wizard).GetPageCount();
            // The click above already left the first page, so pages - 1 more follow: with 4 pages,
            // two reach the last page and the third finishes.
            for (int page = 1; finish && page < pages; ++page) Click(wizard, CPatientSetupButtonsRight::IDC_NEXT);
        });
        EXPECT_EQ(CPatientInfoEditor(&context).Edit(patient.Get(), systemData.Get(), FALSE), finish ? TRUE : FALSE);
        EXPECT_EQ(title.toStdString(), "New Patient - General");
        EXPECT_EQ(beacon_testing::DatabaseSnapshot(Database()), before); // the editor saves nothing itself
        platform::com::ComPtr<IPatient> personal;
        ASSERT_EQ(patient.As(personal), S_OK);
        CPatientInfoHolder record;
        ASSERT_EQ(personal->GetPatientInfo(&record.Get()), S_OK);
        // After Cancel the typed name has not reached the object either.
        EXPECT_EQ(platform::com::BstrToUtf8(record->pszLastName), finish ? "Newman" : "");
    }
    // Nothing left over means the wizard really came up in both passes.
    EXPECT_EQ(answers->Unanswered(), 0u);
}

TEST_F(PatientEditor, ANullPatientIsRefused)
{
    // Caught by hand, so that the error's code can be checked as well as its type.
    try {
        CPatientInfoEditor(&context).Edit(nullptr, systemData.Get(), TRUE);
        ADD_FAILURE() << "no error raised";
    } catch (const platform::com::ComError& error) {
        EXPECT_EQ(error.Code(), E_POINTER);
    }
    // The refusal comes before any dialog is shown.
    EXPECT_TRUE(answers->Titles().empty());
}

} // namespace
