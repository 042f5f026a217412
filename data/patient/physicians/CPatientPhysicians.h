#pragma once
// The physicians assigned to the patient (IPatientPhysicians): up to four
// internal physician IDs, kept packed in the order they were assigned, loaded
// when the patient is opened and written back (all rows anew) by the
// patient's save inside its transaction. The physicians themselves live in
// the system data store's PHYSICIAN table; this area only asks whether one
// is still there.
#include <array>
#include <cstdint>

#include "CPatientArea.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/HResult.h"

namespace MetaPatient {

class CPatientPhysicians : public CPatientArea {
public:
    static constexpr int c_slotCount = 4;

    // E_MPT_PHYSICIAN_NOT_ALLOWED for a physician not in the list,
    // E_MPT_PHYSICIAN_ASSIGNED when already held, E_MPT_TOO_MANY_PHYSICIANS
    // when all slots are taken; a database failure while checking the list is
    // E_MPT_DATABASE_ERR. Nothing changes on failure.
    HRESULT AssignPhysician(std::uint32_t orvyPhysID);
    // 1 while a slot is free, else 0.
    HRESULT CanAddPhysician(std::int32_t* pbCanAdd) const;
    // The assigned IDs in slot order from the task allocator (null and 0 when
    // there are none). Links to physicians no longer in the list are dropped
    // first (the next save writes that). A database failure while checking
    // gives E_MPT_DATABASE_ERR and drops nothing.
    HRESULT GetAssignedPhysicians(std::uint32_t** pOrvyPhysID, std::int16_t* pnNumPhys);
    // Removes every slot holding the ID, the later ones moving up; an ID not
    // assigned is no error.
    HRESULT UnassignPhysician(std::uint32_t orvyPhysID);

    // Whether a listing has dropped links since the last call.
    bool TakeDroppedLinks();

    // The patient's stored links in the order they were written (at most
    // four), or none for 0. On failure the slots stay as they were.
    HRESULT Load(std::uint32_t patientId);
    // Replaces the patient's rows with the slots in use; the caller runs the transaction.
    HRESULT Save(std::uint32_t patientId);

private:
    // Whether the physician is in the physician list. A database failure is
    // logged and answered, never taken for "not there": that would drop the
    // patient's link for good at the next save.
    static HRESULT CanAssignPhysician(std::uint32_t orvyPhysID, bool& exists);

    using Slots = std::array<std::uint32_t, c_slotCount>;

    Slots slots_{}; // the first count_ are in use
    int count_ = 0;
    bool droppedLinks_ = false;
};

} // namespace MetaPatient
