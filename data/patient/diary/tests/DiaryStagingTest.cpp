// The diary store as a staging area: records put as a meter gives them
// (meal markers, out-of-range readings, rounding, doses without an insulin
// type), counted, corrected and cleared, none of it reaching the table.
#include <array>
#include <limits>

#include "CMealTagRules.h"
#include "DiaryStoreFixture.h"
#include "data/common/MptErrors.h"
#include "platform/sys/Clock.h"

using namespace MetaPatient::testing;
using MetaPatient::CCommonMeas;
using MetaPatient::CDiaryData;
using platform::sys::MakeDate;
namespace v = VELORVIADATALib;

namespace {

// A Tuesday, so the staged rows must come back with TUESDAY, and one day later with WEDNESDAY.
const DATE c_at1015 = MakeDate(2001, 3, 13, 10, 15, 0);

class DiaryStagingTest : public DiaryStoreFixture {
protected:
    void SetUp() override
    {
        DiaryStoreFixture::SetUp();
        // An ASSERT in the base SetUp only returns from that function, so without this check the
        // staging store would be set up on a broken fixture.
        if (HasFatalFailure()) return;
        ASSERT_EQ(staging.Initialize(patientId, &timeBlocks, nullptr, CCommonMeas::kSortNone), S_OK);
        // The patient's insulins: 5 in the first slot, 7 in the third.
        staging.SetInsulinList([](std::array<v::_E_INSULIN, 3>& listed) {
            listed = {static_cast<v::_E_INSULIN>(5), v::INSULIN_NONE, static_cast<v::_E_INSULIN>(7)};
            return S_OK;
        });
    }
    // Works out the expected tag from the record as the store left it. It has to run after
    // PutRecords or UpdateMeterRecord, because the events they settle are an input to the rules.
    v::_E_TIME_BLOCK RulesMealTag(const _S_DIARY_DATA& r)
    {
        MetaPatient::CMealTagRules rules;
        rules.SetTimeBlocks(&timeBlocks);
        v::_E_TIME_BLOCK tag = static_cast<v::_E_TIME_BLOCK>(0);
        EXPECT_EQ(rules.GetMealTag(r.dtDateTime, &tag, r.eEvents), S_OK);
        return tag;
    }
    std::int64_t Rows() { return Scalar("SELECT COUNT(*) FROM DIARY_DATA"); }

    // Separate from the fixture's store. It gets no workdays and no sorting, so its rows can be
    // compared in the order they were put.
    CDiaryData staging{0, 0};
};

// The marker travels in eMealTag, where a meter record carries it before staging. PutRecords turns
// it into an event and overwrites the field with the time block tag.
_S_DIARY_DATA Downloaded(double bg, int range = v::MTRANGE_IN_RANGE, int marker = 0)
{
    _S_DIARY_DATA r = Entry(c_at1015, bg);
    r.eMeterRange = static_cast<v::_E_METER_RANGE>(range);
    r.eMealTag = static_cast<v::_E_TIME_BLOCK>(marker);
    return r;
}

TEST_F(DiaryStagingTest, RecordsAreStagedAsTheMeterGivesThem)
{
    struct Case {
        const char* name;
        _S_DIARY_DATA record;
        double bg;
        int range;
        std::array<int, 4> events;
        std::array<int, 4> insulins;
        std::array<double, 4> doses;
    };
    // The after-meal event already sits in the second slot while the marker asks for it too. The
    // expected events {2, 0, 0, 0} show one entry, moved to the front.
    _S_DIARY_DATA afterMeal = Downloaded(120, v::MTRANGE_IN_RANGE, 2);
    afterMeal.eEvents[1] = static_cast<v::_E_EVENT>(2);
    // Event 5 holds the first slot, so the marker's event 1 has to take the next one.
    _S_DIARY_DATA beforeMeal = Downloaded(120, v::MTRANGE_IN_RANGE, 1);
    beforeMeal.eEvents[0] = static_cast<v::_E_EVENT>(5);
    // No insulin type is set. Slots with a dose expect 16 plus their index (16, 17, 19), while the
    // third, without a dose, keeps the patient's listed 7. 2.25 becomes 2.3, and 1.15 becomes 1.2
    // although its binary value lies just under the half.
    _S_DIARY_DATA doses = Downloaded(100);
    doses.insDoses[0].dDose = 2.25;
    doses.insDoses[1].dDose = 4;
    doses.insDoses[3].dDose = 1.15;
    // The first values are the record as downloaded, the rest what PutRecords must write back into
    // it. 148.5 expects 149, which rounding half to even would miss, and -1 turns an in-range
    // record into one without a measurement.
    const Case cases[] = {
        {"AfterMealMarkerOnce", afterMeal, 120, v::MTRANGE_IN_RANGE, {2, 0, 0, 0}, {5, 0, 7, 0}, {}},
        {"BeforeMealMarkerBesideAnEvent", beforeMeal, 120, v::MTRANGE_IN_RANGE, {5, 1, 0, 0}, {5, 0, 7, 0}, {}},
        {"LowWithoutValue", Downloaded(0, v::MTRANGE_LOW_RANGE), 9, v::MTRANGE_LOW_RANGE, {}, {5, 0, 7, 0}, {}},
        {"HighWithoutValue", Downloaded(0, v::MTRANGE_HIGH_RANGE), 1023, v::MTRANGE_HIGH_RANGE, {}, {5, 0, 7, 0}, {}},
        {"NoReading", Downloaded(-1), 0, v::MTRANGE_NO_MEAS, {}, {5, 0, 7, 0}, {}},
        {"HalfRoundsUp", Downloaded(148.5), 149, v::MTRANGE_IN_RANGE, {}, {5, 0, 7, 0}, {}},
        {"DosesToATenthUnknownInsulinsForDoses", doses, 100, v::MTRANGE_IN_RANGE, {}, {16, 17, 7, 19},
         {2.3, 4, 0, 1.2}},
    };
    for (const Case& c : cases) {
        _S_DIARY_DATA r = c.record;
        ASSERT_EQ(staging.PutRecords(&r, 1), S_OK) << c.name;
        EXPECT_EQ(r.bGValue, c.bg) << c.name;
        EXPECT_EQ(r.eMeterRange, c.range) << c.name;
        EXPECT_EQ(r.eDayOfWeek, TUESDAY) << c.name;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(r.eEvents[i], c.events[i]) << c.name << " event " << i;
            EXPECT_EQ(r.insDoses[i].eInsulin, c.insulins[i]) << c.name << " insulin " << i;
            EXPECT_DOUBLE_EQ(r.insDoses[i].dDose, c.doses[i]) << c.name << " dose " << i;
        }
        EXPECT_EQ(r.eMealTag, RulesMealTag(r)) << c.name;
    }
    std::shared_ptr<platform::db::Recordset> clone;
    ASSERT_EQ(staging.GetCurrentRecordsetClone(clone), S_OK);
    // The staging is not emptied between cases, so each PutRecords call adds its row behind the
    // earlier ones.
    EXPECT_EQ(Column(clone, "BgValue"), (std::vector<double>{120, 120, 9, 1023, 0, 149, 100}));
    EXPECT_EQ(Rows(), 0); // staged, not stored
}

TEST_F(DiaryStagingTest, ARowWithoutAValidTimeCountsInvalidUntilCorrected)
{
    // The second record has a good time but a meter flag, the third has no time. Both count as
    // invalid, which leaves one valid row.
    _S_DIARY_DATA records[] = {Downloaded(100), Downloaded(110), Entry(0.0, 120)};
    records[1].dwMeterFlags = 0x40;
    ASSERT_EQ(staging.PutRecords(records, 3), S_OK);
    std::int32_t valid = -1, invalid = -1;
    ASSERT_EQ(staging.GetRecordStats(&valid, &invalid), S_OK);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(invalid, 2);

    _S_DIARY_DATA corrected = records[1];
    corrected.dtDateTime = c_at1015 + 1.0;
    // Drops the tag that staging wrote, so the tag checked below has to come from the update.
    corrected.eMealTag = static_cast<v::_E_TIME_BLOCK>(0);
    ASSERT_EQ(staging.UpdateMeterRecord(1, &corrected), S_OK);
    EXPECT_EQ(corrected.dwMeterFlags, 0u);
    EXPECT_EQ(corrected.eDayOfWeek, WEDNESDAY);
    EXPECT_EQ(corrected.eMealTag, RulesMealTag(corrected));
    ASSERT_EQ(staging.GetRecordStats(&valid, &invalid), S_OK);
    EXPECT_EQ(valid, 2);
    EXPECT_EQ(invalid, 1);

    _S_DIARY_DATA noDate = corrected;
    noDate.dtDateTime = std::numeric_limits<double>::infinity();
    EXPECT_EQ(staging.UpdateMeterRecord(0, &noDate), E_MPT_INVALID_DATA);
    // Row indexes start at 0, so with three rows staged 3 is the first index out of range.
    EXPECT_EQ(staging.UpdateMeterRecord(3, &corrected), E_MPT_INVALID_ARG);
    EXPECT_EQ(staging.GetRecordStats(nullptr, &invalid), E_POINTER);
}

TEST_F(DiaryStagingTest, ClearingEmptiesTheStagingAndASaveWithoutAMergeIsRefused)
{
    _S_DIARY_DATA r = Downloaded(100);
    ASSERT_EQ(staging.PutRecords(&r, 1), S_OK);
    ASSERT_EQ(staging.ClearAllData(), S_OK);
    EXPECT_EQ(staging.RecordCount(), 0);
    std::int32_t full = 0;
    EXPECT_EQ(staging.MergeRecordset(static_cast<_E_MERGE>(3), &full), E_MPT_INVALID_ARG);
    // Only a merge gives the staging rows to save.
    EXPECT_EQ(SaveStore(staging, patientId), E_MPT_DATABASE_ERR);
    EXPECT_EQ(Rows(), 0);
}

} // namespace
