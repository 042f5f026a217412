#pragma once
// Enumerations of the VelMetaPatient type library. The enumerations it
// shares with the system data store (date ranges, time blocks, events,
// insulins, units, validation results) are that store's own.
#include <cstdint>

#include "VelOrviaData/VelOrviaDataTypes.h"

namespace VELMETAPATIENTLib {

using VELORVIADATALib::_E_DATE_RANGE;
using VELORVIADATALib::_E_EVENT;
using VELORVIADATALib::_E_INSULIN;
using VELORVIADATALib::_E_MEAS_PARAM;
using VELORVIADATALib::_E_METER_RANGE;
using VELORVIADATALib::_E_TIME_BLOCK;
using VELORVIADATALib::_E_UNIT_OF_MEAS;
using VELORVIADATALib::_E_VALIDATION;

enum _E_DAY_OF_WEEK : std::int32_t {
    DAY_UNKNOWN = 0,
    SUNDAY = 1,
    MONDAY = 2,
    TUESDAY = 3,
    WEDNESDAY = 4,
    THURSDAY = 5,
    FRIDAY = 6,
    SATURDAY = 7,
};

enum _E_EXERCISE : std::int32_t {
    EXERCISE_NONE = 0,
    EXERCISE_EASY = 1,
    EXERCISE_MEDIUM = 2,
    EXERCISE_HARD = 3,
};

// Control-solution test level of a diary record.
enum _E_CONTROL : std::int32_t {
    CONTROL_NONE = 0,
    CONTROL_L1 = 1,
    CONTROL_L2 = 2,
    CONTROL_L3 = 3,
};

// What to do with a new record whose minute already holds a stored one.
enum _E_MERGE : std::int32_t {
    MERGE_UNKNOWN = 0, // no decision yet: first pass
    MERGE_USE_ORVIA_DATA = 1,
    MERGE_USE_NEW_DATA = 2,
    MERGE_DO_NOT_MERGE = 4,
};

enum _E_PUMP_DATA : std::int32_t {
    PUMP_BOLUS = 1,
    PUMP_TEMP_BASAL = 2,
    PUMP_SQ_WAVE_BOLUS = 3,
};

// ---- Meter set-up ----
enum _E_METER_LANGUAGE : std::int32_t {
    MTRLANG_NONE = 0,
    MTRLANG_GERMAN = 1,
    MTRLANG_ENGLISH = 2,
    MTRLANG_FRENCH = 3,
    MTRLANG_SPANISH = 4,
    MTRLANG_ITALIAN = 5,
    MTRLANG_DUTCH = 6,
    MTRLANG_SWEDISH = 7,
};

enum _E_METER_DATE_FMT : std::int32_t {
    DATFMT_UNKNOWN = 0,
    DATFMT_EURO = 1,
    DATFMT_US = 2,
};

enum _E_METER_TIME_FMT : std::int32_t {
    TIMFMT_UNKNOWN = 0,
    TIMFMT_24HR = 1,
    TIMFMT_12HR = 2,
};

enum _E_METER_DECIMAL_FMT : std::int32_t {
    DECFMT_UNKNOWN = 0,
    DECFMT_COMMA = 1,
    DECFMT_PERIOD = 2,
};

enum _E_METER_INSULIN_INCMNT : std::int32_t {
    INSINC_NONE = 0,
    INSINC_TENTH_UNIT = 1,
    INSINC_HALF_UNIT = 2,
    INSINC_WHOLE_UNIT = 3,
};

enum _E_REMINDER_PERIOD : std::int32_t {
    REMIND_NEVER = 0,
    REMIND_SPECIFIC_DATE = 1,
    REMIND_DAILY = 2,
    REMIND_WEEKLY = 3,
    REMIND_MONTHLY = 4,
    REMIND_EVERY_THREE_MONTHS = 5,
};

} // namespace VELMETAPATIENTLib
