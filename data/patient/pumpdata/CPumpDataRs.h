#pragma once
// One PUMP_DATA row as the pump store binds it, by column ordinal:
// 1 PumpDataID (the key, never written), 2 InternalPatientID,
// 3 PumpDataType, 4 DateTime, 5 DayOfWeek, 6 Insulin, 7 Dose, 8 FlowRate,
// 9 Duration. Enumerations are narrowed to the 16-bit columns on writing.
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "data/common/CCommonDatabase.h"
#include "platform/db/RecordBinding.h"

namespace MetaPatient {

struct CPumpDataRs {
    static constexpr int c_table = CCommonDatabase::PUMP_DATA;
    static constexpr const char* c_keyColumn = "PumpDataID";
    std::int32_t PumpDataID = 0;
    std::uint32_t InternalPatientID = 0;
    std::int16_t PumpDataType = 0;
    double DateTime = 0;
    std::int16_t DayOfWeek = 0;
    std::int16_t Insulin = 0;
    double Dose = 0;
    double FlowRate = 0;
    double Duration = 0;
    static constexpr std::int32_t CPumpDataRs::*c_key = &CPumpDataRs::PumpDataID;

    bool operator==(const CPumpDataRs&) const = default;

    // Binds this buffer; it must stay where it is while the binding is used.
    platform::db::RecordBinding Binding()
    {
        using platform::db::RecordBinding;
        RecordBinding binding;
        binding.bind(1, PumpDataID, RecordBinding::ReadOnly)
            .bind(2, InternalPatientID)
            .bind(3, PumpDataType)
            .bind(4, DateTime)
            .bind(5, DayOfWeek)
            .bind(6, Insulin)
            .bind(7, Dose)
            .bind(8, FlowRate)
            .bind(9, Duration);
        return binding;
    }
    // The record's fields for `patientId`; the key is left as it is.
    void From(const VELMETAPATIENTLib::_S_PUMP_DATA& record, std::uint32_t patientId)
    {
        InternalPatientID = patientId;
        PumpDataType = static_cast<std::int16_t>(record.ePumpData);
        DateTime = record.dtDateTime;
        DayOfWeek = static_cast<std::int16_t>(record.eDayOfWeek);
        Insulin = static_cast<std::int16_t>(record.eInsulin);
        Dose = record.dDose;
        FlowRate = record.dFlowRate;
        Duration = record.dtDuration;
    }
    VELMETAPATIENTLib::_S_PUMP_DATA Record() const
    {
        VELMETAPATIENTLib::_S_PUMP_DATA record{};
        record.dtDateTime = DateTime;
        record.ePumpData = static_cast<VELMETAPATIENTLib::_E_PUMP_DATA>(PumpDataType);
        record.eDayOfWeek = static_cast<VELMETAPATIENTLib::_E_DAY_OF_WEEK>(DayOfWeek);
        record.eInsulin = static_cast<VELMETAPATIENTLib::_E_INSULIN>(Insulin);
        record.dDose = Dose;
        record.dFlowRate = FlowRate;
        record.dtDuration = Duration;
        return record;
    }
};

} // namespace MetaPatient
