#pragma once
// One PARAMETER_DATA row as the parameter store binds it, by column ordinal:
// 1 ParamRecordID (the key, never written), 2 InternalPatientID,
// 3 MeasCategory, 4 DateTime, 5 DayOfWeek, 6 ParamValue, 7 MeterRange,
// 8 MeterFlags. Enumerations are narrowed to the 16-bit columns on writing.
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "data/common/CCommonDatabase.h"
#include "platform/db/RecordBinding.h"

namespace MetaPatient {

struct CParameterDataRs {
    static constexpr int c_table = CCommonDatabase::PARAMETER_DATA;
    static constexpr const char* c_keyColumn = "ParamRecordID";

    std::int32_t ParamRecordID = 0;
    std::uint32_t InternalPatientID = 0;
    std::int16_t MeasCategory = 0;
    double DateTime = 0;
    std::int16_t DayOfWeek = 0;
    double ParamValue = 0;
    std::int16_t MeterRange = 0;
    std::uint32_t MeterFlags = 0;
    static constexpr std::int32_t CParameterDataRs::*c_key = &CParameterDataRs::ParamRecordID;

    bool operator==(const CParameterDataRs&) const = default;

    // Binds this buffer; it must stay where it is while the binding is used.
    platform::db::RecordBinding Binding()
    {
        using platform::db::RecordBinding;
        RecordBinding binding;
        binding.bind(1, ParamRecordID, RecordBinding::ReadOnly)
            .bind(2, InternalPatientID)
            .bind(3, MeasCategory)
            .bind(4, DateTime)
            .bind(5, DayOfWeek)
            .bind(6, ParamValue)
            .bind(7, MeterRange)
            .bind(8, MeterFlags);
        return binding;
    }
    // The record's fields for `patientId`; the key is left as it is.
    void From(const VELMETAPATIENTLib::_S_PARAM_DATA& record, std::uint32_t patientId)
    {
        InternalPatientID = patientId;
        MeasCategory = static_cast<std::int16_t>(record.eMeasCategory);
        DateTime = record.dtDateTime;
        DayOfWeek = static_cast<std::int16_t>(record.eDayOfWeek);
        ParamValue = record.dValue;
        MeterRange = static_cast<std::int16_t>(record.eMeterRange);
        MeterFlags = record.dwMeterFlags;
    }
    VELMETAPATIENTLib::_S_PARAM_DATA Record() const
    {
        VELMETAPATIENTLib::_S_PARAM_DATA record{};
        record.dtDateTime = DateTime;
        record.eMeasCategory = static_cast<VELMETAPATIENTLib::_E_MEAS_PARAM>(MeasCategory);
        record.eDayOfWeek = static_cast<VELMETAPATIENTLib::_E_DAY_OF_WEEK>(DayOfWeek);
        record.dValue = ParamValue;
        record.eMeterRange = static_cast<VELMETAPATIENTLib::_E_METER_RANGE>(MeterRange);
        record.dwMeterFlags = MeterFlags;
        return record;
    }
};

} // namespace MetaPatient
