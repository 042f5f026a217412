/*
 * Keeps the physicians assigned to one patient in a fixed array whose first count_ slots are in
 * use and the rest zero. Load fills the array from the link rows, assigning and unassigning change
 * it in memory, and Save replaces the stored rows with its contents. Reading the list also drops
 * links to physicians that can no longer be found and sets a flag, which TakeDroppedLinks hands
 * over. Database work runs inside AreaWork, with a text naming the step for errors.
 */
#include "CPatientPhysicians.h"

#include <algorithm>
#include <utility>

#include "AreaWork.h"
#include "CPatientQueries.h"
#include "PatientRecords.h"
#include "PatientRow.h"
#include "data/common/MptErrors.h"

namespace MetaPatient {

using Table = CCommonDatabase::TableIndex;

namespace {

// One PATIENT_PHYSICIAN row as bound by column position.
struct PhysicianLinkRow {
    // Bound read-only: the id is read from a row but not written when one is added.
    std::uint32_t id = 0;
    std::uint32_t patientId = 0;
    std::uint32_t physicianId = 0;

    // The binding works on this object's own fields, so the row must outlive its use and must not
    // be copied in between.
    platform::db::RecordBinding Binding()
    {
        platform::db::RecordBinding binding;
        binding.bind(1, id, platform::db::RecordBinding::ReadOnly).bind(2, patientId).bind(3, physicianId);
        return binding;
    }
};

} // namespace

HRESULT CPatientPhysicians::CanAssignPhysician(std::uint32_t orvyPhysID, bool& exists)
{
    return AreaWork("Error in CPatientPhysicians::CanAssignPhysician().", [&] {
        ServerSet set(CPatientQueries::SelectPhysician(orvyPhysID), false);
        exists = !set.Empty();
        return S_OK;
    });
}

// The order of the checks decides the error: with all slots full, a physician already in the list
// gives E_MPT_PHYSICIAN_ASSIGNED, not E_MPT_TOO_MANY_PHYSICIANS.
HRESULT CPatientPhysicians::AssignPhysician(std::uint32_t orvyPhysID)
{
    bool exists = false;
    const HRESULT hr = CanAssignPhysician(orvyPhysID, exists);
    if (FAILED(hr)) return hr;
    if (!exists) return E_MPT_PHYSICIAN_NOT_ALLOWED;
    const auto used = slots_.begin() + count_;
    if (std::find(slots_.begin(), used, orvyPhysID) != used) return E_MPT_PHYSICIAN_ASSIGNED;
    if (count_ == c_slotCount) return E_MPT_TOO_MANY_PHYSICIANS;
    slots_[count_++] = orvyPhysID;
    return S_OK;
}

HRESULT CPatientPhysicians::CanAddPhysician(std::int32_t* pbCanAdd) const
{
    if (!pbCanAdd) return E_POINTER;
    *pbCanAdd = count_ < c_slotCount ? 1 : 0;
    return S_OK;
}

HRESULT CPatientPhysicians::GetAssignedPhysicians(std::uint32_t** pOrvyPhysID, std::int16_t* pnNumPhys)
{
    if (!pOrvyPhysID || !pnNumPhys) return E_POINTER;
    *pOrvyPhysID = nullptr;
    *pnNumPhys = 0;
    // Every link is checked before any is dropped, so that a failure drops none.
    Slots kept{};
    int keptCount = 0;
    for (int i = 0; i < count_; ++i) {
        bool exists = false;
        const HRESULT hr = CanAssignPhysician(slots_[i], exists);
        if (FAILED(hr)) return hr;
        if (exists) kept[keptCount++] = slots_[i];
    }
    // Set here but not cleared, so an earlier drop stays noted until TakeDroppedLinks is called.
    // With 7, 8, 9 assigned and 8 gone, the slots become 7, 9.
    if (keptCount != count_) droppedLinks_ = true;
    slots_ = kept;
    count_ = keptCount;
    if (count_ == 0) return S_OK;

    // The caller owns this array and releases it with CoTaskMemFree. For an empty list it gets
    // null and 0 instead.
    auto* ids = static_cast<std::uint32_t*>(CoTaskMemAlloc(sizeof(std::uint32_t) * count_));
    if (!ids) return LogOutOfMemory("In CPatientPhysicians::GetAssignedPhysicians()");
    std::copy_n(slots_.begin(), count_, ids);
    *pOrvyPhysID = ids;
    *pnNumPhys = static_cast<std::int16_t>(count_);
    return S_OK;
}

HRESULT CPatientPhysicians::UnassignPhysician(std::uint32_t orvyPhysID)
{
    // Closes the gap and keeps the order: removing 8 from 7, 8, 9 leaves 7, 9 and a count of 2. An
    // id that is not assigned changes nothing and still returns S_OK.
    const auto kept = std::remove(slots_.begin(), slots_.begin() + count_, orvyPhysID);
    std::fill(kept, slots_.end(), 0u);
    count_ = static_cast<int>(kept - slots_.begin());
    return S_OK;
}

// Returns the flag and clears it in one step, so each drop is reported once.
bool CPatientPhysicians::TakeDroppedLinks() { return std::exchange(droppedLinks_, false); }

HRESULT CPatientPhysicians::Load(std::uint32_t patientId)
{
    patientId_ = patientId;
    if (patientId == 0) {
        slots_ = {};
        count_ = 0;
        return S_OK;
    }
    return AreaWork("Error in CPatientPhysicians::SetAssignedPhysiciansFromDB().", [&] {
        Statement statement = CPatientQueries::SelectByPatient(Table::PATIENT_PHYSICIAN, patientId);
        statement.sql += " ORDER BY PatientPhysicianID"; // the order they were assigned in
        ServerSet set(statement, false);
        PhysicianLinkRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        // Read into a local array first, so a failure part way leaves the current slots as they
        // were.
        Slots read{};
        int count = 0;
        for (; !set.Empty() && !set->eof() && count < c_slotCount; set->moveNext()) read[count++] = row.physicianId;
        slots_ = read;
        count_ = count;
        return S_OK;
    });
}

HRESULT CPatientPhysicians::Save(std::uint32_t patientId)
{
    const HRESULT hr = AreaWork("Error in CPatientPhysicians::DeleteAssignedPhysicians().", [&] {
        ServerSet(CPatientQueries::DeleteByPatient(Table::PATIENT_PHYSICIAN, patientId), true);
        return S_OK;
    });
    // Without the delete, the inserts below would add the links a second time.
    if (FAILED(hr)) return hr;
    return AreaWork("Error in CPatientPhysicians::SaveAssignedPhysicians().", [&] {
        ServerSet set(Table::PATIENT_PHYSICIAN);
        PhysicianLinkRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        // Inserts in slot order, which Load restores by sorting on the link id.
        for (int i = 0; i < count_; ++i) {
            row.patientId = patientId;
            row.physicianId = slots_[i];
            set->addNew(binding);
        }
        return S_OK;
    });
}

} // namespace MetaPatient
