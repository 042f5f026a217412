// A patient's parameter readings through the patient object as clients use
// them: readings kept across a save and a reopen, a new patient's readings
// stored with the patient, refused input that changes and marks nothing,
// and a save that fails.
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

// The mark for changed readings, looked for both in the latest changes, which a read clears, and
// in the pending changes, which a successful save clears.
constexpr std::uint32_t c_parameterBit = 0x8000;
// The category decides how a value is rounded when it is added: 6.45 for c_hba1c is read back as
// 6.5, and 1.6 for c_ketones as 2.
constexpr int c_ketones = 2, c_hba1c = 3;

// Fields not set here are zero. The category is an int so that a test can also pass one the object
// refuses, such as 1.
_S_PARAM_DATA Reading(DATE when, int category, double value)
{
    _S_PARAM_DATA r{};
    r.dtDateTime = when;
    r.eMeasCategory = static_cast<_E_MEAS_PARAM>(category);
    r.dValue = value;
    r.eMeterRange = static_cast<_E_METER_RANGE>(1);
    return r;
}

// A date as SQL text that reads back as the same double.
std::string Exact(DATE when)
{
    // Seventeen significant digits bring any double back unchanged. The longest such text has 24
    // characters, so 32 leave room for the end mark.
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", when);
    return text;
}

// Interfaces of a single patient object: readings added through params reach the table when Save
// is called on patient.
struct Opened {
    ComPtr<IMetaPatient> patient;
    ComPtr<IParameterData> params;
    ComPtr<IPatient> personal;
};

class ParameterDataThroughComTest : public MetaPatient::testing::PatientServerFixture {
protected:
    // An id of 0 stands for a new patient. Failures are only reported, since a function that
    // returns a value cannot use ASSERT.
    Opened Open(std::uint32_t id)
    {
        Opened o;
        o.patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(id ? o.patient->Open(id) : o.patient->OpenNew(), S_OK);
        EXPECT_EQ(o.patient.As(o.params), S_OK);
        EXPECT_EQ(o.patient.As(o.personal), S_OK);
        return o;
    }
    // Gives the values the object holds, in its order, including readings not yet saved. Reads
    // them through a recordset whose reference the caller owns, so it is released once the loop is
    // done.
    static std::vector<double> Values(IParameterData* params)
    {
        DATE start = 0, end = 0;
        IUnknown* unknown = nullptr;
        EXPECT_EQ(params->GetParamRecordset(_E_DATE_RANGE(7), &start, &end, &unknown), S_OK);
        std::vector<double> values;
        // No recordset counts as no readings, so the caller sees an empty vector either way.
        if (!unknown) return values;
        auto rs = platform::db::recordsetOf(unknown);
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) values.push_back(rs->value("ParamValue").toDouble());
        unknown->Release();
        return values;
    }
    // Takes the reading by value because AddNewMeas wants a pointer it could write through; a test
    // can then add the same constant reading twice. The index is the position of the new reading,
    // or -1 if it was a repeat.
    static HRESULT Add(IParameterData* params, _S_PARAM_DATA r, std::int32_t* index = nullptr)
    {
        std::int32_t at = 0, full = 0;
        const HRESULT hr = params->AddNewMeas(&r, &at, MERGE_UNKNOWN, &full);
        if (index) *index = at;
        return hr;
    }
    // Reading the marks also clears them, so a call whose result is dropped is there to set a
    // clean start for the next check.
    static std::uint32_t Latest(IMetaPatient* patient)
    {
        std::uint32_t bits = 0;
        EXPECT_EQ(patient->GetLatestChanges(&bits), S_OK);
        return bits;
    }
    // The record id is part of each row, so equal dumps mean that no row was deleted and written
    // anew under another id.
    std::string Dump()
    {
        return Scalar("SELECT group_concat(r, ';') FROM (SELECT ParamRecordID || ',' || InternalPatientID || ',' || "
                      "MeasCategory || ',' || DateTime || ',' || DayOfWeek || ',' || ParamValue AS r "
                      "FROM PARAMETER_DATA ORDER BY ParamRecordID)");
    }
    std::string Rows(std::uint32_t id)
    {
        return Scalar("SELECT COUNT(*) FROM PARAMETER_DATA WHERE InternalPatientID=" + std::to_string(id));
    }
};

TEST_F(ParameterDataThroughComTest, ReadingsAreKeptAcrossASaveAndAReopen)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened edited = Open(id);
    // Drops whatever opening the patient marked, so that the next read shows the effect of the add
    // alone.
    Latest(edited.patient.Get());
    std::int32_t index = -1;
    ASSERT_EQ(Add(edited.params.Get(), Reading(MakeDate(2026, 3, 10, 8, 0, 0), c_hba1c, 6.45), &index), S_OK);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(Latest(edited.patient.Get()), c_parameterBit);
    ASSERT_EQ(Add(edited.params.Get(), Reading(MakeDate(2026, 3, 11, 8, 0, 0), c_ketones, 1.6)), S_OK);
    ASSERT_EQ(Add(edited.params.Get(), Reading(MakeDate(2026, 3, 12, 8, 0, 0), c_ketones, 3)), S_OK);
    EXPECT_EQ(Rows(id), "0"); // written by the save
    ASSERT_EQ(edited.patient->Save(), S_OK);
    EXPECT_EQ(Rows(id), "3");

    Opened reopened = Open(id);
    // The first two values are the rounded ones, 6.45 to 6.5 and 1.6 to 2, while 3 needs no
    // rounding.
    EXPECT_EQ(Values(reopened.params.Get()), (std::vector<double>{6.5, 2, 3}));
    // Position 1 is the second reading. The date and category must match the ones held there, as
    // an update may change the value but not move the reading.
    _S_PARAM_DATA edit = Reading(MakeDate(2026, 3, 11, 8, 0, 0), c_ketones, 4);
    ASSERT_EQ(reopened.params->UpdateRecord(1, &edit), S_OK);
    // Positions count from 0, so 2 is the last of the three readings.
    std::uint32_t last[] = {2};
    ASSERT_EQ(reopened.params->DeleteParamRecords(last, 1), S_OK);
    ASSERT_EQ(reopened.patient->Save(), S_OK);
    // Starts at 1 so that a call that writes nothing cannot pass for no pending changes.
    std::uint32_t pending = 1;
    ASSERT_EQ(reopened.patient->GetPendingChanges(&pending), S_OK);
    EXPECT_EQ(pending, 0u);

    EXPECT_EQ(Values(Open(id).params.Get()), (std::vector<double>{6.5, 4}));
    EXPECT_EQ(Rows(id), "2");
}

TEST_F(ParameterDataThroughComTest, ANewPatientsReadingsAreStoredWithThePatient)
{
    Opened created = Open(0);
    platform::com::Bstr first("Nell"), lastName("New");
    _S_PATIENT_INFO info{};
    info.pszFirstName = first.Get();
    info.pszLastName = lastName.Get();
    ASSERT_EQ(created.personal->PutPatientInfo(&info), S_OK);
    ASSERT_EQ(Add(created.params.Get(), Reading(MakeDate(2026, 3, 10, 8, 0, 0), c_hba1c, 7.1)), S_OK);
    ASSERT_EQ(created.patient->Save(), S_OK);
    const std::string id = Scalar("SELECT InternalPatientID FROM PATIENT WHERE FirstName='Nell'");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(Rows(static_cast<std::uint32_t>(std::stoul(id))), "1");
    // The patient has no number until it is saved, so the readings must take the new one; a row
    // under 0 would belong to nobody.
    EXPECT_EQ(Rows(0), "0");
    EXPECT_EQ(Values(Open(static_cast<std::uint32_t>(std::stoul(id))).params.Get()), (std::vector<double>{7.1}));
    // The object goes on with the stored reading.
    EXPECT_EQ(Values(created.params.Get()), (std::vector<double>{7.1}));
}

TEST_F(ParameterDataThroughComTest, RefusedInputChangesNothingAndMarksNothing)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    // Written straight into the table, so the object opens with one stored reading and no edit of
    // its own. Exact keeps the date the same double that MakeDate gives the updates below.
    Execute("INSERT INTO PARAMETER_DATA (InternalPatientID, MeasCategory, DateTime, DayOfWeek, ParamValue, "
            "MeterRange, MeterFlags) VALUES (" +
            std::to_string(id) + ", 3, " + Exact(MakeDate(2026, 3, 10, 8, 0, 0)) + ", 3, 6.5, 1, 0)");
    Opened edited = Open(id);
    ASSERT_EQ(Values(edited.params.Get()), (std::vector<double>{6.5}));
    Latest(edited.patient.Get());
    const std::string before = Dump();

    std::int32_t index = 0, full = 0;
    // Category 1 is not one this interface takes, however plausible the value.
    _S_PARAM_DATA bg = Reading(MakeDate(2026, 3, 10, 9, 0, 0), 1, 100);
    EXPECT_EQ(edited.params->AddNewMeas(&bg, &index, MERGE_UNKNOWN, &full), E_MPT_INVALID_DATA);
    EXPECT_EQ(edited.params->AddNewMeas(nullptr, &index, MERGE_UNKNOWN, &full), E_POINTER);
    // One second later than the reading held at position 0, which is enough for a mismatch.
    _S_PARAM_DATA moved = Reading(MakeDate(2026, 3, 10, 8, 0, 1), c_hba1c, 7);
    EXPECT_EQ(edited.params->UpdateRecord(0, &moved), E_MPT_RECORD_MISMATCH);
    // Date and category are right this time, but with one reading the only valid position is 0.
    _S_PARAM_DATA beyond = Reading(MakeDate(2026, 3, 10, 8, 0, 0), c_hba1c, 7);
    EXPECT_EQ(edited.params->UpdateRecord(1, &beyond), E_MPT_INVALID_ARG);
    // Position 0 exists, so it is the repetition that is refused. Were it let through, one reading
    // would be deleted twice.
    std::uint32_t twice[] = {0, 0};
    EXPECT_EQ(edited.params->DeleteParamRecords(twice, 2), E_MPT_INVALID_ARG);
    std::uint32_t past[] = {1};
    EXPECT_EQ(edited.params->DeleteParamRecords(past, 1), E_MPT_INVALID_ARG);
    // A count of 0 is an error as well, not a request that does nothing.
    EXPECT_EQ(edited.params->DeleteParamRecords(past, 0), E_MPT_INVALID_ARG);
    EXPECT_EQ(Latest(edited.patient.Get()), 0u);
    EXPECT_EQ(Values(edited.params.Get()), (std::vector<double>{6.5}));
    // A save after nothing but refusals must leave the stored row as it was, record id included.
    ASSERT_EQ(edited.patient->Save(), S_OK);
    EXPECT_EQ(Dump(), before);
}

TEST_F(ParameterDataThroughComTest, ARepeatedReadingIsNotStoredAndMarksNothing)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened edited = Open(id);
    const _S_PARAM_DATA hba1c = Reading(MakeDate(2026, 3, 10, 8, 0, 0), c_hba1c, 6.5);
    ASSERT_EQ(Add(edited.params.Get(), hba1c), S_OK);
    ASSERT_EQ(edited.patient->Save(), S_OK);
    Latest(edited.patient.Get());
    const std::string stored = Dump();

    std::int32_t index = 0;
    // A repeat is no error: the call succeeds and only the index of -1 tells that nothing was
    // added.
    ASSERT_EQ(Add(edited.params.Get(), hba1c, &index), S_OK);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(Latest(edited.patient.Get()), 0u);
    std::uint32_t pending = 1;
    ASSERT_EQ(edited.patient->GetPendingChanges(&pending), S_OK);
    EXPECT_EQ(pending & c_parameterBit, 0u);
    ASSERT_EQ(edited.patient->Save(), S_OK);
    EXPECT_EQ(Dump(), stored);
}

TEST_F(ParameterDataThroughComTest, AFailedSaveLeavesTheTableAndTheObjectAsTheyWere)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened edited = Open(id);
    ASSERT_EQ(Add(edited.params.Get(), Reading(MakeDate(2026, 3, 10, 8, 0, 0), c_hba1c, 6.1)), S_OK);
    ASSERT_EQ(Add(edited.params.Get(), Reading(MakeDate(2026, 3, 10, 9, 0, 0), c_hba1c, 6.2)), S_OK);
    // The second reading's row is refused.
    Execute("CREATE TRIGGER full BEFORE INSERT ON PARAMETER_DATA "
            "WHEN (SELECT COUNT(*) FROM PARAMETER_DATA) >= 1 BEGIN "
            "SELECT RAISE(ABORT, 'database or disk is full'); END");
    // The table is empty at this point. In the save the first insert finds 0 rows and passes, and
    // the second finds 1 and is aborted.
    const std::string before = Dump();

    EXPECT_EQ(edited.patient->Save(), E_MPT_DATABASE_ERR);
    // The first reading's row had been written, so an unchanged table shows that it was rolled
    // back.
    EXPECT_EQ(Dump(), before);
    EXPECT_NE(ErrorLog().find("in CParamData::Save()."), std::string::npos) << ErrorLog();
    std::uint32_t pending = 0;
    ASSERT_EQ(edited.patient->GetPendingChanges(&pending), S_OK);
    // The mark has to stay, or the save after the trigger is dropped would pass over the readings.
    EXPECT_NE(pending & c_parameterBit, 0u);
    EXPECT_EQ(Values(edited.params.Get()), (std::vector<double>{6.1, 6.2}));

    Execute("DROP TRIGGER full");
    ASSERT_EQ(edited.patient->Save(), S_OK);
    EXPECT_EQ(Values(Open(id).params.Get()), (std::vector<double>{6.1, 6.2}));
}

// Letting go of the object discards its edits: neither the release nor a later open may write
// them.
TEST_F(ParameterDataThroughComTest, ReadingsOfAnObjectDroppedWithoutSavingAreNotStored)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    {
        Opened dropped = Open(id);
        ASSERT_EQ(Add(dropped.params.Get(), Reading(MakeDate(2026, 3, 10, 8, 0, 0), c_hba1c, 6.1)), S_OK);
    }
    EXPECT_EQ(Rows(id), "0");
    EXPECT_TRUE(Values(Open(id).params.Get()).empty());
}

} // namespace
