#pragma once
// The options the patient's meter is set up with (IMeterSetup, options
// methods): blood-glucose unit, date, time and decimal formats, backlight,
// beeper, insulin increment and tip messages. Checked before they are taken,
// loaded when the patient is opened and written into the patient's one
// METER_OPTIONS row by the patient's save inside its transaction.
#include <cstdint>

#include "CPatientArea.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/HResult.h"

namespace MetaPatient {

class CMeterOptions : public CPatientArea {
public:
    // A new patient's options: formats unknown, backlight and beeper on,
    // tenth-unit insulin steps, tip messages on.
    static VELMETAPATIENTLib::_S_METER_OPTIONS GetDefaultMeterOptions();

    // Which columns of the patient's METER_OPTIONS row a write sets.
    enum class Columns { All, TipMsgsEnabledOnly };
    // Writes `options` into the patient's row; a patient without a row gets
    // one with all of `options` whatever `columns` says. Raises
    // platform::db::DbError; the caller runs the transaction.
    static void WriteOptionsRow(std::uint32_t patientId, const VELMETAPATIENTLib::_S_METER_OPTIONS& options,
                                Columns columns);

    HRESULT GetMeterOptions(VELMETAPATIENTLib::_S_METER_OPTIONS* pMeterOpts) const;
    // Validates, then takes all eight fields; on failure nothing changes.
    HRESULT PutMeterOptions(const VELMETAPATIENTLib::_S_METER_OPTIONS* pMeterOpts);
    // Every field checked into its validation field; E_MPT_INVALID_DATA when
    // any is not valid.
    HRESULT ValidateMeterOptions(const VELMETAPATIENTLib::_S_METER_OPTIONS* pMeterOpts,
                                 VELMETAPATIENTLib::_S_METER_OPTIONS_VALIDATION* pValid) const;
    HRESULT GetMeterOptionsValidationCriteria(VELMETAPATIENTLib::_S_METER_OPTIONS_CRITERIA* pValidCrit) const;

    // The tip-messages flag, which the tip status shares with the options.
    std::int32_t TipMsgsEnabled() const { return options_.bTipMsgsEnabled; }
    void SetTipMsgsEnabled(std::int32_t enabled) { options_.bTipMsgsEnabled = enabled; }

    // The patient's stored options, or the defaults for 0. A patient without
    // a row gives E_MPT_RECORD_NOT_FOUND; on any failure the options stay.
    HRESULT Initialize(std::uint32_t patientId);
    // Overwrites the patient's row, or adds it when there is none.
    HRESULT Save(std::uint32_t patientId);

private:
    VELMETAPATIENTLib::_S_METER_OPTIONS options_ = GetDefaultMeterOptions();
};

} // namespace MetaPatient
