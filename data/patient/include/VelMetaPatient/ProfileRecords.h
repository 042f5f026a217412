/*
 * Plain structs that carry a patient's settings across the library's interfaces, with no code of
 * their own. The larger groups come in threes: the record holds values, the _VALIDATION struct
 * holds one verdict for each field, and the _CRITERIA struct describes the limits a field is
 * checked against. For insulins, a client hands over an array of records and a parallel array of
 * verdicts, and CPatientInsulins fills the verdicts. Strings are raw BSTR pointers that no struct
 * frees, so ownership rests on the method that passes the record. The size checks at the end pin
 * the memory layout both sides rely on.
 */
#pragma once
// Records of a patient's profile: insulins, meters, targets, time blocks,
// workdays, regimen, pump profiles, meter set-up, events and reminders, with
// their validation and criteria companions.
#include <cstdint>

#include "VelMetaPatient/PatientInfo.h"
#include "VelMetaPatient/VelMetaPatientTypes.h"
#include "platform/com/Bstr.h"
#include "platform/sys/OleDate.h"

namespace VELMETAPATIENTLib {

// ---- Insulins ----
struct _S_PATIENT_INSULIN {
    // GetInsulinsInfo fills this with k + 1 for array entry k. PutInsulinsInfo stores by array
    // position and uses this number just for validation, so reordering the array moves the
    // insulins.
    std::int16_t nInsNumber; // position 1 to 4
    _E_INSULIN eInsulin;
    // Copying the record copies the pointer, not the text. After GetInsulinsInfo the caller frees
    // this string first and the block of records afterwards.
    BSTR pszInsAbbr;
};

// For a record without an insulin, pszInsAbbr keeps its cleared value, because the text is not
// checked then.
struct _S_PATIENT_INSULIN_VALIDATION {
    _E_VALIDATION nInsNumber;
    _E_VALIDATION eInsulin;
    _E_VALIDATION pszInsAbbr;
};

struct _S_PATIENT_INSULIN_CRITERIA {
    _S_NUMERIC_DESCR intInsNumber;
    _S_NUMERIC_DESCR intInsulin;
    _S_TEXT_DESCR txtInsAbbr;
};

// ---- Meters ----
struct _S_METER_INFO {
    BSTR pszMeterName;
    BSTR pszModel;
    BSTR pszSerialNo;
};

struct _S_METER_INFO_VALIDATION {
    _E_VALIDATION pszMeterName;
    _E_VALIDATION pszModel;
    _E_VALIDATION pszSerialNo;
};

// The name comes last here but first in _S_METER_INFO, so an initializer by position cannot be
// carried over from one struct to the other.
struct _S_METER_INFO_CRITERIA {
    _S_TEXT_DESCR txtModel;
    _S_TEXT_DESCR txtSerialNo;
    _S_TEXT_DESCR txtMeterName;
};

// ---- Goals and targets ----
struct _S_TARGET_INFO {
    _E_MEAS_PARAM eMeasParam; // the key
    double dHighLevel;
    double dLowLevel;  // blood glucose only
    double dHypoLevel; // blood glucose only
};

struct _S_TARGET_INFO_VALIDATION {
    _E_VALIDATION eMeasParam;
    _E_VALIDATION dHighLevel;
    _E_VALIDATION dLowLevel;
    _E_VALIDATION dHypoLevel;
};

struct _S_TARGET_INFO_CRITERIA {
    _S_NUMERIC_DESCR intMeasParam;
    _S_NUMERIC_DESCR fpHighLevel;
    _S_NUMERIC_DESCR fpLowLevel;
    _S_NUMERIC_DESCR fpHypoLevel;
};

// ---- Time blocks and workdays ----
struct _S_TIME_BLOCK {
    _E_TIME_BLOCK eTimeBlk;
    // An OLE date counts days in its whole part and holds the time in its fraction, so 06:00 on
    // day 0 is 0.25.
    DATE dtStartTime; // time of day on day 0
};

struct _S_TIME_BLOCK_VALIDATION {
    _E_VALIDATION eTimeBlk;
    _E_VALIDATION dtStartTime;
};

struct _S_TIME_BLOCK_CRITERIA {
    _S_NUMERIC_DESCR intTimeBlk;
    _S_DATIME_DESCR timStartTime;
};

// Non-zero marks a workday.
struct _S_WORKDAYS {
    // The flags are 32-bit integers, so test them against zero rather than comparing them with 1.
    std::int32_t bSunday;
    std::int32_t bMonday;
    std::int32_t bTuesday;
    std::int32_t bWednesday;
    std::int32_t bThursday;
    std::int32_t bFriday;
    std::int32_t bSaturday;
};

// ---- Regimen, one per time block ----
struct _S_REGIMEN {
    _E_TIME_BLOCK eTimeBlock;
    double dIns1Dose;
    double dIns2Dose;
    double dIns3Dose;
    double dIns4Dose;
    std::int16_t gCarbohydrates;
    _E_EXERCISE eExerciseType;
    std::int16_t nExerciseDuration;
    _E_EVENT eEventA;
    _E_EVENT eEventB;
    _E_EVENT eEventC;
    _E_EVENT eEventD;
};

struct _S_REGIMEN_VALIDATION {
    _E_VALIDATION eTimeBlock;
    _E_VALIDATION dIns1Dose;
    _E_VALIDATION dIns2Dose;
    _E_VALIDATION dIns3Dose;
    _E_VALIDATION dIns4Dose;
    _E_VALIDATION gCarbohydrates;
    _E_VALIDATION eExerciseType;
    _E_VALIDATION nExerciseDuration;
    _E_VALIDATION eEventA;
    _E_VALIDATION eEventB;
    _E_VALIDATION eEventC;
    _E_VALIDATION eEventD;
};

// One dose descriptor stands for the four doses and one event descriptor for the four events, so
// this struct does not match the record field by field.
struct _S_REGIMEN_CRITERIA {
    _S_NUMERIC_DESCR intTimeBlock;
    _S_NUMERIC_DESCR fpInsDose;
    _S_NUMERIC_DESCR intGramCarb;
    _S_NUMERIC_DESCR intExerType;
    _S_NUMERIC_DESCR intExerDuration;
    _S_NUMERIC_DESCR intEvent;
};

// ---- Pump profiles ----
struct _S_BASAL_SEGMNT {
    DATE dtStartTime; // time of day only
    double dFlowRate;
};

struct _S_BASAL_PROFILE {
    std::int16_t nProfileNumber; // 1 to 4
    DATE dtDateTime;             // when the profile was set
    _E_INSULIN eInsulin;
    std::int16_t nNumSegments; // 0 to 12
    // The array is stored inline, so the record keeps its size whatever nNumSegments says: 24
    // bytes of header and padding plus 12 segments of 16 bytes make 216.
    _S_BASAL_SEGMNT basalSegments[12];
};

struct _S_BASAL_SEGMNT_VALIDATION {
    _E_VALIDATION dtStartTime;
    _E_VALIDATION dFlowRate;
};

struct _S_BASAL_PROFILE_VALIDATION {
    _E_VALIDATION nProfileNumber;
    _E_VALIDATION dtDateTime;
    _E_VALIDATION eInsulin;
    _E_VALIDATION nNumSegments;
    _S_BASAL_SEGMNT_VALIDATION basalSegments[12];
};

struct _S_BASAL_SEGMNT_CRITERIA {
    _S_DATIME_DESCR timStartTime;
    _S_NUMERIC_DESCR fpFlowRate;
};

// One segment criterion applies to every segment.
struct _S_BASAL_PROFILE_CRITERIA {
    _S_NUMERIC_DESCR intProfileNumber;
    _S_DATIME_DESCR datimDateTime;
    _S_NUMERIC_DESCR intInsulin;
    _S_NUMERIC_DESCR intNumSegments;
    _S_BASAL_SEGMNT_CRITERIA basalSegment;
};

// ---- Meter set-up ----
struct _S_METER_OPTIONS {
    _E_UNIT_OF_MEAS eBGUnits;
    _E_METER_DATE_FMT eDateFmt;
    _E_METER_TIME_FMT eTimeFmt;
    _E_METER_DECIMAL_FMT eDecimalFmt;
    std::int32_t bBacklightOn;
    std::int32_t bBeeperOn;
    _E_METER_INSULIN_INCMNT eInsulinIncmnt;
    std::int32_t bTipMsgsEnabled;
};

struct _S_METER_OPTIONS_VALIDATION {
    _E_VALIDATION eBGUnits;
    _E_VALIDATION eDateFmt;
    _E_VALIDATION eTimeFmt;
    _E_VALIDATION eDecimalFmt;
    _E_VALIDATION bBacklightOn;
    _E_VALIDATION bBeeperOn;
    _E_VALIDATION eInsulinIncmnt;
    _E_VALIDATION bTipMsgsEnabled;
};

struct _S_METER_OPTIONS_CRITERIA {
    _S_NUMERIC_DESCR intBGUnits;
    _S_NUMERIC_DESCR intDateFmt;
    _S_NUMERIC_DESCR intTimeFmt;
    _S_NUMERIC_DESCR intDecimalFmt;
    _S_NUMERIC_DESCR intBacklightOn;
    _S_NUMERIC_DESCR intBeeperOn;
    _S_NUMERIC_DESCR intInsulinIncmnt;
    _S_NUMERIC_DESCR intTipMsgsEnabled;
};

struct _S_METER_LANG_CRITERIA {
    _S_NUMERIC_DESCR intMeterLang;
};

// ---- Events ----
struct _S_EVENT_CRITERIA {
    _S_NUMERIC_DESCR intEvent;
};

// ---- Reminders ----
struct _S_REMINDER_SCHED {
    _E_MEAS_PARAM eMeasParam; // the parameter to be tested
    DATE dtDueDate;
    _E_REMINDER_PERIOD ePeriod;
    _E_DAY_OF_WEEK nDayOfWeek; // weekly reminders
    std::int16_t nMonthlyDate; // monthly reminders
};

// These stop the build when a field or enumeration changes size. In _S_TARGET_INFO the 4-byte key
// is padded to 8 before three doubles of 8 bytes, which gives 32.
static_assert(sizeof(_S_TARGET_INFO) == 32);
static_assert(sizeof(_S_TIME_BLOCK) == 16);
static_assert(sizeof(_S_REGIMEN) == 72);
static_assert(sizeof(_S_BASAL_PROFILE) == 216);
// Four verdicts of 4 bytes and 12 pairs of 8 bytes: 16 + 96 = 112.
static_assert(sizeof(_S_BASAL_PROFILE_VALIDATION) == 112);
static_assert(sizeof(_S_METER_OPTIONS) == 32);

} // namespace VELMETAPATIENTLib
