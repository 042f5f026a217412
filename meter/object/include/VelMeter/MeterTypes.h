#pragma once
// Records and enumerations of the VelMeter type library: copies of the
// patient store's declarations that the meter object fills, the system data
// store's tip-message record and the object's own event-text record. Layouts
// are the type library's (sizes and offsets checked below), so the arrays the
// object hands out can be given to the patient store as they stand.
#include <cstddef>
#include <cstdint>

#include "platform/com/Bstr.h"
#include "platform/sys/OleDate.h"

namespace VELMETERLib {

enum _E_DAY_OF_WEEK : std::int32_t {
    DAY_UNKNOWN = 0,
    SUNDAY = 1,
    MONDAY = 2,
    TUESDAY = 3,
    WEDNESDAY = 4,
    THURSDAY = 5,
    FRIDAY = 6,
    SATURDAY = 7
};

enum _E_TIME_BLOCK : std::int32_t {
    TMBLK_NONE = 0,
    TMBLK_BEFORE_BFAST = 1,
    TMBLK_AFTER_BFAST = 2,
    TMBLK_BEFORE_LUNCH = 3,
    TMBLK_AFTER_LUNCH = 4,
    TMBLK_BEFORE_DINNER = 5,
    TMBLK_AFTER_DINNER = 6,
    TMBLK_EVENING = 7,
    TMBLK_NIGHT = 8
};

enum _E_INSULIN : std::int32_t {
    INSULIN_NONE = 0,
    INSULIN_10_90 = 1,
    INSULIN_20_80 = 2,
    INSULIN_30_70 = 3,
    INSULIN_40_60 = 4,
    INSULIN_50_50 = 5,
    INSULIN_60_40 = 6,
    INSULIN_70_30 = 7,
    INSULIN_80_20 = 8,
    INSULIN_90_10 = 9,
    INSULIN_REGULAR = 10,
    INSULIN_NPH = 11,
    INSULIN_LENTE = 12,
    INSULIN_ULTRALENTE = 13,
    INSULIN_HUMALOG = 14,
    INSULIN_OTHER = 15,
    INSULIN_UNK_ONE = 16,
    INSULIN_UNK_TWO = 17,
    INSULIN_UNK_THREE = 18,
    INSULIN_UNK_FOUR = 19,
    INSULIN_75_25 = 20,
    INSULIN_25_75 = 21,
    INSULIN_GLARGINE = 22,
    INSULIN_LANTUS = 23,
    INSULIN_TOTAL_INS = 24,
    INSULIN_NUMBER_OF_UNK = 4
};

// Events -1 to -33 are the user's own, 1 to 44 the named ones; the meter
// object passes codes through and names only those it maps.
enum _E_EVENT : std::int32_t {
    EVNT_UNK_THIRTYTHREE = -33,
    EVNT_UNK_ONE = -1,
    EVNT_NONE = 0,
    EVNT_FEEL_HYPO = 9,
    EVNT_BEFORE_EXERCISE = 23,
    EVNT_AFTER_EXERCISE = 24,
    EVNT_ACTIVE = 25,
    EVNT_L1_CONTROL = 41,
    EVNT_L3_CONTROL = 42,
    EVNT_L2_CONTROL = 43,
    EVNT_LAST = 44
};

enum _E_EXERCISE : std::int32_t { EXERCISE_NONE = 0, EXERCISE_EASY = 1, EXERCISE_MEDIUM = 2, EXERCISE_HARD = 3 };
enum _E_CONTROL : std::int32_t { CONTROL_NONE = 0, CONTROL_L1 = 1, CONTROL_L2 = 2, CONTROL_L3 = 3 };
enum _E_METER_RANGE : std::int32_t {
    MTRANGE_LOW_RANGE = 0,
    MTRANGE_IN_RANGE = 1,
    MTRANGE_HIGH_RANGE = 2,
    MTRANGE_NO_MEAS = 3
};
enum _E_MEAS_PARAM : std::int32_t {
    PARAM_NONE = 0,
    PARAM_BG = 1,
    PARAM_KETONES = 2,
    PARAM_HBA1C = 3,
    PARAM_CARBOHYDRATE = 12
};
enum _E_PUMP_DATA : std::int32_t { PUMP_BOLUS = 1, PUMP_TEMP_BASAL = 2, PUMP_SQ_WAVE_BOLUS = 3 };
enum _E_METER_LANGUAGE : std::int32_t {
    MTRLANG_NONE = 0,
    MTRLANG_GERMAN = 1,
    MTRLANG_ENGLISH = 2,
    MTRLANG_FRENCH = 3,
    MTRLANG_SPANISH = 4,
    MTRLANG_ITALIAN = 5,
    MTRLANG_DUTCH = 6,
    MTRLANG_SWEDISH = 7
};
enum _E_METER_DATE_FMT : std::int32_t { DATFMT_UNKNOWN = 0, DATFMT_EURO = 1, DATFMT_US = 2 };
enum _E_METER_TIME_FMT : std::int32_t { TIMFMT_UNKNOWN = 0, TIMFMT_24HR = 1, TIMFMT_12HR = 2 };
enum _E_METER_DECIMAL_FMT : std::int32_t { DECFMT_UNKNOWN = 0, DECFMT_COMMA = 1, DECFMT_PERIOD = 2 };
enum _E_METER_INSULIN_INCMNT : std::int32_t {
    INSINC_NONE = 0,
    INSINC_TENTH_UNIT = 1,
    INSINC_HALF_UNIT = 2,
    INSINC_WHOLE_UNIT = 3
};
enum _E_UNIT_OF_MEAS : std::int32_t {
    UNIT_NONE = 0,
    UNIT_MGDL = 1,
    UNIT_MMOL = 2,
    UNIT_PCT = 7,
    UNIT_CARB_GRAM = 8,
    UNIT_CARB_CE_12 = 9,
    UNIT_CARB_CE_15 = 10,
    UNIT_CARB_CE_20 = 11,
    UNIT_CARB_BE = 12,
    UNIT_CARB_BW = 13,
    UNIT_CARB_KE = 14,
    UNIT_CARB_KHE = 15,
    UNIT_CARB_CE_10 = 16,
    UNIT_MIN_CUSTOM_UNIT = 100
};

struct _S_INS_DOSE {
    _E_INSULIN eInsulin;
    double dDose; // units of insulin
};

// One blood-glucose result with its diary entries.
struct _S_DIARY_DATA {
    DATE dtDateTime; // 0.0: the meter gave no usable date
    _E_DAY_OF_WEEK eDayOfWeek;
    double bGValue; // as the meter gave it
    _E_TIME_BLOCK eMealTag;
    _S_INS_DOSE insDoses[4];
    double dCarbValue; // grams
    _E_EXERCISE eExercise;
    std::int16_t nExerMinutes;
    _E_EVENT eEvents[4];
    _E_CONTROL eControl;
    _E_METER_RANGE eMeterRange;
    std::uint32_t dwMeterFlags; // the meter's flag byte; 0x04 also marks a missing date
};

// One ketone or HbA1c result.
struct _S_PARAM_DATA {
    DATE dtDateTime;
    _E_MEAS_PARAM eMeasCategory;
    _E_DAY_OF_WEEK eDayOfWeek;
    double dValue;
    _E_METER_RANGE eMeterRange;
    std::uint32_t dwMeterFlags; // all 32 bits of the meter's flags
};

// One bolus, temporary basal rate or square-wave bolus.
struct _S_PUMP_DATA {
    DATE dtDateTime;
    _E_PUMP_DATA ePumpData;
    _E_DAY_OF_WEEK eDayOfWeek;
    _E_INSULIN eInsulin;
    double dDose;     // units, boluses only
    double dFlowRate; // units per hour
    DATE dtDuration;  // a time of day on 30 December 1899 giving the length
};

struct _S_BASAL_SEGMNT {
    DATE dtStartTime; // clock time only
    double dFlowRate;
};

struct _S_BASAL_PROFILE {
    std::int16_t nProfileNumber;
    DATE dtDateTime; // 0.0: a profile without date
    _E_INSULIN eInsulin;
    std::int16_t nNumSegments;
    _S_BASAL_SEGMNT basalSegments[12];
};

struct _S_TIME_BLOCK {
    _E_TIME_BLOCK eTimeBlk;
    DATE dtStartTime; // clock time only
};

struct _S_REGIMEN {
    _E_TIME_BLOCK eTimeBlock;
    double dIns1Dose;
    double dIns2Dose;
    double dIns3Dose;
    double dIns4Dose;
    std::int16_t gCarbohydrates;
    _E_EXERCISE eExerciseType;
    std::int16_t nExerciseDuration; // minutes
    _E_EVENT eEventA;
    _E_EVENT eEventB;
    _E_EVENT eEventC;
    _E_EVENT eEventD;
};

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

// One tip message in four languages.
struct _S_TIP_MSG_TRANSLATIONS {
    std::int32_t nTipMsgID;
    BSTR pszLang1Text;
    BSTR pszLang2Text;
    BSTR pszLang3Text;
    BSTR pszLang4Text;
};

// One event with its up to four texts, as the set-up write sends them.
struct _S_EVENT_TEXTS {
    _E_EVENT eEvent;
    BSTR pszText1;
    BSTR pszText2;
    BSTR pszText3;
    BSTR pszText4;
};

static_assert(sizeof(_S_INS_DOSE) == 16 && offsetof(_S_INS_DOSE, dDose) == 8);
static_assert(sizeof(_S_DIARY_DATA) == 144);
static_assert(offsetof(_S_DIARY_DATA, eDayOfWeek) == 8 && offsetof(_S_DIARY_DATA, bGValue) == 16);
static_assert(offsetof(_S_DIARY_DATA, eMealTag) == 24 && offsetof(_S_DIARY_DATA, insDoses) == 32);
static_assert(offsetof(_S_DIARY_DATA, dCarbValue) == 96 && offsetof(_S_DIARY_DATA, eExercise) == 104);
static_assert(offsetof(_S_DIARY_DATA, nExerMinutes) == 108 && offsetof(_S_DIARY_DATA, eEvents) == 112);
static_assert(offsetof(_S_DIARY_DATA, eControl) == 128 && offsetof(_S_DIARY_DATA, eMeterRange) == 132);
static_assert(offsetof(_S_DIARY_DATA, dwMeterFlags) == 136);
static_assert(sizeof(_S_PARAM_DATA) == 32);
static_assert(offsetof(_S_PARAM_DATA, eMeasCategory) == 8 && offsetof(_S_PARAM_DATA, eDayOfWeek) == 12);
static_assert(offsetof(_S_PARAM_DATA, dValue) == 16 && offsetof(_S_PARAM_DATA, eMeterRange) == 24);
static_assert(offsetof(_S_PARAM_DATA, dwMeterFlags) == 28);
static_assert(sizeof(_S_PUMP_DATA) == 48);
static_assert(offsetof(_S_PUMP_DATA, ePumpData) == 8 && offsetof(_S_PUMP_DATA, eDayOfWeek) == 12);
static_assert(offsetof(_S_PUMP_DATA, eInsulin) == 16 && offsetof(_S_PUMP_DATA, dDose) == 24);
static_assert(offsetof(_S_PUMP_DATA, dFlowRate) == 32 && offsetof(_S_PUMP_DATA, dtDuration) == 40);
static_assert(sizeof(_S_BASAL_SEGMNT) == 16 && offsetof(_S_BASAL_SEGMNT, dFlowRate) == 8);
static_assert(sizeof(_S_BASAL_PROFILE) == 216);
static_assert(offsetof(_S_BASAL_PROFILE, dtDateTime) == 8 && offsetof(_S_BASAL_PROFILE, eInsulin) == 16);
static_assert(offsetof(_S_BASAL_PROFILE, nNumSegments) == 20 && offsetof(_S_BASAL_PROFILE, basalSegments) == 24);
static_assert(sizeof(_S_TIME_BLOCK) == 16 && offsetof(_S_TIME_BLOCK, dtStartTime) == 8);
static_assert(sizeof(_S_REGIMEN) == 72);
static_assert(sizeof(_S_METER_OPTIONS) == 32);

} // namespace VELMETERLib
