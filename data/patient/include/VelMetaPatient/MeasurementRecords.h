#pragma once
// Records of the patient's measurements: diary, parameter and pump rows, the
// report rows read from the diary, with their validation and criteria
// companions. Layouts match the type library's (sizes checked below).
#include <cstdint>

#include "VelMetaPatient/PatientInfo.h"
#include "VelMetaPatient/VelMetaPatientTypes.h"
#include "platform/sys/OleDate.h"

namespace VELMETAPATIENTLib {

struct _S_INS_DOSE {
    _E_INSULIN eInsulin;
    double dDose; // units of insulin
};

struct _S_DIARY_DATA {
    DATE dtDateTime;
    _E_DAY_OF_WEEK eDayOfWeek; // set by the store
    double bGValue;            // mg/dL; 0 = no reading
    _E_TIME_BLOCK eMealTag;    // 0 = let the store assign it
    _S_INS_DOSE insDoses[4];
    double dCarbValue; // grams
    _E_EXERCISE eExercise;
    std::int16_t nExerMinutes;
    _E_EVENT eEvents[4]; // 0 = empty slot
    _E_CONTROL eControl;
    _E_METER_RANGE eMeterRange;
    std::uint32_t dwMeterFlags; // status bits of a downloaded reading
};

struct _S_INSULIN_DOSE_VALIDATION {
    _E_VALIDATION eInsulin;
    _E_VALIDATION dDose;
};

struct _S_DIARY_DATA_VALIDATION {
    _E_VALIDATION dtDateTime;
    _E_VALIDATION eDayOfWeek;
    _E_VALIDATION bGValue;
    _E_VALIDATION eMealTag;
    _S_INSULIN_DOSE_VALIDATION insDoses[4];
    _E_VALIDATION dCarbValue;
    _E_VALIDATION eExercise;
    _E_VALIDATION nExerMinutes;
    _E_VALIDATION eEvents[4];
    _E_VALIDATION eControl;
    _E_VALIDATION eMeterRange;
    _E_VALIDATION dwMeterFlags;
};

// One descriptor pair that applies to each of the four doses.
struct _S_INS_DOSE_CRITERIA {
    _S_NUMERIC_DESCR intInsulin;
    _S_NUMERIC_DESCR fpDose;
};

struct _S_DIARY_DATA_CRITERIA {
    _S_DATIME_DESCR datimDateTime;
    _S_NUMERIC_DESCR intDayOfWeek;
    _S_NUMERIC_DESCR fpBGValue;
    _S_NUMERIC_DESCR intMealTag;
    _S_INS_DOSE_CRITERIA insDose;
    _S_NUMERIC_DESCR fpCarbValue;
    _S_NUMERIC_DESCR intExercise;
    _S_NUMERIC_DESCR intExerMinutes;
    _S_NUMERIC_DESCR intEvent;
    _S_NUMERIC_DESCR intControl;
    _S_NUMERIC_DESCR intMeterRange;
    _S_NUMERIC_DESCR intMeterFlags;
};

struct _S_PARAM_DATA {
    DATE dtDateTime;
    _E_MEAS_PARAM eMeasCategory; // ketones or HbA1c
    _E_DAY_OF_WEEK eDayOfWeek;   // set by the store
    double dValue;
    _E_METER_RANGE eMeterRange;
    std::uint32_t dwMeterFlags;
};

struct _S_PARAM_DATA_VALIDATION {
    _E_VALIDATION dtDateTime;
    _E_VALIDATION eMeasCategory;
    _E_VALIDATION eDayOfWeek;
    _E_VALIDATION dValue;
    _E_VALIDATION eMeterRange;
    _E_VALIDATION dwMeterFlags;
};

struct _S_PARAM_DATA_CRITERIA {
    _S_DATIME_DESCR datimDateTime;
    _S_NUMERIC_DESCR intMeasCategory;
    _S_NUMERIC_DESCR intDayOfWeek;
    _S_NUMERIC_DESCR fpValue;
    _S_NUMERIC_DESCR intMeterRange;
    _S_NUMERIC_DESCR intMeterFlags;
};

struct _S_PUMP_DATA {
    DATE dtDateTime;
    _E_PUMP_DATA ePumpData;
    _E_DAY_OF_WEEK eDayOfWeek;
    _E_INSULIN eInsulin;
    double dDose;     // units, for boluses
    double dFlowRate; // units per hour
    DATE dtDuration;  // a time span
};

struct _S_PUMP_DATA_VALIDATION {
    _E_VALIDATION dtDateTime;
    _E_VALIDATION ePumpData;
    _E_VALIDATION eDayOfWeek;
    _E_VALIDATION eInsulin;
    _E_VALIDATION dDose;
    _E_VALIDATION dFlowRate;
    _E_VALIDATION dtDuration;
};

struct _S_PUMP_DATA_CRITERIA {
    _S_DATIME_DESCR datimDateTime;
    _S_NUMERIC_DESCR intPumpData;
    _S_NUMERIC_DESCR intDayOfWeek;
    _S_NUMERIC_DESCR intInsulin;
    _S_NUMERIC_DESCR fpDose;
    _S_NUMERIC_DESCR fpFlowRate;
    _S_DATIME_DESCR timDuration;
};

// One diary row as the reports read it.
struct _S_REPORT_DATA {
    DATE dtDateTime;
    double dValue;
    _E_TIME_BLOCK eMealTag;
    _E_METER_RANGE eMeterRange;
    double dCarb;
    _S_INS_DOSE insDoses[4];
    _E_EVENT eEvents[4];
    _E_CONTROL eControl;
};

static_assert(sizeof(_S_DIARY_DATA) == 144);
static_assert(sizeof(_S_DIARY_DATA_VALIDATION) == 88);
static_assert(sizeof(_S_DIARY_DATA_CRITERIA) == 608);
static_assert(sizeof(_S_PARAM_DATA) == 32);
static_assert(sizeof(_S_PARAM_DATA_VALIDATION) == 24);
static_assert(sizeof(_S_PARAM_DATA_CRITERIA) == 272);
static_assert(sizeof(_S_PUMP_DATA) == 48);
static_assert(sizeof(_S_REPORT_DATA) == 120);

} // namespace VELMETAPATIENTLib
