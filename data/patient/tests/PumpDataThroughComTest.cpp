// A patient's pump records through the patient object as clients use them:
// edits and deletes kept across a save and a reopen, refused input that
// changes and marks nothing, a save that fails, and changes of an object
// dropped without saving.
#include <cstdio>
#include <string>
#include <vector>

#include "PatientServerFixture.h"
#include "data/common/MptErrors.h"
#include "platform/db/DbInterfaces.h"
#include "platform/sys/OleDate.h"

using namespace VELMETAPATIENTLib;
using platform::com::ComPtr;
using platform::sys::MakeDate;

namespace {

constexpr std::uint32_t c_pumpDataBit = 0x10000;
// A DATE counts in days, so an hour is 1/24 and the 1.5 hours used below are 0.0625.
constexpr double c_hour = 1.0 / 24.0;
// A Monday, at eight in the morning; adding 1 or 2 gives the same time on the following days.
const DATE c_monday = MakeDate(2026, 3, 9, 8, 0, 0);

// The day of the week stays zero here, for UpdateRecord to fill in. The kind is a plain int so
// that a test can also pass a value the enumeration does not name.
_S_PUMP_DATA Pump(DATE when, int kind, double dose, double flow = 0, DATE duration = 0)
{
    _S_PUMP_DATA r{};
    r.dtDateTime = when;
    r.ePumpData = static_cast<_E_PUMP_DATA>(kind);
    r.eInsulin = static_cast<_E_INSULIN>(1);
    r.dDose = dose;
    r.dFlowRate = flow;
    r.dtDuration = duration;
    return r;
}

// A number as SQL text that reads back as the same double.
std::string Exact(double value)
{
    // Seventeen significant digits identify any double. The longest such text, as in
    // -1.7976931348623157e+308, has 24 characters and fits with its terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// One record's kind, dose and flow rate as read back.
struct Seen {
    int kind;
    double dose, flow;
    // Doubles are compared exactly, since a record must come back with the very value that was
    // written.
    bool operator==(const Seen&) const = default;
};

struct Opened {
    ComPtr<IMetaPatient> patient;
    ComPtr<IPumpData> pump;
};

class PumpDataThroughComTest : public MetaPatient::testing::PatientServerFixture {
protected:
    void SetUp() override
    {
        PatientServerFixture::SetUp();
        // Needed before the inserts, which attach their rows to this patient.
        id = StoredPatientId();
        ASSERT_NE(id, 0u);
        // A bolus, a temporary basal rate and a square-wave bolus, one a day.
        Insert(Pump(c_monday, PUMP_BOLUS, 4.5));
        // A rate and a duration with no dose, where the plain bolus has a dose only. One record a
        // day keeps the order by time equal to the order of insertion.
        Insert(Pump(c_monday + 1, PUMP_TEMP_BASAL, 0, 1.2, 1.5 * c_hour));
        Insert(Pump(c_monday + 2, PUMP_SQ_WAVE_BOLUS, 0, 2.5, 2 * c_hour));
    }
    // Writes the row straight into the table, so the starting records do not depend on the object
    // under test.
    void Insert(const _S_PUMP_DATA& r)
    {
        Execute("INSERT INTO PUMP_DATA (InternalPatientID, PumpDataType, DateTime, DayOfWeek, Insulin, Dose, "
                "FlowRate, Duration) VALUES (" +
                std::to_string(id) + ", " + std::to_string(r.ePumpData) + ", " + Exact(r.dtDateTime) + ", 2, 1, " +
                Exact(r.dDose) + ", " + Exact(r.dFlowRate) + ", " + Exact(r.dtDuration) + ")");
    }
    Opened Open()
    {
        Opened o;
        o.patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(o.patient->Open(id), S_OK);
        EXPECT_EQ(o.patient.As(o.pump), S_OK);
        return o;
    }
    // The records of every date, in the order the store hands them out.
    static std::vector<Seen> Records(IPumpData* pump)
    {
        DATE start = 0, end = 0;
        IUnknown* unknown = nullptr;
        EXPECT_EQ(pump->GetPumpRecordset(_E_DATE_RANGE(VELORVIADATALib::DATERANGE_ALL), &start, &end, &unknown),
                  S_OK);
        std::vector<Seen> seen;
        // The failure is already recorded by the check above; an empty result lets the caller's
        // comparison fail instead of using a null pointer.
        if (!unknown) return seen;
        auto rs = platform::db::recordsetOf(unknown);
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            seen.push_back({rs->value("PumpDataType").toInt32(), rs->value("Dose").toDouble(),
                            rs->value("FlowRate").toDouble()});
        // The call handed over a reference, which the caller has to give back.
        unknown->Release();
        return seen;
    }

    std::uint32_t id = 0;
    // Positions in this list are the indexes the tests pass on: 0 the bolus, 1 the temporary basal
    // rate, 2 the square-wave bolus.
    const std::vector<Seen> stored{{PUMP_BOLUS, 4.5, 0}, {PUMP_TEMP_BASAL, 0, 1.2}, {PUMP_SQ_WAVE_BOLUS, 0, 2.5}};
    // `stored` after the dose at index 0 becomes 5 and index 1 is deleted; the edited record keeps
    // its place.
    const std::vector<Seen> changed{{PUMP_BOLUS, 5, 0}, {PUMP_SQ_WAVE_BOLUS, 0, 2.5}};
};

TEST_F(PumpDataThroughComTest, EditsAndDeletesAreKeptAcrossASaveAndAReopen)
{
    Opened edited = Open();
    ASSERT_EQ(Records(edited.pump.Get()), stored);
    // Clears what opening and reading may have reported, so that the next reading shows the edit
    // alone.
    LatestChanges(edited.patient.Get());
    _S_PUMP_DATA more = Pump(c_monday, PUMP_BOLUS, 5);
    ASSERT_EQ(edited.pump->UpdateRecord(0, &more), S_OK);
    // The record is also an output: its day of the week was zero and is now set from the date.
    EXPECT_EQ(more.eDayOfWeek, MONDAY);
    EXPECT_EQ(LatestChanges(edited.patient.Get()), c_pumpDataBit);
    std::uint32_t basal[] = {1};
    ASSERT_EQ(edited.pump->DeletePumpRecords(basal, 1), S_OK);
    // The reading after the edit cleared the bit, so here it comes from the delete.
    EXPECT_EQ(LatestChanges(edited.patient.Get()), c_pumpDataBit);
    // Taken after the edits and compared after the next read, to show that handing out changed
    // records writes nothing to the table.
    const std::string before = TableRows("PUMP_DATA");
    EXPECT_EQ(Records(edited.pump.Get()), changed);
    EXPECT_EQ(TableRows("PUMP_DATA"), before); // written by the save
    ASSERT_EQ(edited.patient->Save(), S_OK);
    EXPECT_EQ(PendingChanges(edited.patient.Get()), 0u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PUMP_DATA WHERE InternalPatientID=" + std::to_string(id)), "2");
    EXPECT_EQ(Scalar("SELECT DayOfWeek FROM PUMP_DATA WHERE Dose=5"), "2");
    EXPECT_EQ(Records(edited.pump.Get()), changed);
    // A new object has only the table to read from, unlike the edited one above, which might
    // answer from memory.
    EXPECT_EQ(Records(Open().pump.Get()), changed);
}

TEST_F(PumpDataThroughComTest, RefusedInputChangesNothingAndMarksNothing)
{
    Opened edited = Open();
    ASSERT_EQ(Records(edited.pump.Get()), stored);
    LatestChanges(edited.patient.Get());
    const std::string before = TableRows("PUMP_DATA");
    struct Case {
        const char* name;
        std::uint32_t index;
        _S_PUMP_DATA record;
        HRESULT result;
    };
    // The indexed record must have the same time as the new one, so nine o'clock does not match
    // eight. A record equal to the stored one counts as a duplicate. Index 3 is one past the last.
    // The last two cases match their record's time, so it is the kind or the flow rate that is
    // refused.
    const Case cases[] = {
        {"OtherTime", 0, Pump(c_monday + c_hour, PUMP_BOLUS, 5), E_MPT_RECORD_MISMATCH},
        {"Unchanged", 0, Pump(c_monday, PUMP_BOLUS, 4.5), E_MPT_DUPLICATE_MEAS},
        {"PastTheRows", 3, Pump(c_monday, PUMP_BOLUS, 5), E_MPT_INVALID_ARG},
        {"KindFour", 0, Pump(c_monday, 4, 5), E_MPT_INVALID_DATA},
        {"FlowRateTen", 1, Pump(c_monday + 1, PUMP_TEMP_BASAL, 0, 10, c_hour), E_MPT_INVALID_DATA},
    };
    for (const Case& c : cases) {
        // A copy, because UpdateRecord may write into the record it is given and the table of
        // cases is const.
        _S_PUMP_DATA r = c.record;
        EXPECT_EQ(edited.pump->UpdateRecord(c.index, &r), c.result) << c.name;
    }
    _S_PUMP_DATA_VALIDATION valid{};
    // Just above the largest dose, 127.9, which the criteria below report.
    _S_PUMP_DATA tooMuch = Pump(c_monday, PUMP_BOLUS, 128);
    EXPECT_EQ(edited.pump->ValidateMeas(&tooMuch, &valid), E_MPT_INVALID_DATA);
    EXPECT_EQ(valid.dDose, VELMETAPATIENTLib::_E_VALIDATION(1));
    _S_PUMP_DATA_CRITERIA criteria{};
    ASSERT_EQ(edited.pump->GetValidationCriteria(&criteria), S_OK);
    EXPECT_EQ(criteria.fpDose.dMaxValue, 127.9);
    // A repeated index refuses the whole call; the record is not deleted once either.
    std::uint32_t twice[] = {0, 0};
    EXPECT_EQ(edited.pump->DeletePumpRecords(twice, 2), E_MPT_INVALID_ARG);
    std::uint32_t past[] = {3};
    EXPECT_EQ(edited.pump->DeletePumpRecords(past, 1), E_MPT_INVALID_ARG);
    // A count of zero is refused even though the array itself is valid.
    EXPECT_EQ(edited.pump->DeletePumpRecords(past, 0), E_MPT_INVALID_ARG);
    EXPECT_EQ(edited.pump->UpdateRecord(0, nullptr), E_POINTER);
    // Change bits gather until they are read, so this one reading covers all the refused calls
    // above.
    EXPECT_EQ(LatestChanges(edited.patient.Get()), 0u);
    EXPECT_EQ(Records(edited.pump.Get()), stored);
    ASSERT_EQ(edited.patient->Save(), S_OK);
    EXPECT_EQ(TableRows("PUMP_DATA"), before);
    EXPECT_NE(ErrorLog().find("Indexed data mismatch in CPumpData::UpdateRecord()"), std::string::npos);
}

TEST_F(PumpDataThroughComTest, AFailedSaveLeavesTheTableAndTheObjectAsTheyWere)
{
    Opened edited = Open();
    ASSERT_EQ(Records(edited.pump.Get()), stored);
    _S_PUMP_DATA more = Pump(c_monday, PUMP_BOLUS, 5);
    ASSERT_EQ(edited.pump->UpdateRecord(0, &more), S_OK);
    std::uint32_t basal[] = {1};
    ASSERT_EQ(edited.pump->DeletePumpRecords(basal, 1), S_OK);
    // The edited row's write is refused, as a full disk would refuse it.
    Execute("CREATE TRIGGER full BEFORE UPDATE ON PUMP_DATA BEGIN "
            "SELECT RAISE(ABORT, 'database or disk is full'); END");
    // Taken with the trigger in place and the changes still only in the object.
    const std::string before = TableRows("PUMP_DATA");

    EXPECT_EQ(edited.patient->Save(), E_MPT_DATABASE_ERR);
    // The save has a delete and an update to make. Whichever comes first, a refused update must
    // leave the table with all three original rows.
    EXPECT_EQ(TableRows("PUMP_DATA"), before);
    EXPECT_NE(ErrorLog().find("in CPumpData::Save()."), std::string::npos) << ErrorLog();
    EXPECT_NE(PendingChanges(edited.patient.Get()) & c_pumpDataBit, 0u);
    // The object still holds the edit and the delete, so the save can be repeated without entering
    // them again.
    EXPECT_EQ(Records(edited.pump.Get()), changed);

    // Drops the trigger by its name, `full`, which this test's own trigger shares although it
    // refuses updates and not inserts.
    AllowInserts();
    ASSERT_EQ(edited.patient->Save(), S_OK);
    EXPECT_EQ(Records(Open().pump.Get()), changed);
}

TEST_F(PumpDataThroughComTest, ChangesOfAnObjectDroppedWithoutSavingAreNotStored)
{
    const std::string before = TableRows("PUMP_DATA");
    {
        Opened dropped = Open();
        ASSERT_EQ(Records(dropped.pump.Get()), stored);
        // All three indexes refer to the list as it was before the call. Applied one by one to a
        // shrinking list, index 2 would point past the end once 0 and 1 were gone.
        std::uint32_t all[] = {0, 1, 2};
        ASSERT_EQ(dropped.pump->DeletePumpRecords(all, 3), S_OK);
        // The object itself shows the deletes; leaving the block then releases it with nothing
        // saved.
        EXPECT_TRUE(Records(dropped.pump.Get()).empty());
    }
    EXPECT_EQ(TableRows("PUMP_DATA"), before);
    EXPECT_EQ(Records(Open().pump.Get()), stored);
}

} // namespace
