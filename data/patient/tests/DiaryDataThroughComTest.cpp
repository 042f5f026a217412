// A patient's diary through the patient object as clients use it: records
// kept across a save and a reopen, a new patient's records stored with the
// patient, refused input that changes and marks nothing, a save that fails,
// and the default record with the patient's insulins.
#include <string>
#include <vector>

#include "PatientServerFixture.h"
#include "data/common/MptErrors.h"
#include "platform/db/DbInterfaces.h"
#include "platform/sys/Clock.h"
#include "platform/sys/OleDate.h"

using namespace VELMETAPATIENTLib;
using platform::com::ComPtr;
using platform::sys::MakeDate;

namespace {

// This bit lies outside 0x3BFE, the bits a new patient starts with, so a diary change can be told
// apart from those set by OpenNew.
constexpr std::uint32_t c_diaryBit = 0x4000;

// Builds a record with one glucose value and, if a dose is given, one insulin in the first slot.
// Everything else is zero, so a dose of 0 means a record without insulin.
_S_DIARY_DATA Entry(DATE when, double bg, double dose = 0)
{
    _S_DIARY_DATA r{};
    r.dtDateTime = when;
    r.bGValue = bg;
    r.eMealTag = static_cast<_E_TIME_BLOCK>(1);
    if (dose != 0) {
        r.insDoses[0].eInsulin = static_cast<_E_INSULIN>(1);
        r.insDoses[0].dDose = dose;
    }
    return r;
}

// Three interfaces of one patient object. Each pointer holds its own reference, so the object
// lives until the last of them is gone, and a change made through diary is saved through patient.
struct Opened {
    ComPtr<IMetaPatient> patient;
    ComPtr<IDiaryData> diary;
    ComPtr<IPatient> personal;
};

class DiaryDataThroughComTest : public MetaPatient::testing::PatientServerFixture {
protected:
    // Opens the stored patient, or a new one for id 0. The checks are EXPECT because GoogleTest's
    // ASSERT macros cannot be used in a function that returns a value.
    Opened Open(std::uint32_t id)
    {
        Opened o;
        o.patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(id ? o.patient->Open(id) : o.patient->OpenNew(), S_OK);
        EXPECT_EQ(o.patient.As(o.diary), S_OK);
        EXPECT_EQ(o.patient.As(o.personal), S_OK);
        return o;
    }
    // Blood-glucose values of every record, newest first.
    static std::vector<double> Values(IDiaryData* diary)
    {
        DATE start = 0, end = 0;
        IUnknown* unknown = nullptr;
        EXPECT_EQ(diary->GetRecordset(_E_DATE_RANGE(7), &start, &end, &unknown), S_OK);
        std::vector<double> values;
        // No record set gives an empty list, which then fails the caller's comparison instead of
        // crashing here.
        if (!unknown) return values;
        auto rs = platform::db::recordsetOf(unknown);
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) values.push_back(rs->value("BgValue").toDouble());
        // Gives back the caller's reference, after the last use of rs.
        unknown->Release();
        return values;
    }
    // Takes the record by value, so each call passes AddNewMeas a copy of its own. MERGE_UNKNOWN
    // leaves an overlap undecided, so it is refused and not merged.
    static HRESULT Add(IDiaryData* diary, _S_DIARY_DATA r, std::int32_t* index = nullptr)
    {
        std::int32_t at = 0, full = 0;
        const HRESULT hr = diary->AddNewMeas(&r, &at, MERGE_UNKNOWN, &full);
        if (index) *index = at;
        return hr;
    }
    std::string Rows(std::uint32_t id)
    {
        return Scalar("SELECT COUNT(*) FROM DIARY_DATA WHERE InternalPatientID=" + std::to_string(id));
    }
};

TEST_F(DiaryDataThroughComTest, RecordsAreKeptAcrossASaveAndAReopen)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened edited = Open(id);
    // Reading the word clears it, so that the next read shows the effect of the addition alone.
    LatestChanges(edited.patient.Get());
    std::int32_t index = -1;
    ASSERT_EQ(Add(edited.diary.Get(), Entry(MakeDate(2026, 3, 10, 8, 0, 0), 120), &index), S_OK);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(LatestChanges(edited.patient.Get()), c_diaryBit);
    ASSERT_EQ(Add(edited.diary.Get(), Entry(MakeDate(2026, 3, 11, 8, 0, 0), 130, 4)), S_OK);
    ASSERT_EQ(Add(edited.diary.Get(), Entry(MakeDate(2026, 3, 12, 8, 0, 0), 140)), S_OK);
    EXPECT_EQ(Rows(id), "0"); // written by the save
    ASSERT_EQ(edited.patient->Save(), S_OK);
    EXPECT_EQ(Rows(id), "3");
    EXPECT_EQ(Values(edited.diary.Get()), (std::vector<double>{140, 130, 120}));

    Opened reopened = Open(id);
    EXPECT_EQ(Values(reopened.diary.Get()), (std::vector<double>{140, 130, 120}));
    // Indices count from the newest record: 12 March is 0, 11 March is 1 and 10 March is 2.
    ASSERT_EQ(reopened.diary->GetRecordIndex(MakeDate(2026, 3, 11, 8, 0, 0), &index), S_OK);
    EXPECT_EQ(index, 1);
    _S_DIARY_DATA edit = Entry(MakeDate(2026, 3, 11, 8, 0, 0), 135, 6);
    // The edit carries the date and time of the record it replaces; any other time would be
    // refused as a mismatch.
    ASSERT_EQ(reopened.diary->UpdateRecord(1, &edit), S_OK);
    std::uint32_t newest[] = {0};
    // Index 0 is the record of 12 March with 140, which leaves 135 and 120.
    ASSERT_EQ(reopened.diary->DeleteRecords(newest, 1), S_OK);
    EXPECT_EQ(PendingChanges(reopened.patient.Get()), c_diaryBit);
    ASSERT_EQ(reopened.patient->Save(), S_OK);
    EXPECT_EQ(PendingChanges(reopened.patient.Get()), 0u);

    EXPECT_EQ(Values(Open(id).diary.Get()), (std::vector<double>{135, 120}));
    EXPECT_EQ(Rows(id), "2");
    // The edited dose of 6 comes back as 6.0 because the column holds a real number. The day is 4
    // because 11 March 2026 is a Wednesday, counted from Sunday as 1.
    EXPECT_EQ(Scalar("SELECT Dose1 || '/' || DayOfWeek FROM DIARY_DATA WHERE BgValue=135"), "6.0/4");
}

TEST_F(DiaryDataThroughComTest, ANewPatientsRecordsAreStoredWithThePatient)
{
    Opened created = Open(0);
    // The info record only points to these strings, so they have to stay alive until
    // PutPatientInfo has returned.
    platform::com::Bstr first("Nell"), lastName("New");
    _S_PATIENT_INFO info{};
    info.pszFirstName = first.Get();
    info.pszLastName = lastName.Get();
    // A new patient can be saved only with personal data; the save below would otherwise fail and
    // the diary record with it.
    ASSERT_EQ(created.personal->PutPatientInfo(&info), S_OK);
    ASSERT_EQ(Add(created.diary.Get(), Entry(MakeDate(2026, 3, 10, 8, 0, 0), 99)), S_OK);
    ASSERT_EQ(created.patient->Save(), S_OK);
    const std::string id = Scalar("SELECT InternalPatientID FROM PATIENT WHERE FirstName='Nell'");
    // Ends the test here if no patient was stored, since stoul throws on an empty string.
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(Rows(static_cast<std::uint32_t>(std::stoul(id))), "1");
    // The records were added while the patient had no id yet. They must be stored under the new
    // one, with none left under 0.
    EXPECT_EQ(Rows(0), "0");
    EXPECT_EQ(Values(Open(static_cast<std::uint32_t>(std::stoul(id))).diary.Get()), (std::vector<double>{99}));
    // The object goes on with the stored record.
    EXPECT_EQ(Values(created.diary.Get()), (std::vector<double>{99}));
}

TEST_F(DiaryDataThroughComTest, RefusedInputChangesNothingAndMarksNothing)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    {
        // This object saves and goes away before the next one opens, so the record under test
        // comes from the table.
        Opened first = Open(id);
        ASSERT_EQ(Add(first.diary.Get(), Entry(MakeDate(2026, 3, 10, 8, 0, 0), 120)), S_OK);
        ASSERT_EQ(first.patient->Save(), S_OK);
    }
    Opened edited = Open(id);
    // This query also loads the stored record into the object's record set, which gives it the
    // index 0 used by the calls below.
    ASSERT_EQ(Values(edited.diary.Get()), (std::vector<double>{120}));
    LatestChanges(edited.patient.Get());
    const std::string before = TableRows("DIARY_DATA");

    std::int32_t index = 0, full = 0;
    _S_DIARY_DATA tooHigh = Entry(MakeDate(2026, 3, 10, 9, 0, 0), 1000);
    EXPECT_EQ(edited.diary->AddNewMeas(&tooHigh, &index, MERGE_UNKNOWN, &full), E_MPT_INVALID_DATA);
    EXPECT_EQ(edited.diary->AddNewMeas(nullptr, &index, MERGE_UNKNOWN, &full), E_POINTER);
    // Thirty seconds after the stored record, within the same minute, with nearly the same value
    // but a dose of 3. That is an overlap the caller must decide: MERGE_UNKNOWN is refused, while
    // MERGE_USE_ORVIA_DATA keeps the stored record, which succeeds but changes nothing.
    _S_DIARY_DATA overlap = Entry(MakeDate(2026, 3, 10, 8, 0, 30), 120.2, 3);
    EXPECT_EQ(edited.diary->AddNewMeas(&overlap, &index, MERGE_UNKNOWN, &full), E_MPT_MERGE_OVERLAP);
    EXPECT_EQ(edited.diary->AddNewMeas(&overlap, &index, MERGE_USE_ORVIA_DATA, &full), S_OK);
    // One second off is enough: an update must name the record's exact time as well as its index.
    _S_DIARY_DATA moved = Entry(MakeDate(2026, 3, 10, 8, 0, 1), 121);
    EXPECT_EQ(edited.diary->UpdateRecord(0, &moved), E_MPT_RECORD_MISMATCH);
    _S_DIARY_DATA beyond = Entry(MakeDate(2026, 3, 10, 8, 0, 0), 121);
    // With a single record only index 0 exists, so 1 is already past the end.
    EXPECT_EQ(edited.diary->UpdateRecord(1, &beyond), E_MPT_INVALID_ARG);
    // Index 0 is valid by itself; it is refused because it is given twice.
    std::uint32_t twice[] = {0, 0};
    EXPECT_EQ(edited.diary->DeleteRecords(twice, 2), E_MPT_INVALID_ARG);
    std::uint32_t past[] = {1};
    EXPECT_EQ(edited.diary->DeleteRecords(past, 1), E_MPT_INVALID_ARG);
    EXPECT_EQ(edited.diary->DeleteRecords(past, 0), E_MPT_INVALID_ARG);
    EXPECT_EQ(edited.diary->DeleteRecords(nullptr, 1), E_POINTER);
    // Starts at 0, a valid index, so that the -1 expected below must have been written by the
    // call.
    std::int32_t missing = 0;
    EXPECT_EQ(edited.diary->GetRecordIndex(MakeDate(2026, 3, 10, 8, 0, 1), &missing), E_MPT_RECORD_NOT_FOUND);
    EXPECT_EQ(missing, -1);
    EXPECT_EQ(LatestChanges(edited.patient.Get()), 0u);
    EXPECT_EQ(Values(edited.diary.Get()), (std::vector<double>{120}));
    // The table is compared as a whole, so a refused call that left a trace in the object would
    // show up after this save.
    ASSERT_EQ(edited.patient->Save(), S_OK);
    EXPECT_EQ(TableRows("DIARY_DATA"), before);
}

TEST_F(DiaryDataThroughComTest, ARepeatedRecordIsNotStoredAndMarksNothing)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    // Never queried: the stored record is in no record set of the object.
    Opened edited = Open(id);
    ASSERT_EQ(Add(edited.diary.Get(), Entry(MakeDate(2026, 3, 10, 8, 0, 0), 120)), S_OK);
    ASSERT_EQ(edited.patient->Save(), S_OK);
    LatestChanges(edited.patient.Get());
    const std::string stored = TableRows("DIARY_DATA");

    std::int32_t index = 0;
    // Same minute, same value and no dose: this counts as the stored record again. The call
    // succeeds but gives the index -1, and neither change word may be marked.
    ASSERT_EQ(Add(edited.diary.Get(), Entry(MakeDate(2026, 3, 10, 8, 0, 20), 120), &index), S_OK);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(LatestChanges(edited.patient.Get()), 0u);
    EXPECT_EQ(PendingChanges(edited.patient.Get()) & c_diaryBit, 0u);
    ASSERT_EQ(edited.patient->Save(), S_OK);
    EXPECT_EQ(TableRows("DIARY_DATA"), stored);

    // Overwriting that record stores it although it has no record index.
    std::int32_t full = 0;
    _S_DIARY_DATA overlap = Entry(MakeDate(2026, 3, 10, 8, 0, 30), 120.2, 3);
    // The dose makes it an overlap, and this time the new data wins. The index stays -1 because
    // the record is in no record set, so success has to be read from the result and the change
    // bit, not from the index.
    ASSERT_EQ(edited.diary->AddNewMeas(&overlap, &index, MERGE_USE_NEW_DATA, &full), S_OK);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(LatestChanges(edited.patient.Get()), c_diaryBit);
    ASSERT_EQ(edited.patient->Save(), S_OK);
    // Joining an empty text turns the number into text, so the stored dose of 3 reads as 3.0.
    EXPECT_EQ(Scalar("SELECT Dose1 || '' FROM DIARY_DATA WHERE InternalPatientID=" + std::to_string(id)), "3.0");
}

TEST_F(DiaryDataThroughComTest, AFailedSaveLeavesTheTableAndTheObjectAsTheyWere)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    Opened edited = Open(id);
    ASSERT_EQ(Add(edited.diary.Get(), Entry(MakeDate(2026, 3, 10, 8, 0, 0), 110)), S_OK);
    ASSERT_EQ(Add(edited.diary.Get(), Entry(MakeDate(2026, 3, 10, 9, 0, 0), 115)), S_OK);
    // The first row gets through and the second is refused, so the unchanged table below shows
    // that the row already written was rolled back too.
    RefuseInsertsInto("DIARY_DATA", 1); // the second record's row is refused
    const std::string before = TableRows("DIARY_DATA");

    EXPECT_EQ(edited.patient->Save(), E_MPT_DATABASE_ERR);
    EXPECT_EQ(TableRows("DIARY_DATA"), before);
    EXPECT_NE(ErrorLog().find("in CDiaryData::Save()"), std::string::npos) << ErrorLog();
    // The bit has to survive the failure, because the retry below depends on the changes still
    // being pending.
    EXPECT_NE(PendingChanges(edited.patient.Get()) & c_diaryBit, 0u);
    EXPECT_EQ(Values(edited.diary.Get()), (std::vector<double>{115, 110}));

    AllowInserts();
    // Nothing is entered again: the object still holds both records and now writes them.
    ASSERT_EQ(edited.patient->Save(), S_OK);
    EXPECT_EQ(Values(Open(id).diary.Get()), (std::vector<double>{115, 110}));
}

TEST_F(DiaryDataThroughComTest, TheDefaultRecordCarriesThePatientsInsulinsAtTheCurrentMinute)
{
    // Holds the clock at 14:30:20, so the default record's time is known in advance and its cut to
    // the full minute can be seen.
    platform::sys::ScopedClock clock{MakeDate(2026, 3, 10, 14, 30, 20)};
    Opened edited = Open(StoredPatientId());
    ComPtr<IPatientInsulins> insulins;
    ASSERT_EQ(edited.patient.As(insulins), S_OK);
    _S_DIARY_DATA d{};
    ASSERT_EQ(edited.diary->GetDefaultMeas(&d), S_OK);
    // Dates are counted in days, so 1e-9 is less than a tenth of a millisecond. The 20 seconds,
    // about 0.00023 days, would fail if they were not cut off.
    EXPECT_NEAR(d.dtDateTime, MakeDate(2026, 3, 10, 14, 30, 0), 1e-9);
    EXPECT_EQ(d.eMeterRange, VELORVIADATALib::MTRANGE_IN_RANGE);
    // No insulins have been entered for this patient yet, so every slot is empty.
    for (const _S_INS_DOSE& dose : d.insDoses) EXPECT_EQ(dose.eInsulin, 0);

    platform::com::Bstr morning("Morn"), night("Night");
    // Records 1 and 2 are expected in dose slots 0 and 1, and the third slot stays empty. Only the
    // insulin is preset; the dose itself remains 0.
    _S_PATIENT_INSULIN records[] = {{1, static_cast<_E_INSULIN>(3), morning.Get()},
                                    {2, static_cast<_E_INSULIN>(7), night.Get()}};
    ASSERT_EQ(insulins->PutInsulinsInfo(1, records, 2), S_OK);
    ASSERT_EQ(edited.diary->GetDefaultMeas(&d), S_OK);
    EXPECT_EQ(d.insDoses[0].eInsulin, 3);
    EXPECT_EQ(d.insDoses[1].eInsulin, 7);
    EXPECT_EQ(d.insDoses[2].eInsulin, 0);
    EXPECT_EQ(d.insDoses[0].dDose, 0.0);
    // A patient who uses no insulin gets none.
    ASSERT_EQ(insulins->PutInsulinsInfo(0, records, 2), S_OK);
    // The same two insulins were passed again, but with 0 as the first argument. The record is
    // reused, so its first slot must be set back from 3 to 0.
    ASSERT_EQ(edited.diary->GetDefaultMeas(&d), S_OK);
    EXPECT_EQ(d.insDoses[0].eInsulin, 0);
    EXPECT_EQ(edited.diary->GetDefaultMeas(nullptr), E_POINTER);
}

} // namespace
