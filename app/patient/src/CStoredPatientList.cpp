#include "app/patient/CStoredPatientList.h"

#include "app/shell/views/RecordHolder.h"
#include "platform/com/ComError.h"

#include <utility>

using namespace VELMETAPATIENTLib;

CStoredPatientList::CStoredPatientList(unsigned long lcid) : list_(lcid) {}

IAllPatients& CStoredPatientList::Patients()
{
    if (!all_) {
        // Kept only once it runs, so that a failure is tried again next time.
        platform::com::ComPtr<IAllPatients> all;
        CheckResult(all.CreateInstance(CLSID_CoAllPatients));
        CheckResult(OleRun(all.Get()));
        all_ = std::move(all);
    }
    return *all_.Get();
}

std::int16_t CStoredPatientList::CountStored()
{
    std::int16_t count = 0;
    CheckResult(Patients().GetNumPatients(&count));
    return count;
}

void CStoredPatientList::ReadAll()
{
    read_ = false;
    // Counted before the read: a patient another program adds between the
    // two makes the next count differ, and the list is read again.
    const std::int16_t count = CountStored();
    CRecordArrayHolder<_S_PATIENT_INFO, FreePatientInfo> records;
    CheckResult(Patients().GetAllPatientsInfo(records.Receive(), records.ReceiveCount()));
    list_.Assign(records.begin(), static_cast<std::size_t>(records.Count()));
    expected_ = count;
    read_ = true;
}

const CImportTargetList& CStoredPatientList::Current()
{
    if (!read_ || CountStored() != expected_) ReadAll();
    return list_;
}

void CStoredPatientList::Stored(std::uint32_t id) noexcept
{
    if (!read_) return; // she is in the list when it is read
    try {
        CPatientInfoHolder info;
        info->orvyPatientID = id;
        CheckResult(Patients().GetPatientInfo(&info.Get()));
        // A patient found always has her texts; none means she is not stored.
        if (!info->pszLastName) {
            read_ = false;
            return;
        }
        if (list_.Put(info.Get())) ++expected_;
    } catch (...) {
        read_ = false;
    }
}
