#pragma once
// The diary report's tests: the fixture patient (a year of diary records) on
// the real stores, a fixed clock, the module's satellite in US English, and
// a model initialised on the patient.
#include "reports/common/COrvControlModuleExt.h"
#include "reports/grid/src/CRptCmnDiaryData.h"

#include "platform/sys/Clock.h"
#include "testing/FixturePatient.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace diary_testing {

// Sets the display unit of `parameter` through a measurement object.
inline void PutDisplayUnit(IUnknown* measurement, VELORVIADATALib::_E_MEAS_PARAM parameter,
                           VELORVIADATALib::_E_UNIT_OF_MEAS unit)
{
    platform::com::ComPtr<VELORVIADATALib::IUnits> units;
    ASSERT_EQ(measurement->QueryInterface(VELORVIADATALib::IUnits::Iid, units.ReleaseAndGetVoidAddress()), S_OK);
    VELORVIADATALib::_S_MEAS_CATEGORY_UNIT chosen{parameter, unit};
    ASSERT_EQ(units->PutDisplayUnits(&chosen, 1), S_OK);
}

inline void PutBgDisplayUnit(IUnknown* measurement, VELORVIADATALib::_E_UNIT_OF_MEAS unit)
{
    PutDisplayUnit(measurement, VELORVIADATALib::PARAM_BG, unit);
}

// A number as the duration fields show it ("04").
inline std::string TwoDigits(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.2i", value);
    return text;
}

// Records at 1:00 to 4:00 AM of Monday 30 December 2024, the fixture's last
// day, with one to four doses: 12.5 U of insulin 3, 13.5 U of insulin 4,
// 14.5 U of 5, 15.5 U of 6; kept unsaved.
inline void AddRecordsOfOneToFourDoses(CRptCmnDiaryData& model)
{
    for (int doses = 1; doses <= 4; ++doses) {
        VELMETAPATIENTLib::_S_DIARY_DATA record = model.GetDefaultRecord();
        record.dtDateTime = platform::sys::MakeDate(2024, 12, 30, doses, 0, 0);
        record.bGValue = 140;
        for (int dose = 0; dose < doses; ++dose) {
            record.insDoses[dose].eInsulin = static_cast<VELORVIADATALib::_E_INSULIN>(3 + dose);
            record.insDoses[dose].dDose = 12.5 + dose;
        }
        ASSERT_NO_THROW(model.AddRecord(record, VELMETAPATIENTLib::MERGE_UNKNOWN));
    }
}

struct WidgetApplicationFirst {
    WidgetApplicationFirst() { beacon_testing::EnsureWidgetApplication(); }
};

class DiaryFixture : private WidgetApplicationFirst, public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fixture = new beacon::testing::FixturePatient(beacon::testing::FixturePatient::Diary::Year);
        ASSERT_TRUE(ThisControlModule().Init(1033));
    }
    static void TearDownTestSuite()
    {
        delete fixture;
        fixture = nullptr;
    }
    void SetUp() override
    {
        model = std::make_unique<CRptCmnDiaryData>();
        model->Initialize(false);
        model->PutMetaPatient(platform::com::ComPtr<IUnknown>(fixture->Patient()));
    }
    // The patient store keeps what it was given unsaved; each test starts
    // from the saved patient.
    void TearDown() override
    {
        model.reset();
        ASSERT_EQ(fixture->Patient()->Open(fixture->PatientId()), S_OK);
    }

    static beacon::testing::FixturePatient* fixture;
    // 15 December 2026, 12:00.
    platform::sys::ScopedClock clock{platform::sys::MakeDate(2026, 12, 15, 12, 0, 0)};
    std::unique_ptr<CRptCmnDiaryData> model;
};

inline beacon::testing::FixturePatient* DiaryFixture::fixture = nullptr;

} // namespace diary_testing
