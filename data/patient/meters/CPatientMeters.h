#pragma once
// The meters assigned to the patient (IPatientMeters): at most three, each
// known by model, serial number and the patient's own name for it. A
// download asks whether the meter on the cable is one of them; the user picks
// one by name. Loaded when the patient is opened, written back (all rows
// anew) by the patient's save inside its transaction.
#include <array>
#include <cstdint>

#include "CPatientArea.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/Bstr.h"
#include "platform/com/HResult.h"

namespace MetaPatient {

class CPatientMeters : public CPatientArea {
public:
    static constexpr int c_slotCount = 3;

    // Validates, then takes the first free slot. A meter of the same model
    // and serial number gives E_MPT_METER_ASSIGNED, one of the same name
    // E_MPT_DUPLICATE_MEAS, no free slot E_MPT_TOO_MANY_METERS; nothing
    // changes on failure.
    HRESULT AddMeter(const VELMETAPATIENTLib::_S_METER_INFO* pMeterInfo);
    // Fresh copies of the model and serial number of the first meter of that
    // name; E_MPT_RECORD_NOT_FOUND (both outputs null) when there is none.
    HRESULT GetMeterByName(BSTR pMeterName, BSTR* ppszModel, BSTR* ppszSerialNo) const;
    // The meters in slot order in one block from the task allocator (the
    // caller frees the texts and the block); null and 0 when there are none.
    HRESULT GetAssignedMeters(VELMETAPATIENTLib::_S_METER_INFO** ppMeterInfo, std::int16_t* pNumMeters) const;
    // 1 when a meter has that model and serial number, else 0.
    HRESULT IsThisYourMeter(BSTR pszModel, BSTR pszSerialNo, std::int32_t* pbMyMeter) const;
    // Frees the slot of the first meter of that name; no such meter is no error.
    HRESULT RemoveMeterByName(BSTR pszMeterName);
    // The new name is checked as AddMeter checks a name (length, required,
    // not another meter's), so that the next load keeps the meter. Unknown
    // current name: E_MPT_RECORD_NOT_FOUND. Nothing changes on failure.
    HRESULT RenameMeter(BSTR pszCurrentName, BSTR pszNewName);
    // All three texts against their descriptors; E_MPT_INVALID_DATA when any fails.
    HRESULT ValidateMeter(const VELMETAPATIENTLib::_S_METER_INFO* pMeterInfo,
                          VELMETAPATIENTLib::_S_METER_INFO_VALIDATION* pValid) const;
    HRESULT GetValidationCriteria(VELMETAPATIENTLib::_S_METER_INFO_CRITERIA* pValidCrit) const;

    // Three free slots, then for a stored patient every row in the order it
    // was written, through AddMeter's checks: rows those refuse are dropped.
    // On a database failure the slots stay as they were.
    HRESULT Load(std::uint32_t patientId);
    // Replaces the patient's rows with one per meter, in slot order; the
    // caller runs the transaction.
    HRESULT Save(std::uint32_t patientId);

private:
    struct Slot {
        bool inUse = false;
        platform::com::Bstr name, model, serialNo;
    };
    using Slots = std::array<Slot, c_slotCount>;

    // The adding algorithm on `slots`: checks, then fills the first free
    // slot. Throws ExOutOfMemory with `slots` unchanged.
    static HRESULT Place(Slots& slots, const VELMETAPATIENTLib::_S_METER_INFO& meter);
    Slot* FindByName(BSTR name);
    const Slot* FindByName(BSTR name) const;

    Slots slots_;
};

} // namespace MetaPatient
