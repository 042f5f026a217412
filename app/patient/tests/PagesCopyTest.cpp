// What the targets, time blocks and meters pages copy into the scratch
// patient the sheet prints: the values on the page once it was shown, the
// stored ones when it never was.
#include "PageControls.h"
#include "PatientPageFixture.h"

#include "app/patient/CDlgPatientMeters.h"
#include "app/patient/CDlgPatientTargets.h"
#include "app/patient/CDlgPatientTimeBlocks.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "testing/ScopedEnv.h"

namespace {

using namespace patient_testing;
using namespace VELMETAPATIENTLib;

// SetUp saves one patient with known targets and a meter. Each test lets a page copy into an
// unsaved scratch patient, then reads that one back through its own interfaces.
class PagesCopy : public PatientPageFixture {
protected:
    void SetUp() override
    {
        PatientPageFixture::SetUp();
        // The time typed below, "4:45 AM", is in this locale's 12-hour form, so the locale is set
        // before a page is made.
        user = std::make_unique<beacon::testing::ScopedEnv>("LC_ALL", "en_US.UTF-8");
        Measurement();
        // A failed ASSERT leaves only the lambda: the patient is still saved, but gtest then does
        // not run the test's body.
        id = StoredPatient([](IMetaPatient& patient) {
            platform::com::ComPtr<IPersonalGoals> goals;
            ASSERT_EQ(patient.QueryInterface(IPersonalGoals::Iid, goals.ReleaseAndGetVoidAddress()), S_OK);
            // After the parameter come the high, low and hypo levels, in that order.
            _S_TARGET_INFO target{VELORVIADATALib::PARAM_BG, 190, 80, 60};
            ASSERT_EQ(goals->PutTarget(&target), S_OK);
            platform::com::ComPtr<IPatientMeters> meters;
            ASSERT_EQ(patient.QueryInterface(IPatientMeters::Iid, meters.ReleaseAndGetVoidAddress()), S_OK);
            // The record only points at these strings, so they must outlive the AddMeter call.
            platform::com::Bstr name("Home"), model("AC01"), serial("1000000001");
            _S_METER_INFO meter{name.Get(), model.Get(), serial.Get()};
            ASSERT_EQ(meters->AddMeter(&meter), S_OK);
        });
    }
    // A scratch patient as the sheet makes one for printing.
    platform::com::ComPtr<IMetaPatient> Scratch()
    {
        auto scratch = NewPatient<IMetaPatient>();
        EXPECT_EQ(scratch->OpenNew(), S_OK);
        return scratch;
    }
    static platform::com::ComPtr<IUnknown> Unknown(IMetaPatient* patient)
    {
        return platform::com::ComPtr<IUnknown>(patient);
    }

    // Held by the fixture and not by SetUp, so that the setting lasts through the test's body.
    std::unique_ptr<beacon::testing::ScopedEnv> user;
    std::uint32_t id = 0;
};

TEST_F(PagesCopy, TheTargetsCopiedAreThePagesOnceShownElseTheStoredOnes)
{
    // Each round has its own patient object, page and scratch patient, so nothing typed in one
    // reaches the other.
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        auto patient = Patient(id);
        std::unique_ptr<CDlgPatientTargets> page;
        if (shown) {
            // The edit is never saved, so a 200 in the scratch patient can only have come from the
            // page's control.
            page = ShownPage<CDlgPatientTargets>(patient.Get());
            SetEditText(*page, CDlgPatientTargets::IDC_HIGH, "200");
        } else {
            // OnInitDialog is not run here, as it is in ShownPage, so the copy has to come from
            // the stored patient.
            page = std::make_unique<CDlgPatientTargets>(&context, patient.Get());
        }
        auto scratch = Scratch();
        page->CopyToPatient(Unknown(scratch.Get()));
        _S_TARGET_INFO copied{};
        // GetTarget is told by this field which target to fill in.
        copied.eMeasParam = VELORVIADATALib::PARAM_BG;
        ASSERT_EQ(scratch.As<IPersonalGoals>()->GetTarget(&copied), S_OK);
        EXPECT_EQ(copied.dHighLevel, shown ? 200 : 190);
        EXPECT_EQ(copied.dLowLevel, 80);
        EXPECT_EQ(copied.dHypoLevel, 60);
    }
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(PagesCopy, TheTimeBlocksCopiedAreThePagesOnceShownElseTheStoredOnes)
{
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        auto patient = Patient(id);
        std::unique_ptr<CDlgPatientTimeBlocks> page;
        if (shown) {
            page = ShownPage<CDlgPatientTimeBlocks>(patient.Get());
            // The first block is stored as 5:30, so the typed time tells the page's value from the
            // stored one.
            SetEditText(*page, CDlgPatientTimeBlocks::kStartIds[0], "4:45 AM");
            Click(*page, CDlgPatientTimeBlocks::kWorkdayIds[6]); // Sunday
        } else {
            page = std::make_unique<CDlgPatientTimeBlocks>(&context, patient.Get());
        }
        // Read from the patient and not from the page, so the click on Sunday does not show here.
        _S_WORKDAYS stored{};
        ASSERT_EQ(patient.As<IWorkdays>()->GetWorkdays(&stored), S_OK);
        auto scratch = Scratch();
        page->CopyToPatient(Unknown(scratch.Get()));
        _S_TIME_BLOCK* blocks = nullptr;
        std::int16_t count = 0;
        ASSERT_EQ(scratch.As<ITimeBlocks>()->GetTimeBlocks(&blocks, &count), S_OK);
        ASSERT_EQ(count, 8);
        // Times are fractions of a day, and 1440 turns them into minutes: 4:45 is 285 and 5:30 is
        // 330. Rounding is needed because such fractions are seldom exact in a double.
        EXPECT_EQ(std::lround(blocks[0].dtStartTime * 1440), shown ? 4 * 60 + 45 : 5 * 60 + 30);
        CoTaskMemFree(blocks);
        _S_WORKDAYS copied{};
        ASSERT_EQ(scratch.As<IWorkdays>()->GetWorkdays(&copied), S_OK);
        // The click toggles the box, so this also counts on Sunday being off for a new patient.
        EXPECT_EQ(copied.bSunday != 0, shown ? true : stored.bSunday != 0);
        EXPECT_EQ(copied.bMonday != 0, stored.bMonday != 0);
    }
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(PagesCopy, TheMetersCopiedAreThePatients)
{
    auto patient = Patient(id);
    CDlgPatientMeters page(&context, patient.Get());
    auto scratch = Scratch();
    page.CopyToPatient(Unknown(scratch.Get()));
    _S_METER_INFO* meters = nullptr;
    std::int16_t count = 0;
    ASSERT_EQ(scratch.As<IPatientMeters>()->GetAssignedMeters(&meters, &count), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(platform::com::BstrToUtf8(meters[0].pszMeterName), "Home");
    EXPECT_EQ(platform::com::BstrToUtf8(meters[0].pszSerialNo), "1000000001");
    // The caller owns the strings as well as the array, and must free them first, while the array
    // still holds their pointers.
    SysFreeString(meters[0].pszMeterName);
    SysFreeString(meters[0].pszModel);
    SysFreeString(meters[0].pszSerialNo);
    CoTaskMemFree(meters);
    EXPECT_EQ(ErrorLog(), "");
}

} // namespace
