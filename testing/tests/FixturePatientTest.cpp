// The fixture patient reads back through the stores as it was made, and its
// diary is the hand-made week repeated from the first day.
#include "testing/FixturePatient.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VELMETAPATIENTLib;
using beacon::testing::FixturePatient;
using beacon::testing::FixtureWeek;

namespace {

template <class I>
platform::com::ComPtr<I> As(IUnknown* object)
{
    platform::com::ComPtr<I> itf;
    EXPECT_EQ(object->QueryInterface(I::Iid, itf.ReleaseAndGetVoidAddress()), S_OK);
    return itf;
}

TEST(FixturePatient, TheProfileReadsBackAsMade)
{
    FixturePatient fixture;
    IMetaPatient* patient = fixture.Patient();
    // The first field picks the parameter asked for, and the three levels start at zero, so the
    // values checked below come from GetTarget.
    _S_TARGET_INFO target{VELORVIADATALib::PARAM_BG, 0, 0, 0};
    ASSERT_EQ(As<IPersonalGoals>(patient)->GetTarget(&target), S_OK);
    EXPECT_EQ(target.dHighLevel, 180);
    EXPECT_EQ(target.dLowLevel, 70);
    EXPECT_EQ(target.dHypoLevel, 50);
    _S_WORKDAYS workdays{};
    ASSERT_EQ(As<IWorkdays>(patient)->GetWorkdays(&workdays), S_OK);
    // Any non-zero flag counts as set. Sunday comes first, so 0,1,1,1,1,1,0 means Monday to Friday
    // are workdays.
    EXPECT_EQ(std::vector<int>({workdays.bSunday != 0, workdays.bMonday != 0, workdays.bTuesday != 0,
                                workdays.bWednesday != 0, workdays.bThursday != 0, workdays.bFriday != 0,
                                workdays.bSaturday != 0}),
              std::vector<int>({0, 1, 1, 1, 1, 1, 0}));
    std::int32_t pump = 0;
    ASSERT_EQ(As<IPump>(patient)->GetPumpStatus(&pump), S_OK);
    EXPECT_EQ(pump, 1);
    std::uint32_t* ids = nullptr;
    std::int16_t count = 0;
    ASSERT_EQ(As<IPatientPhysicians>(patient)->GetAssignedPhysicians(&ids, &count), S_OK);
    // The vector copies the ids out of the array the call allocated, which must happen before
    // CoTaskMemFree gives that array back.
    EXPECT_EQ(std::vector<std::uint32_t>(ids, ids + count), fixture.PhysicianIds());
    CoTaskMemFree(ids);
}

TEST(FixturePatient, TheDiaryIsTheWeekRepeatedFromTheFirstDay)
{
    FixturePatient fixture;
    auto database = platform::db::Connection::create();
    database->open(fixture.Installation().DatabasePath());
    auto rows = platform::db::Recordset::create();
    // Rows are matched to the week by position, so the order by time is needed.
    rows->open("SELECT DateTime, BgValue, MealTag FROM DIARY_DATA WHERE InternalPatientID = " +
                   std::to_string(fixture.PatientId()) + " ORDER BY DateTime",
               database, platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
               platform::db::CommandType::Text);
    const auto& week = FixtureWeek();
    std::size_t n = 0;
    for (; !rows->eof(); rows->moveNext(), ++n) {
        // The remainder picks the entry in the week and the quotient the week: with n =
        // week.size() + 2, entry 2 is expected seven days after its first time. A minute of 720
        // adds half a day.
        const auto& expected = week[n % week.size()];
        const double when = FixturePatient::kFirstDay + double(n / week.size()) * 7 + expected.day +
                            expected.minute / 1440.0;
        // Times are fractions of days, so they are compared within 1e-6 day, about 0.09 seconds.
        // The first mismatch ends the test, as one missing row would shift all later ones.
        ASSERT_NEAR(rows->value(0).toDouble(), when, 1e-6) << n;
        ASSERT_EQ(rows->value(1).toDouble(), expected.record.bGValue) << n;
        ASSERT_EQ(rows->value(2).toInt64(), expected.record.eMealTag) << n;
    }
    // Eight readings a day. Without this count an empty or cut-off diary would pass, since the
    // loop checks only the rows it gets.
    EXPECT_EQ(n, std::size_t(FixturePatient::kYearDays) * 8);
}

} // namespace
