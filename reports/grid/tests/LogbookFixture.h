#pragma once
// The logbook's tests: the fixture patient (a year of diary records) on the
// real stores, a fixed clock, the module's satellite in US English, and a
// logbook model initialised on the patient.
#include "reports/common/COrvControlModuleExt.h"
#include "reports/grid/src/CReportCommonLogbook.h"

#include "platform/sys/Clock.h"
#include "testing/FixturePatient.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <memory>

namespace logbook_testing {

struct WidgetApplicationFirst {
    WidgetApplicationFirst() { beacon_testing::EnsureWidgetApplication(); }
};

// The fixture diary's first day, Monday 1 January 2024.
inline constexpr double kMonday = beacon::testing::FixturePatient::kFirstDay;

class LogbookFixture : private WidgetApplicationFirst, public ::testing::Test {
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
        model = std::make_unique<CReportCommonLogbook>();
        model->Initialize();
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
    std::unique_ptr<CReportCommonLogbook> model;
};

inline beacon::testing::FixturePatient* LogbookFixture::fixture = nullptr;

} // namespace logbook_testing
