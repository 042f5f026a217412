// The workdays area: a new patient's flags, flags taken as given, and the
// patient's one WORKDAYS row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CWorkdays.h"
#include "PatientDatabase.h"
#include "data/common/MptErrors.h"

namespace MetaPatient::testing {
namespace {

using VELMETAPATIENTLib::_S_WORKDAYS;

// Compares the raw values, so 5 and 1 count as different here although both mark a workday. This
// lets the tests tell flags held as given from flags normalised by the store.
bool operator==(const _S_WORKDAYS& a, const _S_WORKDAYS& b)
{
    return a.bSunday == b.bSunday && a.bMonday == b.bMonday && a.bTuesday == b.bTuesday &&
           a.bWednesday == b.bWednesday && a.bThursday == b.bThursday && a.bFriday == b.bFriday &&
           a.bSaturday == b.bSaturday;
}

// Uses EXPECT because gtest's ASSERT macros return void and cannot stand in a function that
// returns a value.
_S_WORKDAYS Held(const CWorkdays& area)
{
    _S_WORKDAYS days{};
    EXPECT_EQ(area.GetWorkdays(&days), S_OK);
    return days;
}

TEST(WorkdaysArea, ANewPatientWorksMondayToFriday)
{
    CWorkdays area;
    ASSERT_EQ(area.Load(0), S_OK);
    EXPECT_TRUE(Held(area) == (_S_WORKDAYS{0, 1, 1, 1, 1, 1, 0}));
    WorkdayFlags flags{};
    ASSERT_EQ(area.GetWorkdayFlags(flags), S_OK);
    EXPECT_EQ(flags, (WorkdayFlags{0, 1, 1, 1, 1, 1, 0})); // Sunday first
}

TEST(WorkdaysArea, TakesFlagsAsGiven)
{
    CWorkdays area;
    ASSERT_EQ(area.Load(0), S_OK);
    // The values run from Sunday to Saturday. In memory -1, 2 and 7 must stay as they are; only a
    // save and a load turn them into 1.
    const _S_WORKDAYS odd{-1, 0, 2, 0, 0, 0, 7};
    EXPECT_EQ(area.PutWorkdays(&odd), S_OK);
    EXPECT_TRUE(Held(area) == odd);
}

class WorkdaysStore : public PatientDatabase {
protected:
    std::int64_t Rows(std::uint32_t id)
    {
        return Scalar("SELECT COUNT(*) FROM WORKDAYS WHERE InternalPatientID=" + std::to_string(id));
    }
};

TEST_F(WorkdaysStore, FlagsRoundTripThroughOneRow)
{
    const std::uint32_t id = AddPatient("Ann", "Days");
    ASSERT_NE(id, 0u);
    struct FlagsCase {
        _S_WORKDAYS given, read;
    };
    // The cases share one patient, so the first save adds the row and the later ones must update
    // it. Their order matters too, as the last case supplies the row checked after the loop.
    const std::vector<FlagsCase> cases = {
        {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},  {{1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}},
        {{1, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0}},  // Sunday alone
        {{0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 1}},  // Saturday alone
        {{0, 5, 0, -1, 0, 0, 0}, {0, 1, 0, 1, 0, 0, 0}}, // non-zero is a workday
    };
    for (const FlagsCase& c : cases) {
        CWorkdays area;
        ASSERT_EQ(area.Load(0), S_OK);
        ASSERT_EQ(area.PutWorkdays(&c.given), S_OK);
        ASSERT_EQ(area.Save(id), S_OK);
        EXPECT_EQ(Rows(id), 1); // updated in place after the first save
        CWorkdays reopened;
        ASSERT_EQ(reopened.Load(id), S_OK);
        EXPECT_TRUE(Held(reopened) == c.read) << c.given.bSunday << c.given.bMonday << c.given.bSaturday;
    }
    // Reads the stored columns directly: the last case gives 0 + 2 * 1 + 4 * 0 = 2, where a stored
    // raw 5 for Monday would give 10. Without a WHERE clause this relies on the table holding one
    // row.
    EXPECT_EQ(Scalar("SELECT Sunday + 2 * Monday + 4 * Tuesday FROM WORKDAYS"), 2);
}

TEST_F(WorkdaysStore, AMissingRowFailsTheLoadAndIsAddedBySave)
{
    const std::uint32_t id = AddPatient("Ann", "Missing");
    ASSERT_NE(id, 0u);
    CWorkdays area;
    // Gives the area known flags first, so that the failed load below has something to leave
    // untouched and the save something to write.
    ASSERT_EQ(area.Load(0), S_OK);
    EXPECT_EQ(area.Load(id), E_MPT_RECORD_NOT_FOUND);
    EXPECT_TRUE(Held(area) == (_S_WORKDAYS{0, 1, 1, 1, 1, 1, 0})); // as they were
    ASSERT_EQ(area.Save(id), S_OK);
    EXPECT_EQ(Rows(id), 1);
    ASSERT_EQ(area.Save(id), S_OK);
    EXPECT_EQ(Rows(id), 1);
    EXPECT_EQ(area.Load(id), S_OK);
}

TEST_F(WorkdaysStore, ADatabaseFailureIsLoggedAndAnswered)
{
    const std::uint32_t id = AddPatient("Ann", "Broken");
    ASSERT_NE(id, 0u);
    // With the table gone the query itself fails, which must answer differently from a row that is
    // merely missing.
    Execute("DROP TABLE WORKDAYS");
    CWorkdays area;
    ASSERT_EQ(area.Load(0), S_OK);
    EXPECT_EQ(area.Load(id), E_MPT_DATABASE_ERR);
    EXPECT_EQ(area.Save(id), E_MPT_DATABASE_ERR);
    const std::string log = install.ErrorLog();
    EXPECT_NE(log.find("in CWorkdays::GetWorkdaysFromDB()."), std::string::npos) << log;
    EXPECT_NE(log.find("in CWorkdays::Save()."), std::string::npos) << log;
    EXPECT_TRUE(Held(area) == (_S_WORKDAYS{0, 1, 1, 1, 1, 1, 0}));
}

} // namespace
} // namespace MetaPatient::testing
