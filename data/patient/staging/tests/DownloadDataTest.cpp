// The download and import staging without a merge: counts of an empty or a
// filled staging, invalid records in any store, refused counts that change
// nothing, and the import's need of time blocks.
#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "CDownloadData.h"
#include "CImportData.h"
#include "MeasStoreFixture.h"
#include "data/common/MptErrors.h"
#include "platform/sys/Clock.h"

using namespace MetaPatient;
using namespace MetaPatient::testing;
using platform::sys::MakeDate;

namespace {

const DATE c_at1015 = MakeDate(2001, 3, 13, 10, 15, 0);

// Binds one download staging to the fixture's patient before each test, so every test starts with
// empty stores.
class DownloadDataTest : public MeasStoreFixture {
protected:
    void SetUp() override
    {
        MeasStoreFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be checked
        // here before the patient is used.
        if (HasFatalFailure()) return;
        ASSERT_EQ(timeBlocks.Load(0), S_OK);
        ASSERT_EQ(download.Initialize(patientId, &timeBlocks), S_OK);
    }
    // The counts come as valid and invalid pairs, in the order diary, parameter, pump; the
    // expected arrays below read the same way.
    std::array<std::int32_t, 6> Stats()
    {
        std::array<std::int32_t, 6> s;
        // No count can be -1, so an output the call leaves unwritten shows up in the comparison.
        s.fill(-1);
        EXPECT_EQ(download.GetDownloadStats(&s[0], &s[1], &s[2], &s[3], &s[4], &s[5]), S_OK);
        return s;
    }
    std::int32_t AnyInvalid()
    {
        std::int32_t any = -1;
        EXPECT_EQ(download.AnyInvalidRecords(&any), S_OK);
        return any;
    }

    CTimeBlocks timeBlocks;
    CDownloadData download;
};

_S_DIARY_DATA Reading(DATE when, double bg, std::uint32_t flags = 0)
{
    _S_DIARY_DATA r{};
    r.dtDateTime = when;
    r.bGValue = bg;
    r.eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
    r.dwMeterFlags = flags;
    return r;
}

_S_PARAM_DATA Ketones(DATE when, double value, std::uint32_t flags = 0)
{
    _S_PARAM_DATA r{};
    r.dtDateTime = when;
    r.eMeasCategory = VELORVIADATALib::PARAM_KETONES;
    r.dValue = value;
    r.dwMeterFlags = flags;
    return r;
}

_S_PUMP_DATA Bolus(DATE when, double dose)
{
    _S_PUMP_DATA r{};
    r.dtDateTime = when;
    r.ePumpData = PUMP_BOLUS;
    r.eInsulin = static_cast<_E_INSULIN>(1);
    r.dDose = dose;
    return r;
}

TEST_F(DownloadDataTest, AnEmptyStagingCountsSixZeros)
{
    EXPECT_EQ(Stats(), (std::array<std::int32_t, 6>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(AnyInvalid(), 0);
}

TEST_F(DownloadDataTest, EachStoreCountsItsOwnRowsAndAnyInvalidOneShows)
{
    _S_DIARY_DATA readings[] = {Reading(c_at1015, 100), Reading(c_at1015, 110, 0x04)};
    // The two valid ketones share one time and still count as two: staging does not join records
    // of the same minute.
    _S_PARAM_DATA ketones[] = {Ketones(c_at1015, 1.6), Ketones(c_at1015, 1, 0x40), Ketones(c_at1015, 2)};
    _S_PUMP_DATA boluses[] = {Bolus(c_at1015, 1), Bolus(0.0, 2)};
    ASSERT_EQ(download.PutMeterPumpMeas(boluses, 2), S_OK);
    // Only the pump store holds an invalid record (date 0.0).
    EXPECT_EQ(AnyInvalid(), 1);
    ASSERT_EQ(download.PutMeterBGMeas(readings, 2), S_OK);
    ASSERT_EQ(download.PutMeterParamMeas(ketones, 3), S_OK);
    // The put call writes the rounded value back into the caller's own record, so 1.6 reads 2
    // here.
    EXPECT_EQ(ketones[0].dValue, 2); // staged as stored: ketones as a whole number
    // One of two readings is invalid through flag 0x04, one of three ketones through flag 0x40,
    // and one of two boluses through its date.
    EXPECT_EQ(Stats(), (std::array<std::int32_t, 6>{1, 1, 2, 1, 1, 1}));
    // Indexes start at 0, so 1 names the second reading, the invalid one; its count falls from 1
    // to 0 and the other five stay.
    std::uint32_t second[] = {1};
    ASSERT_EQ(download.DeleteMeterBGMeas(second, 1), S_OK);
    EXPECT_EQ(Stats(), (std::array<std::int32_t, 6>{1, 0, 2, 1, 1, 1}));
    ASSERT_EQ(download.CancelDownload(), S_OK);
    EXPECT_EQ(Stats(), (std::array<std::int32_t, 6>{0, 0, 0, 0, 0, 0}));
    // Neither staging nor cancelling may write to the tables; the sum is 0 only when all three are
    // empty.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DIARY_DATA") + Scalar("SELECT COUNT(*) FROM PARAMETER_DATA") +
                  Scalar("SELECT COUNT(*) FROM PUMP_DATA"),
              0);
}

TEST_F(DownloadDataTest, CountsPastSixteenBitsAreToldInFull)
{
    // A meter hands at most 32,767 records per call; a long download comes
    // in several calls. Valid readings a minute apart, and the invalid ones
    // without a valid time.
    const auto stage = [&](int count, std::uint32_t flags) {
        std::vector<_S_DIARY_DATA> readings;
        // A DATE counts days, so 1/1440 is one minute.
        for (int i = 0; i < count; ++i) readings.push_back(Reading(c_at1015 + i / 1440.0, 100, flags));
        // 40000 readings go in as 32767 and 7233, and 32768 as 32767 and 1.
        for (std::size_t at = 0; at < readings.size(); at += 32767) {
            const auto chunk = static_cast<std::int16_t>(std::min<std::size_t>(32767, readings.size() - at));
            // A failed ASSERT leaves only the lambda, so the test would still go on to the final
            // counts.
            ASSERT_EQ(download.PutMeterBGMeas(&readings[at], chunk), S_OK);
        }
    };
    // Both totals pass 32,767, the largest signed 16-bit value, the second by just one, so a
    // counter of that width could hold neither.
    stage(40000, 0);
    stage(32768, 0x04);
    EXPECT_EQ(Stats(), (std::array<std::int32_t, 6>{40000, 32768, 0, 0, 0, 0}));
}

TEST_F(DownloadDataTest, CountsBelowOneAreRefusedAndChangeNothing)
{
    _S_DIARY_DATA reading = Reading(c_at1015, 100);
    _S_PARAM_DATA ketone = Ketones(c_at1015, 1);
    _S_PUMP_DATA bolus = Bolus(c_at1015, 1);
    ASSERT_EQ(download.PutMeterBGMeas(&reading, 1), S_OK);
    // Index 0 names a reading that is really staged, so for the diary delete only the count of 0
    // can cause the refusal.
    std::uint32_t first[] = {0};
    const HRESULT refused[] = {
        download.PutMeterBGMeas(&reading, 0),       download.PutMeterParamMeas(&ketone, 0),
        download.PutMeterPumpMeas(&bolus, -1),      download.DeleteMeterBGMeas(first, 0),
        download.DeleteMeterParamMeas(first, 0),    download.DeleteMeterPumpMeas(first, -2),
    };
    for (HRESULT hr : refused) EXPECT_EQ(hr, E_MPT_INVALID_ARG);
    // The one reading staged at the start is still there, and nothing was added beside it.
    EXPECT_EQ(Stats(), (std::array<std::int32_t, 6>{1, 0, 0, 0, 0, 0}));
}

// An infinite date ends the put with an error, unlike the date 0.0 above, which is staged and
// counted as invalid.
TEST_F(DownloadDataTest, ThePutRecordsOfAParameterOrPumpStopAtADateThatIsNoDate)
{
    _S_PARAM_DATA ketones[] = {Ketones(c_at1015, 1), Ketones(std::numeric_limits<double>::infinity(), 2),
                               Ketones(c_at1015, 3)};
    EXPECT_EQ(download.PutMeterParamMeas(ketones, 3), E_MPT_INVALID_DATA);
    _S_PUMP_DATA boluses[] = {Bolus(c_at1015, 1), Bolus(std::numeric_limits<double>::infinity(), 2)};
    EXPECT_EQ(download.PutMeterPumpMeas(boluses, 2), E_MPT_INVALID_DATA);
    // Records ahead of the bad date stay staged and those after it are not reached: the third
    // ketone is missing although it is valid.
    EXPECT_EQ(Stats(), (std::array<std::int32_t, 6>{0, 0, 1, 0, 1, 0}));
}

TEST_F(DownloadDataTest, TheImportNeedsTimeBlocks)
{
    CImportData import;
    EXPECT_EQ(import.Initialize(patientId, nullptr), E_POINTER);
    // The same object binds normally after the refused call.
    EXPECT_EQ(import.Initialize(patientId, &timeBlocks), S_OK);
}

TEST_F(DownloadDataTest, APatientNotStoredYetHasNothingToMergeInto)
{
    CDownloadData fresh;
    // Patient id 0 is accepted for binding and staging; only the merge turns it down.
    ASSERT_EQ(fresh.Initialize(0, &timeBlocks), S_OK);
    _S_DIARY_DATA reading = Reading(c_at1015, 100);
    ASSERT_EQ(fresh.PutMeterBGMeas(&reading, 1), S_OK);
    std::int32_t exceeded = -1;
    EXPECT_EQ(fresh.MergeMeterData(MERGE_UNKNOWN, &exceeded), E_MPT_NO_PATIENT);
    // Starting from -1, the 0 shows that the output is written even when the merge fails.
    EXPECT_EQ(exceeded, 0);
    CImportData import;
    ASSERT_EQ(import.Initialize(0, &timeBlocks), S_OK);
    ASSERT_EQ(import.PutImportBGMeas(&reading), S_OK);
    EXPECT_EQ(import.MergeImportedData(MERGE_UNKNOWN), E_MPT_NO_PATIENT);
}

} // namespace
