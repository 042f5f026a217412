// Downloads against the scripted host: what the host answers, what the
// object returns and which records it builds from them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "StubMeterTest.h"
#include "platform/com/Activation.h"
#include "platform/sys/OleDate.h"

namespace velmeter::testsupport {
namespace {

using namespace VELMETERLib;
using platform::sys::MakeDate;

using CMeterDataTest = StubMeterTest;

// Compares field by field, so that a mismatch names the case and the slot. The doubles are
// compared exactly, which works because the expected values are made by the same float-to-double
// widening as the results.
void ExpectSame(const _S_DIARY_DATA& got, const _S_DIARY_DATA& want, const std::string& name)
{
    EXPECT_EQ(got.dtDateTime, want.dtDateTime) << name;
    EXPECT_EQ(got.eDayOfWeek, want.eDayOfWeek) << name;
    EXPECT_EQ(got.bGValue, want.bGValue) << name;
    EXPECT_EQ(got.eMealTag, want.eMealTag) << name;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got.insDoses[i].eInsulin, want.insDoses[i].eInsulin) << name << " dose " << i;
        EXPECT_EQ(got.insDoses[i].dDose, want.insDoses[i].dDose) << name << " dose " << i;
        EXPECT_EQ(got.eEvents[i], want.eEvents[i]) << name << " event " << i;
    }
    EXPECT_EQ(got.dCarbValue, want.dCarbValue) << name;
    EXPECT_EQ(got.eExercise, want.eExercise) << name;
    EXPECT_EQ(got.nExerMinutes, want.nExerMinutes) << name;
    EXPECT_EQ(got.eControl, want.eControl) << name;
    EXPECT_EQ(got.eMeterRange, want.eMeterRange) << name;
    EXPECT_EQ(got.dwMeterFlags, want.dwMeterFlags) << name;
}

// Each case changes one default host measurement and, alongside it, a copy of the plain expected
// record, so a row lists just the fields that differ. The records of all cases are downloaded in a
// single call and matched by position.
TEST_F(CMeterDataTest, MeasurementsBecomeDiaryRecords)
{
    struct Case {
        const char* name;
        std::function<void(StubMeasurement&)> host;
        std::function<void(_S_DIARY_DATA&)> result; // applied to the plain record's result
    };
    const std::vector<Case> cases = {
        {"date and four-digit time",
         [](StubMeasurement& m) {
             // Four digits are hours and minutes with the seconds taken as 0, so the expected time
             // stays the plain record's 14:30:00.
             m.time = "1430";
             m.fields.fValue = 123.4f;
             m.fields.sRange = 1;
         },
         [](_S_DIARY_DATA& d) {
             // The host delivers a float, and 123.4f widened to double is not the double 123.4;
             // the literal has to go through float as well.
             d.bGValue = static_cast<double>(123.4f);
             d.eMeterRange = MTRANGE_IN_RANGE;
         }},
        {"no calendar date", [](StubMeasurement& m) { m.date = "20050230"; },
         [](_S_DIARY_DATA& d) {
             // 30 February has the right number of digits but is no calendar date. The record is
             // kept, with date 0.0, an unknown weekday and bit 0x04 set to mark it.
             d.dtDateTime = 0.0;
             d.eDayOfWeek = DAY_UNKNOWN;
             d.dwMeterFlags = 0x04;
         }},
        {"no date text", [](StubMeasurement& m) { m.date = ""; },
         [](_S_DIARY_DATA& d) {
             d.dtDateTime = 0.0;
             d.eDayOfWeek = DAY_UNKNOWN;
             d.dwMeterFlags = 0x04;
         }},
        {"year 99", [](StubMeasurement& m) { m.date = "00990610"; },
         [](_S_DIARY_DATA& d) {
             // The earliest year accepted is 100, so year 99 is treated like a date that does not
             // exist.
             d.dtDateTime = 0.0;
             d.eDayOfWeek = DAY_UNKNOWN;
             d.dwMeterFlags = 0x04;
         }},
        {"time stamp not valid", [](StubMeasurement& m) { m.fields.nFlags = 0x40; },
         [](_S_DIARY_DATA& d) {
             // The date text is good here, but host flag 0x40 overrules it. The host's bit is kept
             // and 0x04 is added, giving 0x44.
             d.dtDateTime = 0.0;
             d.eDayOfWeek = DAY_UNKNOWN;
             d.dwMeterFlags = 0x44;
         }},
        {"flag byte only", [](StubMeasurement& m) { m.fields.nFlags = 0x10431; },
         [](_S_DIARY_DATA& d) { d.dwMeterFlags = 0x31; }},
        {"doses",
         [](StubMeasurement& m) {
             // Type 14 maps to INSULIN_HUMALOG. The dose in slot 2 comes without a type and is
             // kept under INSULIN_UNK_THREE, the placeholder for the third slot, so that its 2.5
             // units are not lost.
             m.fields.arfInsulin[1] = 4.0f;
             m.fields.arsInsulinType[1] = 14;
             m.fields.arfInsulin[2] = 2.5f;
         },
         [](_S_DIARY_DATA& d) {
             d.insDoses[1] = {INSULIN_HUMALOG, 4.0};
             d.insDoses[2] = {INSULIN_UNK_THREE, 2.5};
         }},
        {"carbohydrates", [](StubMeasurement& m) { m.fields.sCarbohydrates = 36; },
         [](_S_DIARY_DATA& d) { d.dCarbValue = 36.0; }},
        {"diet and exercise",
         [](StubMeasurement& m) {
             // Diet 2 becomes the after-breakfast tag, exercise type 2 with intensity 3 becomes
             // EXERCISE_HARD, and range 7 becomes MTRANGE_NO_MEAS.
             m.fields.sDiet = 2;
             m.fields.sExerciseType = 2;
             m.fields.sExerciseIntensity = 3;
             m.fields.sExerciseDuration = 45;
             m.fields.sRange = 7;
         },
         [](_S_DIARY_DATA& d) {
             d.eMealTag = TMBLK_AFTER_BFAST;
             d.eExercise = EXERCISE_HARD;
             d.nExerMinutes = 45;
             d.eMeterRange = MTRANGE_NO_MEAS;
         }},
        {"hypo takes the first free event",
         [](StubMeasurement& m) {
             // Event -17 fills slot 0. Event 50 has no counterpart and leaves slot 1 empty, so the
             // hypo mark goes there and not into slot 2.
             m.fields.arsEvent[0] = -17;
             m.fields.arsEvent[1] = 50;
             m.fields.sHypo = 1;
         },
         [](_S_DIARY_DATA& d) {
             d.eEvents[0] = EVNT_ACTIVE;
             d.eEvents[1] = EVNT_FEEL_HYPO;
         }},
        {"exercise events and the range of events",
         [](StubMeasurement& m) {
             // Codes -16 and -18 are the exercise events, and -33 is still translated. Code -34
             // lies past the range, so slot 3 stays empty in the expected record.
             m.fields.arsEvent[0] = -16;
             m.fields.arsEvent[1] = -18;
             m.fields.arsEvent[2] = -33;
             m.fields.arsEvent[3] = -34;
         },
         [](_S_DIARY_DATA& d) {
             d.eEvents[0] = EVNT_BEFORE_EXERCISE;
             d.eEvents[1] = EVNT_AFTER_EXERCISE;
             d.eEvents[2] = EVNT_UNK_THIRTYTHREE;
         }},
        {"control level not repeated as an event",
         [](StubMeasurement& m) {
             // Event 43 says the same as control level 2 and is dropped, while 41 names the other
             // level and stays. It also stays in slot 1: the events are not moved up to fill the
             // gap.
             m.fields.arsEvent[0] = 43;
             m.fields.arsEvent[1] = 41;
             m.fields.sControl = 2;
         },
         [](_S_DIARY_DATA& d) {
             d.eEvents[1] = EVNT_L1_CONTROL;
             d.eControl = CONTROL_L2;
         }},
    };
    Online();
    // The result of an unchanged StubMeasurement: zero in all fields but the date and the weekday.
    // 10 June 2005 was a Friday.
    _S_DIARY_DATA plain{};
    plain.dtDateTime = MakeDate(2005, 6, 10, 14, 30, 0);
    plain.eDayOfWeek = FRIDAY;
    std::vector<_S_DIARY_DATA> expected;
    for (const Case& c : cases) {
        StubMeasurement m;
        c.host(m);
        stub.measurements.push_back(m);
        // True once only, after the third case, because the hidden record brings the size to 4.
        // Standing in the middle, it also shows that the records after it close up: the fourth
        // case must come out at index 3.
        if (stub.measurements.size() == 3) { // one the meter marks as not to be delivered
            StubMeasurement hidden;
            hidden.fields.nFlags = 0x80;
            stub.measurements.push_back(hidden);
        }
        _S_DIARY_DATA d = plain;
        c.result(d);
        expected.push_back(d);
    }
    _S_DIARY_DATA* records = nullptr;
    std::int16_t count = 0;
    ASSERT_EQ(download->GetBGMeas(&records, &count, 12.0), S_OK);
    // Has to stop the test on a mismatch, because the loop below indexes the array by the number
    // of cases.
    ASSERT_EQ(count, static_cast<std::int16_t>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) ExpectSame(records[i], expected[i], cases[i].name);
    // The array belongs to the caller, who frees it with the COM task allocator.
    CoTaskMemFree(records);
    EXPECT_EQ(stub.askedCount, 1680);
    EXPECT_EQ(stub.askedDays, -1);
    EXPECT_EQ(stub.mealFactor, 12);
    EXPECT_TRUE(env.Log().empty());
}

// The expected values fit adding 0.1 and dropping the fraction: 11.85 becomes 11.95 and gives 11,
// while 11.95 becomes 12.05 and gives 12. A result below 1 (0.85) or above the 16-bit limit
// (32767.9 reaches 32768) is refused, as are NaN and the infinities.
TEST_F(CMeterDataTest, TheCarbohydrateFactorBecomesAWholeMealFactor)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double factor;
        std::int16_t mealFactor; // -1: refused without a host call
    };
    const Case cases[] = {{0.85, -1},    {0.9, 1},      {11.85, 11},      {11.95, 12},     {nan, -1},
                          {infinity, -1}, {32767.8, 32767}, {32767.9, -1}, {-infinity, -1}};
    Online();
    for (const Case& c : cases) {
        stub.calls.clear();
        // Set to the table's mark for a refusal, so a factor that never reached the host compares
        // equal to it.
        stub.mealFactor = -1;
        _S_DIARY_DATA* records = nullptr;
        // Not 0, so that the check below proves the method wrote the count for an empty meter.
        std::int16_t count = 5;
        const HRESULT hr = download->GetBGMeas(&records, &count, c.factor);
        EXPECT_EQ(hr, c.mealFactor < 0 ? E_MTR_INVALID_ARG : S_OK) << c.factor;
        EXPECT_EQ(stub.mealFactor, c.mealFactor) << c.factor;
        EXPECT_EQ(stub.calls.empty(), c.mealFactor < 0) << c.factor;
        if (SUCCEEDED(hr)) {
            EXPECT_EQ(records, nullptr) << c.factor; // the meter holds nothing
            EXPECT_EQ(count, 0) << c.factor;
        }
    }
    EXPECT_TRUE(env.Log().empty());
    EXPECT_EQ(MeterStateWord(), METER_ONLINE | METER_IDLE);
}

// The calls fail at the third record, at the download itself and at the second record. Records
// fetched before the failure are dropped, so the caller never gets a partial list. A failed call
// leaves the meter online, but a host fault sets it offline.
TEST_F(CMeterDataTest, AFailedDownloadHandsOutNothing)
{
    struct Case {
        const char* name;
        const char* call;
        bool fault; // an RPC_E_SERVERFAULT instead of a failed call
        HRESULT result;
        std::string logged;
        bool online;
    };
    const std::vector<Case> cases = {
        {"record fetch fails", "GetMeasDataRecordAt(3)", false, E_MTR_METER_ERR,
         "E_MTR_METER_ERR\tGetMeasDataRecordAt() Class: 3, ID: 102", true},
        {"download fails", "GetMeasData", false, E_MTR_METER_ERR,
         "E_MTR_METER_ERR\tGetMeasData(MP_BG) Class: 3, ID: 102", true},
        {"host fails the fetch", "GetMeasDataRecordAt(2)", true, E_MTR_VELCOM_EXCEPTION,
         "E_MTR_VELCOM_EXCEPTION\tCMeterData::GetBGMeas: Caught unhandled exception from VELCOM "
         "GetMeasDataRecordAt().  Meter driver: VelSTUB32.so",
         false},
    };
    for (const Case& c : cases) {
        // Connects afresh for each row. The row with the fault stands last because the checks
        // after the loop start from the offline state it leaves.
        Online();
        stub.measurements.assign(4, StubMeasurement{});
        stub.failures.clear();
        stub.faults.clear();
        if (c.fault) {
            stub.faults[c.call] = RPC_E_SERVERFAULT;
        } else {
            stub.failures[c.call] = {3, 102};
        }
        _S_DIARY_DATA* records = nullptr;
        std::int16_t count = 0;
        EXPECT_EQ(download->GetBGMeas(&records, &count, 12.0), c.result) << c.name;
        EXPECT_EQ(records, nullptr) << c.name;
        EXPECT_EQ(count, 0) << c.name;
        EXPECT_EQ(env.Log().back(), c.logged) << c.name;
        EXPECT_EQ(MeterStateWord(), (c.online ? METER_ONLINE : METER_OFFLINE) | METER_IDLE) << c.name;
    }
    // The dead helper left the meter offline; a new connect works again.
    _S_DIARY_DATA* records = nullptr;
    std::int16_t count = 0;
    // With the state offline the download is refused as such, although the scripted fault is still
    // in place.
    EXPECT_EQ(download->GetBGMeas(&records, &count, 12.0), E_MTR_METER_OFFLINE);
    stub.faults.clear();
    Online();
    ASSERT_EQ(download->GetBGMeas(&records, &count, 12.0), S_OK);
    // The four records scripted for the last row are still in the stub, and its failure list was
    // emptied there, so the complete download succeeds.
    EXPECT_EQ(count, 4);
    CoTaskMemFree(records);
}

// The driver's parameter list decides whether anything is fetched. In these rows the second number
// of an entry names the parameter, 2 for ketones, and the third is the room for it; ketones need
// an entry with 2 and a room above 0.
TEST_F(CMeterDataTest, KetonesAndHbA1cOnlyWhereTheMeterStoresThem)
{
    Online();
    StubMeasurement ketone;
    ketone.fields.fValue = 1.2f;
    // Has bits above the low byte on purpose: parameter records pass the host's flags on whole,
    // whereas diary records keep the low byte, 0x31.
    ketone.fields.nFlags = 0x10431;
    stub.measurements = {ketone};
    struct Case {
        const char* name;
        std::vector<PARAMETERINFO> parameters;
        std::optional<StubCom32::Failure> configFailure;
        _E_MEAS_PARAM param;
        HRESULT result;
        std::int16_t count;
    };
    const std::vector<Case> cases = {
        {"ketones stored", {{10, 3, 50, 0, 0}, {10, 2, 100, 0, 0}}, std::nullopt, PARAM_KETONES, S_OK, 1},
        {"no room for them", {{10, 2, 0, 0, 0}}, std::nullopt, PARAM_KETONES, S_MTR_NOT_SUPPORTED, 0},
        {"other parameter only", {{10, 3, 50, 0, 0}}, std::nullopt, PARAM_KETONES, S_MTR_NOT_SUPPORTED, 0},
        {"no parameters", {}, std::nullopt, PARAM_HBA1C, S_MTR_NOT_SUPPORTED, 0},
        {"driver has none", {}, StubCom32::Failure{5, 105}, PARAM_HBA1C, S_MTR_NOT_SUPPORTED, 0},
        {"blood glucose is no parameter", {{10, 1, 50, 0, 0}}, std::nullopt, PARAM_BG, E_MTR_INVALID_ARG, 0},
    };
    for (const Case& c : cases) {
        stub.parameters = c.parameters;
        stub.failures.clear();
        // Class 5 with ID 105 on the configuration call is read as a driver without parameters, so
        // the answer is the success code S_MTR_NOT_SUPPORTED and nothing is logged.
        if (c.configFailure) stub.failures["GetParameterConfig"] = *c.configFailure;
        stub.calls.clear();
        _S_PARAM_DATA* records = nullptr;
        std::int16_t count = 9;
        EXPECT_EQ(download->GetParamMeas(c.param, &records, &count), c.result) << c.name;
        // Stops the test on a mismatch, since records[0] is read on the strength of this count.
        ASSERT_EQ(count, c.count) << c.name;
        // PARAM_BG is refused before any host call; the other rows have to ask the driver for its
        // parameters first.
        EXPECT_EQ(stub.calls.empty(), c.param == PARAM_BG) << c.name;
        if (count == 1) {
            EXPECT_EQ(records[0].eMeasCategory, PARAM_KETONES);
            EXPECT_EQ(records[0].dValue, static_cast<double>(1.2f));
            EXPECT_EQ(records[0].dwMeterFlags, 0x10431u);
            EXPECT_EQ(records[0].dtDateTime, MakeDate(2005, 6, 10, 14, 30, 0));
            EXPECT_EQ(records[0].eDayOfWeek, FRIDAY);
            EXPECT_EQ(stub.calls.back(), "GetMeasDataRecordAt(1)");
        } else {
            EXPECT_EQ(records, nullptr) << c.name;
        }
        // Also reached with a null pointer in the rows without records, which CoTaskMemFree
        // accepts.
        CoTaskMemFree(records);
    }
    EXPECT_TRUE(env.Log().empty());
    EXPECT_EQ(MeterStateWord(), METER_ONLINE | METER_IDLE);
}

TEST_F(CMeterDataTest, PumpRecordsAreConvertedByKind)
{
    Online();
    StubPumpRecord bolus;
    // An unreadable date does not fail the download: the bolus is kept with date 0.0 and an
    // unknown weekday. An unreadable duration is stricter and fails the whole list.
    bolus.date = "junk";
    bolus.insulinType = 14;
    bolus.dose = 3.5f;
    StubPumpRecord temp;
    temp.duration = "1:30";
    temp.rate = 0.8f;
    StubPumpRecord square;
    square.duration = "0:45";
    square.insulinType = 10;
    stub.boluses = {bolus};
    stub.tempBasals = {temp};
    stub.sqWaveBoluses = {square};
    struct Case {
        _E_PUMP_DATA kind;
        _S_PUMP_DATA want;
    };
    const DATE when = MakeDate(2005, 6, 10, 14, 30, 0);
    // Durations become fractions of a day: "1:30" is 90 / 1440 = 0.0625 and "0:45" is 45 / 1440 =
    // 0.03125. Both are exact in binary, so they can be compared with EXPECT_EQ. The flow rate is
    // a widened float and needs the cast.
    const Case cases[] = {
        {PUMP_BOLUS, {0.0, PUMP_BOLUS, DAY_UNKNOWN, INSULIN_HUMALOG, 3.5, 0.0, 0.0}},
        {PUMP_TEMP_BASAL, {when, PUMP_TEMP_BASAL, FRIDAY, INSULIN_NONE, 0.0, static_cast<double>(0.8f), 0.0625}},
        {PUMP_SQ_WAVE_BOLUS, {when, PUMP_SQ_WAVE_BOLUS, FRIDAY, INSULIN_REGULAR, 0.0, 0.0, 0.03125}},
    };
    for (const Case& c : cases) {
        _S_PUMP_DATA* records = nullptr;
        std::int16_t count = 0;
        ASSERT_EQ(download->GetPumpMeas(c.kind, &records, &count), S_OK) << c.kind;
        ASSERT_EQ(count, 1) << c.kind;
        EXPECT_EQ(records[0].dtDateTime, c.want.dtDateTime) << c.kind;
        EXPECT_EQ(records[0].ePumpData, c.want.ePumpData) << c.kind;
        EXPECT_EQ(records[0].eDayOfWeek, c.want.eDayOfWeek) << c.kind;
        EXPECT_EQ(records[0].eInsulin, c.want.eInsulin) << c.kind;
        EXPECT_EQ(records[0].dDose, c.want.dDose) << c.kind;
        EXPECT_EQ(records[0].dFlowRate, c.want.dFlowRate) << c.kind;
        EXPECT_EQ(records[0].dtDuration, c.want.dtDuration) << c.kind;
        CoTaskMemFree(records);
    }
    EXPECT_EQ(stub.askedCount, 0); // the host sizes pump lists itself
    EXPECT_TRUE(env.Log().empty());
}

// A duration must be hours and minutes with a colon, 0 to 23 and 0 to 59. The rows break this one
// way each: no colon, hour 24, a negative hour, a negative minute, minute 60.
TEST_F(CMeterDataTest, AnUnreadableDurationFailsTheWholeKind)
{
    Online();
    struct Case {
        const char* duration;
        bool squareWave;
    };
    const Case cases[] = {{"90", false}, {"24:00", false}, {"-1:30", false}, {"1:-5", true}, {"0:60", true}};
    for (const Case& c : cases) {
        // The good record comes first, so it has already been converted when the bad one fails; it
        // must not be handed out.
        StubPumpRecord good, bad;
        bad.duration = c.duration;
        (c.squareWave ? stub.sqWaveBoluses : stub.tempBasals) = {good, bad};
        _S_PUMP_DATA* records = nullptr;
        std::int16_t count = 0;
        EXPECT_EQ(download->GetPumpMeas(c.squareWave ? PUMP_SQ_WAVE_BOLUS : PUMP_TEMP_BASAL, &records, &count),
                  E_MTR_BAD_DATETIME)
            << c.duration;
        EXPECT_EQ(records, nullptr) << c.duration;
        EXPECT_EQ(count, 0) << c.duration;
        EXPECT_EQ(env.Log().back(),
                  std::string("0xCFCA0007\tFill_S_PUMP_DATA(") + (c.squareWave ? "SQ_WAVE_BOLUS)" : "TEMP_BASAL)"))
            << c.duration;
        // The error lies in the data and not in the connection, so the meter stays online and the
        // next row can download without connecting again.
        EXPECT_EQ(MeterStateWord(), METER_ONLINE | METER_IDLE) << c.duration;
    }
}

// Three answers without records are told apart: a list the driver lacks (S_MTR_NOT_SUPPORTED), a
// list that is empty (S_OK) and a kind outside the enumeration (E_MTR_INVALID_ARG, before any host
// call).
TEST_F(CMeterDataTest, PumpKindsTheMeterLacksOrTheObjectDoesNotKnow)
{
    Online();
    stub.failures["GetBolus"] = {5, 102};
    _S_PUMP_DATA* records = nullptr;
    // Starts at 3 so that the 0 below shows the count being written for a missing list as well.
    std::int16_t count = 3;
    EXPECT_EQ(download->GetPumpMeas(PUMP_BOLUS, &records, &count), S_MTR_NOT_SUPPORTED);
    EXPECT_EQ(records, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(download->GetPumpMeas(PUMP_TEMP_BASAL, &records, &count), S_OK); // an empty list
    EXPECT_EQ(records, nullptr);
    stub.calls.clear();
    EXPECT_EQ(download->GetPumpMeas(static_cast<_E_PUMP_DATA>(4), &records, &count), E_MTR_INVALID_ARG);
    EXPECT_TRUE(stub.calls.empty());
    EXPECT_TRUE(env.Log().empty());
    EXPECT_EQ(MeterStateWord(), METER_ONLINE | METER_IDLE);
}

} // namespace
} // namespace velmeter::testsupport
