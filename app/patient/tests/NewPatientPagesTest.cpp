// A new patient made through the patient document, as the patient list's
// New makes one: the wizard shows the five pages in order and no meters
// page, and Finish stores every page's values, read back field by field.
#include "PageControls.h"
#include "PatientPageFixture.h"

#include "app/patient/CDlgPatientEvents.h"
#include "app/patient/CDlgPatientGenProp.h"
#include "app/patient/CDlgPatientInsulins.h"
#include "app/patient/CDlgPatientTargets.h"
#include "app/patient/CDlgPatientTimeBlocks.h"
#include "app/patient/CPatientSetupButtonsRight.h"
#include "app/shell/grids/CListBoxGrid.h"
#include "app/shell/sheets/COrvPropertySheetBase.h"
#include "app/shell/views/CDocPatient.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "testing/ScopedEnv.h"

#include <QTest>

#include <typeinfo>

namespace {

using namespace patient_testing;
using namespace VELMETAPATIENTLib;

class NewPatientPages : public PatientPageFixture {};

TEST_F(NewPatientPages, TheWizardStoresEveryPageAndHasNoMetersPage)
{
    beacon::testing::ScopedEnv user("LC_ALL", "en_US.UTF-8");
    Measurement();
    // What a new patient holds before the pages change it.
    auto fresh = NewPatient<IMetaPatient>();
    ASSERT_EQ(fresh->OpenNew(), S_OK);
    _S_TARGET_INFO target{};
    target.eMeasParam = VELORVIADATALib::PARAM_BG;
    ASSERT_EQ(fresh.As<IPersonalGoals>()->GetTarget(&target), S_OK);
    _S_WORKDAYS days{};
    ASSERT_EQ(fresh.As<IWorkdays>()->GetWorkdays(&days), S_OK);
    std::int32_t usedInsulin = 0;
    {
        _S_PATIENT_INSULIN* places = nullptr;
        std::int16_t count = 0;
        ASSERT_EQ(fresh.As<IPatientInsulins>()->GetInsulinsInfo(&usedInsulin, &places, &count), S_OK);
        for (std::int16_t i = 0; i < count; ++i) SysFreeString(places[i].pszInsAbbr);
        CoTaskMemFree(places);
    }

    std::vector<std::string> pages;
    answers->Push([&](QDialog& wizard) {
        auto& frame = dynamic_cast<COrvPropertySheetBase&>(wizard);
        for (int i = 0; i < frame.GetPageCount(); ++i) pages.push_back(typeid(*frame.GetPage(i)).name());
        auto next = [&] { Click(*frame.GetRightPanel(), CPatientSetupButtonsRight::IDC_NEXT); };
        SetEditText(wizard, CDlgPatientGenProp::IDC_FIRST_NAME, "Nova");
        SetEditText(wizard, CDlgPatientGenProp::IDC_LAST_NAME, "Neumann");
        next();
        SetEditText(*frame.GetActivePage(), CDlgPatientTargets::IDC_HIGH, "222");
        next();
        Click(*frame.GetActivePage(), CDlgPatientInsulins::IDC_USES_INSULIN);
        next();
        SetEditText(*frame.GetActivePage(), CDlgPatientTimeBlocks::kStartIds[0], "6:10 AM");
        Click(*frame.GetActivePage(), CDlgPatientTimeBlocks::kDayOffIds[0]); // Monday
        next();
        auto* events = dynamic_cast<CDlgPatientEvents*>(frame.GetActivePage());
        ASSERT_NE(events, nullptr);
        Click(*events, CDlgPatientEvents::IDC_REMOVE_ALL);
        events->AvailableList()->SelectRow(2);
        Click(*events, CDlgPatientEvents::IDC_ADD);
        next(); // Finish
    });
    CDocPatient document(&context);
    document.SetAutoDelete(false);
    ASSERT_EQ(document.NewDocument(), TRUE);
    const std::vector<std::string> expectedPages{
        typeid(CDlgPatientGenProp).name(), typeid(CDlgPatientTargets).name(), typeid(CDlgPatientInsulins).name(),
        typeid(CDlgPatientTimeBlocks).name(), typeid(CDlgPatientEvents).name()};
    EXPECT_EQ(pages, expectedPages);

    CPatientInfoHolder info;
    ASSERT_EQ(document.GetMetaPatient().As<IPatient>()->GetPatientInfo(&info.Get()), S_OK);
    const std::uint32_t id = info->orvyPatientID;
    ASSERT_NE(id, 0u);
    auto stored = Patient(id);
    CPatientInfoHolder record;
    ASSERT_EQ(stored.As<IPatient>()->GetPatientInfo(&record.Get()), S_OK);
    EXPECT_EQ(platform::com::BstrToUtf8(record->pszFirstName), "Nova");
    EXPECT_EQ(platform::com::BstrToUtf8(record->pszLastName), "Neumann");

    _S_TARGET_INFO targets{};
    targets.eMeasParam = VELORVIADATALib::PARAM_BG;
    ASSERT_EQ(stored.As<IPersonalGoals>()->GetTarget(&targets), S_OK);
    EXPECT_EQ(targets.dHighLevel, 222);
    EXPECT_EQ(targets.dLowLevel, target.dLowLevel);
    EXPECT_EQ(targets.dHypoLevel, target.dHypoLevel);

    std::int32_t uses = 0;
    _S_PATIENT_INSULIN* insulins = nullptr;
    std::int16_t insulinCount = 0;
    ASSERT_EQ(stored.As<IPatientInsulins>()->GetInsulinsInfo(&uses, &insulins, &insulinCount), S_OK);
    EXPECT_EQ(uses != 0, usedInsulin == 0); // the check box was clicked
    for (std::int16_t i = 0; i < insulinCount; ++i) SysFreeString(insulins[i].pszInsAbbr);
    CoTaskMemFree(insulins);

    _S_TIME_BLOCK* blocks = nullptr;
    std::int16_t blockCount = 0;
    ASSERT_EQ(stored.As<ITimeBlocks>()->GetTimeBlocks(&blocks, &blockCount), S_OK);
    ASSERT_EQ(blockCount, 8);
    EXPECT_EQ(blocks[0].eTimeBlk, VELORVIADATALib::TMBLK_BEFORE_BFAST);
    EXPECT_EQ(std::lround(blocks[0].dtStartTime * 1440), 6 * 60 + 10);
    CoTaskMemFree(blocks);
    _S_WORKDAYS workdays{};
    ASSERT_EQ(stored.As<IWorkdays>()->GetWorkdays(&workdays), S_OK);
    days.bMonday = 0;
    EXPECT_EQ(std::make_tuple(workdays.bSunday, workdays.bMonday, workdays.bTuesday, workdays.bWednesday,
                              workdays.bThursday, workdays.bFriday, workdays.bSaturday),
              std::make_tuple(days.bSunday, days.bMonday, days.bTuesday, days.bWednesday, days.bThursday,
                              days.bFriday, days.bSaturday));

    VELORVIADATALib::_E_EVENT* events = nullptr;
    std::int16_t eventCount = 0;
    ASSERT_EQ(stored.As<IPatientEvents>()->GetEvents(&events, &eventCount), S_OK);
    EXPECT_EQ(eventCount, 1);
    CoTaskMemFree(events);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(ErrorLog(), "");
}

} // namespace
