/*
 * Supplies the numeric vocabulary shared by the data store's records and interfaces: failure
 * codes, range flags, and identifiers for units, events, insulins and locales. Each enumeration
 * has a fixed 32-bit base, so records containing them keep the same layout for every client. The
 * numbers have gaps, and some names are counts or masks that share a value with a real member, so
 * code should not assume that the values run without breaks.
 */
#pragma once
// Enumerations and result codes of the VelOrviaData type library. Plain
// values only, so that code which merely names units, events or ranges does
// not need the component runtime.
#include <cstdint>

#include "platform/com/HResult.h"

namespace VELORVIADATALib {

// ---- Result codes of the system data store (facility 0xCFDF) ----
inline constexpr HRESULT E_ODT_RECORD_NOT_FOUND = MakeHResult(0xCFDF0001u);
// The top bit is set in each of these codes, so FAILED is true for them. The numbering has gaps,
// such as 0x0002, and clients compare exact values, so give a new code a free number and leave the
// others alone.
inline constexpr HRESULT E_ODT_UNKNOWN_EVENT = MakeHResult(0xCFDF0003u);
inline constexpr HRESULT E_ODT_LOCALE_NOT_SET = MakeHResult(0xCFDF0006u);
// Returned by SetLocale when a different language is already in force; asking again for the same
// one gives S_OK.
inline constexpr HRESULT E_ODT_LOCALE_MISMATCH = MakeHResult(0xCFDF0007u);
// Concerns the first name, last name and title together, compared without regard to case. The
// single fields are valid when this is returned.
inline constexpr HRESULT E_ODT_PHYSICIAN_EXISTS = MakeHResult(0xCFDF0009u);
inline constexpr HRESULT E_ODT_INVALID_ARG = MakeHResult(0xCFDF000Au);
inline constexpr HRESULT E_ODT_NO_RESOURCE_MODULE = MakeHResult(0xCFDF000Bu);
inline constexpr HRESULT E_ODT_RESOURCE_ERR = MakeHResult(0xCFDF000Cu);
inline constexpr HRESULT E_ODT_LOAD_STRING_ERR = MakeHResult(0xCFDF000Du);
inline constexpr HRESULT E_ODT_NOT_CONVERTIBLE = MakeHResult(0xCFDF000Eu);
inline constexpr HRESULT E_ODT_DATABASE_ERR = MakeHResult(0xCFDF000Fu);
inline constexpr HRESULT E_ODT_VALIDATION_ERR = MakeHResult(0xCFDF0011u);
inline constexpr HRESULT E_ODT_FILE_ERR = MakeHResult(0xCFDF0012u);
inline constexpr HRESULT E_ODT_DISK_FULL = MakeHResult(0xCFDF0013u);
inline constexpr HRESULT E_ODT_ACCESS_DENIED = MakeHResult(0xCFDF0014u);

// ---- Date ranges: one range in the low four bits, optional day bits ----
enum _E_DATE_RANGE : std::int32_t {
    DATERANGE_NONE = 0,
    DATERANGE_PAST_24_HR = 1,
    DATERANGE_PAST_48_HR = 2,
    DATERANGE_PAST_7_DAYS = 3,
    DATERANGE_PAST_14_DAYS = 4,
    DATERANGE_PAST_30_DAYS = 5,
    DATERANGE_RANGE = 6,
    DATERANGE_ALL = 7,
    DATERANGE_EXACT = 8,
    // The ranges are numbers and not flags: 3 is the past 7 days, not 1 and 2 combined. Mask
    // before comparing. The value 35 holds Monday (32) and the past 7 days (3), since 35 & 15 is 3
    // and 35 & 2032 is 32.
    DATERANGE_RANGE_MASK = 15,
    DATERANGE_SUNDAY = 16,
    DATERANGE_MONDAY = 32,
    DATERANGE_TUESDAY = 64,
    DATERANGE_WEDNESDAY = 128,
    DATERANGE_THURSDAY = 256,
    DATERANGE_FRIDAY = 512,
    DATERANGE_SATURDAY = 1024,
    // The seven weekday bits added up, 16 through 1024. Unlike the ranges, several of them can be
    // set at once.
    DATERANGE_DAY_MASK = 2032,
    DATERANGE_WORKDAYS = 2048,
    DATERANGE_NONWORKDAYS = 4096,
    DATERANGE_WORKDAY_MASK = 6144,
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
    TMBLK_NIGHT = 8,
};

// ---- Measurement categories and units ----
enum _E_MEAS_PARAM : std::int32_t {
    PARAM_NONE = 0,
    PARAM_BG = 1,
    PARAM_KETONES = 2,
    PARAM_HBA1C = 3,
    PARAM_CARBOHYDRATE = 12,
    // A count of the four real categories, not an upper limit. A loop from 1 to 4 would reach the
    // undefined value 4 and miss PARAM_CARBOHYDRATE, which is 12.
    PARAM_NUMBER_OF = 4,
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
    // Counts the thirteen units above, UNIT_NONE included, while their values go up to 16. It
    // equals UNIT_CARB_BW, so the two cannot both be case labels in one switch.
    UNIT_NUMBER_OF = 13,
    // Custom carbohydrate units are numbered from here, which leaves 17 to 99 free between them
    // and the built-in units.
    UNIT_MIN_CUSTOM_UNIT = 100,
};

enum _E_CARB_CONVERSION : std::int32_t {
    CARB_UNKNOWN = 0,
    CARB_STANDARD = 1,
    CARB_OTHER = 2,
    CARB_CUSTOM = 3,
};

enum _E_DISPLAY_ITEM : std::int32_t {
    ITEM_UNKNOWN = 0,
    ITEM_INSULIN_DOSE = 1,
    ITEM_CARB_CONV_FACTOR = 2,
    ITEM_EXER_DURATION = 3,
};

enum _E_METER_RANGE : std::int32_t {
    // Zero is a real state here, so a zero-initialised variable says low range. Set
    // MTRANGE_NO_MEAS explicitly where there is no measurement.
    MTRANGE_LOW_RANGE = 0,
    MTRANGE_IN_RANGE = 1,
    MTRANGE_HIGH_RANGE = 2,
    MTRANGE_NO_MEAS = 3,
};

// ---- Events and insulins ----
enum _E_EVENT : std::int32_t {
    EVNT_UNK_THIRTYTHREE = -33,
    EVNT_UNK_THIRTYTWO = -32,
    EVNT_UNK_THIRTYONE = -31,
    EVNT_UNK_THIRTY = -30,
    EVNT_UNK_TWENTYNINE = -29,
    EVNT_UNK_TWENTYEIGHT = -28,
    EVNT_UNK_TWENTYSEVEN = -27,
    EVNT_UNK_TWENTYSIX = -26,
    EVNT_UNK_TWENTYFIVE = -25,
    EVNT_UNK_TWENTYFOUR = -24,
    EVNT_UNK_TWENTYTHREE = -23,
    EVNT_UNK_TWENTYTWO = -22,
    EVNT_UNK_TWENTYONE = -21,
    EVNT_UNK_TWENTY = -20,
    EVNT_UNK_NINETEEN = -19,
    EVNT_UNK_EIGHTEEN = -18,
    EVNT_UNK_SEVENTEEN = -17,
    EVNT_UNK_SIXTEEN = -16,
    EVNT_UNK_FIFTEEN = -15,
    EVNT_UNK_FOURTEEN = -14,
    EVNT_UNK_THIRTEEN = -13,
    EVNT_UNK_TWELVE = -12,
    EVNT_UNK_ELEVEN = -11,
    EVNT_UNK_TEN = -10,
    EVNT_UNK_NINE = -9,
    EVNT_UNK_EIGHT = -8,
    EVNT_UNK_SEVEN = -7,
    EVNT_UNK_SIX = -6,
    EVNT_UNK_FIVE = -5,
    EVNT_UNK_FOUR = -4,
    EVNT_UNK_THREE = -3,
    EVNT_UNK_TWO = -2,
    EVNT_UNK_ONE = -1,
    // Counts the negative identifiers from -33 to -1. As a plain number it is the same as
    // EVNT_INVALID_TEST.
    EVNT_NUMBER_OF_UNK = 33,
    EVNT_NONE = 0,
    EVNT_BEFORE_MEAL = 1,
    EVNT_AFTER_MEAL = 2,
    EVNT_SNACK = 3,
    EVNT_BED_TIME = 4,
    EVNT_WAKEUP_TIME = 5,
    EVNT_NIGHT_TIME = 6,
    EVNT_LINK_LAST_REC = 8,
    EVNT_FEEL_HYPO = 9,
    EVNT_BEFORE_BFAST = 10,
    EVNT_AFTER_BFAST = 11,
    EVNT_BEFORE_LUNCH = 12,
    EVNT_AFTER_LUNCH = 13,
    EVNT_BEFORE_DINNER = 14,
    EVNT_AFTER_DINNER = 15,
    EVNT_DIFFERENT_FOOD = 17,
    EVNT_OVER_ATE = 18,
    EVNT_UNDER_ATE = 19,
    EVNT_FASTING = 20,
    EVNT_SKIPPED_MEAL = 21,
    EVNT_DRANK_ALCOHOL = 22,
    EVNT_BEFORE_EXERCISE = 23,
    EVNT_AFTER_EXERCISE = 24,
    EVNT_ACTIVE = 25,
    EVNT_INACTIVE = 26,
    EVNT_VACATION = 27,
    EVNT_FEEL_HIGH_SUGAR = 28,
    EVNT_STRESS = 29,
    EVNT_INFECTION = 30,
    EVNT_ILLNESS = 31,
    EVNT_MENSES = 32,
    EVNT_INVALID_TEST = 33,
    EVNT_OTHERS_RESULT = 34,
    EVNT_ORAL_MEDICATION = 35,
    EVNT_USER_DEFINED = 36,
    EVNT_NEW_TIME_ZONE = 37,
    EVNT_HOT_OUTDOORS = 38,
    EVNT_COLD_OUTDOORS = 39,
    EVNT_HIGH_HUMIDITY = 40,
    EVNT_L1_CONTROL = 41,
    // The values do not follow the digits in the names: L3 is 42 and L2 is 43. Compare with the
    // names instead of calculating from the value.
    EVNT_L3_CONTROL = 42,
    EVNT_L2_CONTROL = 43,
    EVNT_NEW_PUMP_TUBING = 44,
    // Counts the identifiers from EVNT_NONE upwards. With 7 and 16 unassigned the highest is 44,
    // so an array of this size cannot be indexed by event.
    EVNT_NUMBER_OF = 43,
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
    // Up to INSULIN_90_10 the value is the first part of the name divided by ten, as with 30_70
    // and 3. That pattern ends here, so do not compute mixtures from the value.
    INSULIN_75_25 = 20,
    INSULIN_25_75 = 21,
    INSULIN_GLARGINE = 22,
    INSULIN_LANTUS = 23,
    INSULIN_NUMBER_OF_UNK = 4,
    // The insulins run from 0 to 23 without gaps, so this works both as an array size and as an
    // exclusive upper limit.
    INSULIN_TOTAL_INS = 24,
};

// ---- Tips ----
enum _E_TIP_MSG : std::int32_t {
    TIPMSGS_STD = 1,
    TIPMSGS_CUSTOM = 2,
    // The other two values combined as bits, 1 | 2, so a filter can be tested with &.
    TIPMSGS_ALL = 3,
};

// Windows locale identifiers of the languages the system knows.
enum _E_LOCALE : std::int32_t {
    LOCALE_NONE = 0,
    LOCALE_GERMAN = 1031,
    LOCALE_UK_ENGLISH = 2057,
    LOCALE_US_ENGLISH = 1033,
    LOCALE_FRENCH = 1036,
    // Windows has a second identifier for Spanish in Spain, 1034 for the traditional sort order,
    // which does not compare equal to this one.
    LOCALE_SPANISH = 3082,
    LOCALE_ITALIAN = 1040,
    LOCALE_JAPANESE = 1041,
    LOCALE_DUTCH = 1043,
    LOCALE_POLISH = 1045,
    LOCALE_SWEDISH = 1053,
    // The same value as LOCALE_US_ENGLISH, so a switch can list only one of them.
    LOCALE_DEFAULT = 1033,
};

// ---- Report definitions and shortcut items ----
enum _E_REPORT_GROUP : std::int32_t {
    RPTGRP_UNKNOWN = 0,
    RPTGRP_STANDARD = 1,
    RPTGRP_CUSTOM = 2,
    RPTGRP_PERSONAL = 3,
};

enum _E_SHORTCUT_BAR_ITEM : std::int32_t {
    MOI_UNKNOWN = 0,
    MOI_DYNAMIC = 1,
    MOI_STATIC = 2,
};

// ---- Validation results, one per record field ----
enum _E_VALIDATION : std::int32_t {
    // Being 0, this is what a zeroed validation record shows for every field, so such a record
    // proves nothing until the checks have run.
    DATA_VALID = 0,
    DATA_ABOVE_LIMIT = 1,
    DATA_BELOW_LIMIT = 2,
    DATA_INVALID_DATE = 3,
    DATA_INVALID_TIME = 4,
    DATA_INVALID_DATE_TIME = 5,
    DATA_TEXT_EXCEEDS_MAX_LEN = 6,
    DATA_REQUIRED_DATA_MISSING = 7,
    DATA_INVALID_VALUE = 8,
    DATA_HIGH_TARGET_BELOW_LOW = 9,
    DATA_LOW_TARGET_BELOW_HYPO = 10,
};

} // namespace VELORVIADATALib
