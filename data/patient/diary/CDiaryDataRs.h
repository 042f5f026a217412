/*
 * Carries one diary row between the database columns and the record type of the interface. A query
 * fills the buffer through Binding() and Record() turns it into an interface record; From() goes
 * the other way and leaves the key alone, so an edited copy still names the row it came from. A
 * new field has to be added to Binding(), From() and Record() alike, or it is lost on one of the
 * ways.
 */
#pragma once
// One DIARY_DATA row as the diary store binds it, by column ordinal:
// 1 DiaryRecordID (the key, never written), 2 InternalPatientID, 3 DateTime,
// 4 DayOfWeek, 5 BgValue, 6-13 Insulin1/Dose1 .. Insulin4/Dose4, 14 CarbValue,
// 15 MealTag, 16 Exercise, 17 ExerMinutes, 18-21 EventA..EventD, 22 Control,
// 23 MeterRange, 24 MeterFlags. Enumerations are narrowed to the 16-bit
// columns on writing and widened on reading.
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "data/common/CCommonDatabase.h"
#include "platform/db/RecordBinding.h"

namespace MetaPatient {

// A plain value: the store copies a row to hold the old state beside the edited one.
struct CDiaryDataRs {
    // The column numbers in Binding() are laid out for four doses and four events; another count
    // would run into the columns that follow.
    static constexpr int c_doses = 4;
    static constexpr int c_events = 4;
    static constexpr int c_table = CCommonDatabase::DIARY_DATA;
    static constexpr const char* c_keyColumn = "DiaryRecordID";

    // Stays 0 in a row built for a new record.
    std::int32_t DiaryRecordID = 0;
    std::uint32_t InternalPatientID = 0;
    // Days as an OLE date, with the time of day as the fraction: 36526.25 is 2000-01-01 06:00.
    double DateTime = 0;
    std::int16_t DayOfWeek = 0;
    double BgValue = 0;
    std::int16_t Insulin[c_doses] = {};
    double Dose[c_doses] = {};
    double CarbValue = 0;
    std::int16_t MealTag = 0;
    std::int16_t Exercise = 0;
    std::int16_t ExerMinutes = 0;
    std::int16_t Event[c_events] = {};
    std::int16_t Control = 0;
    std::int16_t MeterRange = 0;
    std::uint32_t MeterFlags = 0;
    // Lets code that works with several row types reach the key without knowing its name.
    static constexpr std::int32_t CDiaryDataRs::*c_key = &CDiaryDataRs::DiaryRecordID;

    // Compares the key and the patient as well, and doubles exactly, so equal readings in two
    // stored rows are not equal here.
    bool operator==(const CDiaryDataRs&) const = default;

    // Binds this buffer; it must stay where it is while the binding is used.
    platform::db::RecordBinding Binding()
    {
        using platform::db::RecordBinding;
        RecordBinding binding;
        binding.bind(1, DiaryRecordID, RecordBinding::ReadOnly)
            .bind(2, InternalPatientID)
            .bind(3, DateTime)
            .bind(4, DayOfWeek)
            .bind(5, BgValue);
        // Type and dose alternate: slot 0 takes columns 6 and 7, slot 3 takes 12 and 13, and
        // CarbValue follows at 14.
        for (int i = 0; i < c_doses; ++i) binding.bind(6 + 2 * i, Insulin[i]).bind(7 + 2 * i, Dose[i]);
        binding.bind(14, CarbValue).bind(15, MealTag).bind(16, Exercise).bind(17, ExerMinutes);
        for (int i = 0; i < c_events; ++i) binding.bind(18 + i, Event[i]);
        binding.bind(22, Control).bind(23, MeterRange).bind(24, MeterFlags);
        return binding;
    }
    // The record's fields for `patientId`; the key is left as it is.
    void From(const VELMETAPATIENTLib::_S_DIARY_DATA& record, std::uint32_t patientId)
    {
        InternalPatientID = patientId;
        DateTime = record.dtDateTime;
        // The casts to 16 bits do not check the range, so values must fit before they get here.
        DayOfWeek = static_cast<std::int16_t>(record.eDayOfWeek);
        BgValue = record.bGValue;
        for (int i = 0; i < c_doses; ++i) {
            Insulin[i] = static_cast<std::int16_t>(record.insDoses[i].eInsulin);
            Dose[i] = record.insDoses[i].dDose;
        }
        CarbValue = record.dCarbValue;
        MealTag = static_cast<std::int16_t>(record.eMealTag);
        Exercise = static_cast<std::int16_t>(record.eExercise);
        ExerMinutes = record.nExerMinutes;
        for (int i = 0; i < c_events; ++i) Event[i] = static_cast<std::int16_t>(record.eEvents[i]);
        Control = static_cast<std::int16_t>(record.eControl);
        MeterRange = static_cast<std::int16_t>(record.eMeterRange);
        MeterFlags = record.dwMeterFlags;
    }
    VELMETAPATIENTLib::_S_DIARY_DATA Record() const
    {
        using namespace VELMETAPATIENTLib;
        // The key and the patient id are not carried over; a caller that needs them must keep the
        // row.
        _S_DIARY_DATA record{};
        record.dtDateTime = DateTime;
        record.eDayOfWeek = static_cast<_E_DAY_OF_WEEK>(DayOfWeek);
        record.bGValue = BgValue;
        record.eMealTag = static_cast<_E_TIME_BLOCK>(MealTag);
        for (int i = 0; i < c_doses; ++i) {
            record.insDoses[i].eInsulin = static_cast<_E_INSULIN>(Insulin[i]);
            record.insDoses[i].dDose = Dose[i];
        }
        record.dCarbValue = CarbValue;
        record.eExercise = static_cast<_E_EXERCISE>(Exercise);
        record.nExerMinutes = ExerMinutes;
        // Widening keeps the sign, so a negative, user-defined event comes back as the same
        // number.
        for (int i = 0; i < c_events; ++i) record.eEvents[i] = static_cast<_E_EVENT>(Event[i]);
        record.eControl = static_cast<_E_CONTROL>(Control);
        record.eMeterRange = static_cast<_E_METER_RANGE>(MeterRange);
        record.dwMeterFlags = MeterFlags;
        return record;
    }
};

} // namespace MetaPatient
