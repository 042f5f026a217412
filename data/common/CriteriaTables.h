#pragma once
// The validation criteria of the patient records, field by field, as the
// data store's validators use them and its GetValidationCriteria methods hand
// them out. The descriptors have the member names of the type libraries'
// _S_NUMERIC_DESCR, _S_TEXT_DESCR and _S_DATIME_DESCR; As<>() copies one
// into such a record.
#include <cstdint>

#include "platform/sys/OleDate.h"

namespace criteria {

struct Numeric {
    std::int32_t bApplicable;
    double dMinValue;
    double dMaxValue;
    double dDefaultValue;
    std::uint16_t nPrecision;
    double dIncrement;
};
struct Text {
    std::int32_t bApplicable;
    std::int32_t bRequired;
    std::uint16_t nMaxLen;
};
struct DateTime {
    std::int32_t bApplicable;
    std::int32_t bHasDate;
    std::int32_t bHasTime;
    std::int32_t bCurrentDateDefault;
    std::int32_t bCurrentTimeDefault;
    DATE datimDefault;
};

// A whole number from min to max; a real one with one decimal and step 0.1.
constexpr Numeric Whole(double min, double max, double def = 0, double step = 1) { return {1, min, max, def, 0, step}; }
constexpr Numeric Tenths(double min, double max, double def = 0) { return {1, min, max, def, 1, 0.1}; }
constexpr Numeric kNumberOff{0, 0, 0, 0, 0, 0};
constexpr Text Optional(std::uint16_t maxLen) { return {1, 0, maxLen}; }
constexpr Text Required(std::uint16_t maxLen) { return {1, 1, maxLen}; }
constexpr DateTime kDateOnly{1, 1, 0, 0, 0, 0};
constexpr DateTime kTimeOnly{1, 0, 1, 0, 0, 0};
constexpr DateTime kDateAndTime{1, 1, 1, 0, 0, 0};
constexpr DateTime kDateAndTimeNowDate{1, 1, 1, 1, 0, 0}; // current date as default
constexpr DateTime kDateAndTimeNow{1, 1, 1, 1, 1, 0};     // current date and time as default

namespace patient_info { // _S_PATIENT_INFO
constexpr Numeric orvyPatientID = kNumberOff;
constexpr Text PatientID = Optional(20), FirstName = Required(40), LastName = Required(40), MiddleInitial = Optional(1);
constexpr DateTime DateOfBirth = kDateOnly;
constexpr Text AddrLine1 = Optional(40), AddrLine2 = Optional(40), City = Optional(40), StateOrProv = Optional(40),
               Country = Optional(40), PostalCode = Optional(10), Phone = Optional(25);
} // namespace patient_info

namespace meter_info { // _S_METER_INFO
constexpr Text Model = Required(4), SerialNo = Required(10), MeterName = Required(40);
}

namespace patient_insulin { // _S_PATIENT_INSULIN; the abbreviation is required only where an insulin is set for the UI
constexpr Numeric InsNumber = Whole(1, 4, -1), Insulin = Whole(0, 23);
constexpr Text InsAbbr = Optional(5), InsAbbrRequired = Required(5);
} // namespace patient_insulin

namespace target_info { // _S_TARGET_INFO by category (1 blood glucose, 2 ketones, 3 HbA1c, 12 carbohydrates)
constexpr Numeric BgHigh = Whole(0, 999, 140), BgLow = Whole(0, 999, 70), BgHypo = Whole(0, 999, 50);
constexpr Numeric KetonesHigh = Whole(0, 5, -1);
constexpr Numeric Hba1cHigh = Tenths(0, 20, 0);
constexpr Numeric CarbsHigh = Whole(0, 255, 0);
} // namespace target_info

namespace time_block { // _S_TIME_BLOCK
constexpr Numeric TimeBlk = Whole(1, 8, -1);
constexpr DateTime StartTime = kTimeOnly;
} // namespace time_block

namespace regimen { // _S_REGIMEN
constexpr Numeric TimeBlock = Whole(1, 8, -1), InsDose = Tenths(0, 127.9), GramCarb = Whole(0, 255),
                  ExerType = Whole(0, 3), ExerDuration = Whole(0, 720, 0, 5), Event = Whole(0, 44);
}

namespace basal_profile { // _S_BASAL_PROFILE and its segments
constexpr Numeric ProfileNumber = Whole(1, 4, 1), Insulin = Whole(1, 23, 0), NumSegments = Whole(1, 12, 1),
                  FlowRate = Tenths(0, 9.9);
constexpr DateTime DateTime_ = kDateAndTimeNow;
constexpr DateTime StartTime = kTimeOnly;
// With an insulin set, the profile's date lies from 1996-01-01 00:00:00 to 2059-12-31 23:59:59.
constexpr DATE kEarliestDate = 35065.0;
constexpr DATE kLatestDate = 58440.0 + 86399.0 / 86400.0;
} // namespace basal_profile

namespace meter_language {
constexpr Numeric MeterLang = Whole(1, 7, 2);
}

namespace meter_options { // _S_METER_OPTIONS
constexpr Numeric BGUnits = kNumberOff, DateFmt = Whole(1, 2, -1), TimeFmt = Whole(1, 2, -1),
                  DecimalFmt = Whole(1, 2, -1), BacklightOn = Whole(0, 1, 1, 0), BeeperOn = Whole(0, 1, 1, 0),
                  InsulinIncmnt = Whole(1, 3, 1), TipMsgsEnabled = Whole(0, 1, 1, 0);
}

namespace diary_data { // _S_DIARY_DATA (events are checked by validation::IsValidEvent)
constexpr DateTime DateTime_ = kDateAndTimeNowDate;
constexpr Numeric DayOfWeek = Whole(1, 7), BGValue = Whole(0, 999), MealTag = Whole(1, 8), Insulin = Whole(0, 23),
                  Dose = Tenths(0, 127.9), CarbValue = Whole(0, 255), Exercise = Whole(0, 3),
                  ExerMinutes = Whole(0, 720, 0, 5), Event = Whole(-33, 44), Control = Whole(0, 3),
                  MeterRange = Whole(0, 3, 3), MeterFlags = kNumberOff;
} // namespace diary_data

namespace param_data { // _S_PARAM_DATA
constexpr DateTime DateTime_ = kDateAndTimeNowDate;
constexpr Numeric MeasCategory = Whole(2, 3, -1), DayOfWeek = Whole(1, 7), Value = kNumberOff,
                  MeterRange = Whole(0, 3, 3), MeterFlags = kNumberOff;
} // namespace param_data

namespace pump_data { // _S_PUMP_DATA
constexpr DateTime DateTime_ = kDateAndTime;
constexpr Numeric PumpData = Whole(1, 3, -1), DayOfWeek = Whole(1, 7), Insulin = Whole(1, 23, 0),
                  Dose = Tenths(0, 127.9), FlowRate = Tenths(0, 9.9);
constexpr DateTime Duration = kTimeOnly;
} // namespace pump_data

// Copies a descriptor into a type-library record with the same members.
template <class To>
To As(const Numeric& d)
{
    To t{};
    t.bApplicable = d.bApplicable, t.dMinValue = d.dMinValue, t.dMaxValue = d.dMaxValue,
    t.dDefaultValue = d.dDefaultValue;
    t.nPrecision = d.nPrecision, t.dIncrement = d.dIncrement;
    return t;
}
template <class To>
To As(const Text& d)
{
    To t{};
    t.bApplicable = d.bApplicable, t.bRequired = d.bRequired, t.nMaxLen = d.nMaxLen;
    return t;
}
template <class To>
To As(const DateTime& d)
{
    To t{};
    t.bApplicable = d.bApplicable, t.bHasDate = d.bHasDate, t.bHasTime = d.bHasTime;
    t.bCurrentDateDefault = d.bCurrentDateDefault, t.bCurrentTimeDefault = d.bCurrentTimeDefault;
    t.datimDefault = d.datimDefault;
    return t;
}

} // namespace criteria
