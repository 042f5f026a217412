/*
 * Passes merge calls for diary, parameter and pump data on to one merge object per kind. Each kind
 * has a bulk form, which merges a whole record set for a patient, and a single form, which places
 * one record among the stored ones around it. The templates BulkMerge and SingleMerge do the
 * common work: test the arguments, find the record sets behind the components and call the merge.
 * The diary differs in two ways: its merge object is made on first use, and it must be told before
 * each call whether the records come from a file.
 */
#include "server/CoMergeRules.h"

#include "VelUtilities/Registration.h"
#include "data/common/CCommonDatabase.h"
#include "data/common/MptErrors.h"
#include "platform/db/DbInterfaces.h"
#include "server/PatientMethod.h"

namespace MetaPatient {

namespace {

// The record set behind a component; a missing one is a database error of
// the merge, logged with its context.
platform::db::Recordset* SetOf(IUnknown* unknown, const char* context)
{
    // Callers get null for a component with no record set behind it and answer E_MPT_DATABASE_ERR;
    // the log entry is already written here.
    platform::db::Recordset* set = platform::db::recordsetOf(unknown).get();
    if (!set) CCommonDatabase::ReportAdoError("E_MPT_DATABASE_ERR", E_NOINTERFACE, context);
    return set;
}

// The bulk merge of one kind, once every argument is there.
template <class Merge, class Row>
HRESULT BulkMerge(Merge& merge, std::uint32_t patientId, IUnknown* newSet, Row* newRow, const void* newBinding,
                  IUnknown* storedSet, Row* storedRow, platform::db::RecordBinding* storedBinding,
                  _E_MERGE decision, std::int32_t* exceeded)
{
    // A patient id of 0 is refused with the same code as a missing pointer. newBinding is only
    // tested for presence: the merge itself gets the stored row's binding alone.
    if (patientId == 0 || !newSet || !newRow || !newBinding || !storedSet || !storedRow || !storedBinding || !exceeded)
        return E_POINTER;
    // The pointer list is empty because the pointers were tested above, together with the id.
    return Checked(Merge::MergeContext(), {}, [&] {
        // Both sets are looked up before either is tested, so when both are missing each gets its
        // own log entry.
        platform::db::Recordset* fresh = SetOf(newSet, Merge::MergeContext());
        platform::db::Recordset* stored = SetOf(storedSet, Merge::MergeContext());
        if (!fresh || !stored) return E_MPT_DATABASE_ERR;
        return merge.MergeRecordset(patientId, *fresh, *newRow, *stored, *storedRow, *storedBinding, decision,
                                    exceeded);
    });
}

template <class Merge, class Record, class Row>
HRESULT SingleMerge(Merge& merge, Record* meas, IUnknown* aroundSet, Row* aroundRow, _E_MERGE decision,
                    std::int32_t* mergeable, std::int32_t* exceeded)
{
    // Unlike BulkMerge, this leaves the pointer tests to Checked, so a pointer added to the
    // parameters belongs in this list too. There is no patient id to test here.
    return Checked(Merge::RulesContext(), {meas, aroundSet, aroundRow, mergeable, exceeded}, [&] {
        platform::db::Recordset* around = SetOf(aroundSet, Merge::RulesContext());
        if (!around) return E_MPT_DATABASE_ERR;
        return merge.MergeSingleMeas(meas, *around, *aroundRow, decision, mergeable, exceeded);
    });
}

} // namespace

HRESULT CoMergeRules::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 102, registering);
}

// Makes the diary merge on first use, because it needs the insulins component, which the other two
// kinds do without. Returns null when the component cannot be had. The failure is not remembered,
// so the next diary call tries again.
CMergeDiaryData* CoMergeRules::Diary()
{
    if (!diary_) {
        platform::com::ComPtr<VELORVIADATALib::IInsulins> insulins;
        const HRESULT hr = insulins.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData, nullptr, CLSCTX_ALL);
        // A success code with no interface counts as a failure too.
        if (FAILED(hr) || !insulins) {
            CCommonDatabase::ReportAdoError("E_MPT_DATABASE_ERR", hr, "in CMergeDiaryData::CMergeDiaryData().");
            return nullptr;
        }
        // The merge object takes over the component reference and keeps it for later calls.
        diary_.emplace(std::move(insulins));
    }
    // Points at the member itself, so it is valid only as long as this object.
    return &*diary_;
}

HRESULT CoMergeRules::DiaryBulk(bool fromFile, std::uint32_t patientId, IUnknown* newSet, CDiaryDataRs* newRow,
                                platform::db::RecordBinding* newBinding, IUnknown* storedSet, CDiaryDataRs* storedRow,
                                platform::db::RecordBinding* storedBinding, _E_MERGE decision, std::int32_t* exceeded)
{
    // BulkMerge makes the same test, but only after Diary() has run; made here first, a call with
    // a missing argument neither creates the component nor changes the file flag.
    if (patientId == 0 || !newSet || !newRow || !newBinding || !storedSet || !storedRow || !storedBinding || !exceeded)
        return E_POINTER;
    CMergeDiaryData* diary = Diary();
    if (!diary) return E_MPT_DATABASE_ERR;
    // The merge object is kept between calls, so the flag is set on every one. Without this, an
    // ordinary merge after an import would still run as if its records came from a file.
    diary->TakeFromFile(fromFile);
    return BulkMerge(*diary, patientId, newSet, newRow, newBinding, storedSet, storedRow, storedBinding, decision,
                     exceeded);
}

HRESULT CoMergeRules::MergeDiaryDataRs(std::uint32_t patientId, IUnknown* newSet, CDiaryDataRs* newRow,
                                       platform::db::RecordBinding* newBinding, IUnknown* storedSet,
                                       CDiaryDataRs* storedRow, platform::db::RecordBinding* storedBinding,
                                       _E_MERGE decision, std::int32_t* exceeded)
{
    // false: these records do not come from a file; otherwise the path is the same as for imported
    // ones.
    return DiaryBulk(false, patientId, newSet, newRow, newBinding, storedSet, storedRow, storedBinding, decision,
                     exceeded);
}

HRESULT CoMergeRules::MergeImportedDiaryDataRs(std::uint32_t patientId, IUnknown* newSet, CDiaryDataRs* newRow,
                                               platform::db::RecordBinding* newBinding, IUnknown* storedSet,
                                               CDiaryDataRs* storedRow, platform::db::RecordBinding* storedBinding,
                                               _E_MERGE decision, std::int32_t* exceeded)
{
    return DiaryBulk(true, patientId, newSet, newRow, newBinding, storedSet, storedRow, storedBinding, decision,
                     exceeded);
}

HRESULT CoMergeRules::MergeSingleDiaryDataMeas(_S_DIARY_DATA* meas, IUnknown* aroundSet, CDiaryDataRs* aroundRow,
                                               _E_MERGE decision, std::int32_t* mergeable, std::int32_t* exceeded)
{
    // Tested ahead of Diary() for the same reason as in DiaryBulk: a refused call should not
    // create the component.
    if (!meas || !aroundSet || !aroundRow || !mergeable || !exceeded) return E_POINTER;
    CMergeDiaryData* diary = Diary();
    if (!diary) return E_MPT_DATABASE_ERR;
    diary->TakeFromFile(false); // a record placed by hand carries a block of its own
    return SingleMerge(*diary, meas, aroundSet, aroundRow, decision, mergeable, exceeded);
}

HRESULT CoMergeRules::MergeParamDataRs(std::uint32_t patientId, IUnknown* newSet, CParameterDataRs* newRow,
                                       platform::db::RecordBinding* newBinding, IUnknown* storedSet,
                                       CParameterDataRs* storedRow, platform::db::RecordBinding* storedBinding,
                                       _E_MERGE decision, std::int32_t* exceeded)
{
    // The parameter merge is a plain member with nothing to create or set first, so BulkMerge's
    // own tests are enough.
    return BulkMerge(param_, patientId, newSet, newRow, newBinding, storedSet, storedRow, storedBinding, decision,
                     exceeded);
}

HRESULT CoMergeRules::MergeSingleParamDataMeas(_S_PARAM_DATA* meas, IUnknown* aroundSet, CParameterDataRs* aroundRow,
                                               _E_MERGE decision, std::int32_t* mergeable, std::int32_t* exceeded)
{
    // Needs no tests of its own, since nothing happens before SingleMerge hands the pointers to
    // Checked.
    return SingleMerge(param_, meas, aroundSet, aroundRow, decision, mergeable, exceeded);
}

HRESULT CoMergeRules::MergePumpDataRs(std::uint32_t patientId, IUnknown* newSet, CPumpDataRs* newRow,
                                      platform::db::RecordBinding* newBinding, IUnknown* storedSet,
                                      CPumpDataRs* storedRow, platform::db::RecordBinding* storedBinding,
                                      _E_MERGE decision, std::int32_t* exceeded)
{
    // Same path as the parameter data; the merge object passed in decides the rules and the
    // context that is logged.
    return BulkMerge(pump_, patientId, newSet, newRow, newBinding, storedSet, storedRow, storedBinding, decision,
                     exceeded);
}

HRESULT CoMergeRules::MergeSinglePumpDataMeas(_S_PUMP_DATA* meas, IUnknown* aroundSet, CPumpDataRs* aroundRow,
                                              _E_MERGE decision, std::int32_t* mergeable, std::int32_t* exceeded)
{
    return SingleMerge(pump_, meas, aroundSet, aroundRow, decision, mergeable, exceeded);
}

} // namespace MetaPatient
