/* The driver API: the flat C interface every meter driver library exports and
 * the driver host calls. Functions return 0 for success and 1 for failure;
 * after a failure JX_ErrorCode and JX_GetErrorMsg give the last error.
 * Records are little-endian with the sizes and offsets checked below; texts
 * are zero-terminated single-byte strings written into the caller's buffers. */
#ifndef BEACON_DRIVERS_API_JXDRIVERAPI_H
#define BEACON_DRIVERS_API_JXDRIVERAPI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
/* C linkage keeps the function names unmangled, which binding by name depends on. C has no such
   keyword, so there the macro is empty. */
#define JX_EXTERN_C extern "C"
#else
#define JX_EXTERN_C
#endif
/* For the definitions in a driver: default visibility keeps a function exported even when the
   library is built with hidden symbols. The prototypes below use only JX_EXTERN_C, so including
   this header exports nothing by itself. */
#define JX_EXPORT JX_EXTERN_C __attribute__((visibility("default")))

/* Sizes of the host's text buffers. */
#define JX_TEXT_BUFFER_SIZE 2048 /* configuration, set-up, identification */
/* Functions such as JX_GetErrorMsg take a bare char pointer and no length, so these sizes are the
   only limit a driver has to go by. The terminating zero counts: 256 bytes hold at most 255
   characters. */
#define JX_ERROR_TEXT_SIZE 256
#define JX_NAME_SIZE 255

/* ---- Error classes and numbers ---------------------------------------- */
typedef enum ERRORCLASSITEMS {
    /* ERRORREC stores the class as int16_t, so the size a compiler picks for the enum does not
       affect the record. */
    EC_NONE = 0,
    EC_RUNTIME = 1,
    EC_PORT = 2,
    EC_COMMS = 3,
    EC_METER = 4,
    EC_DLL = 5,
    EC_FILEIO = 6
} ERRORCLASSITEMS;

/* The parentheses keep the minus sign attached to the number when the macro is used inside a
   larger expression. */
#define JX_ERR_PORT_INVALID_DEVICE (-1)
#define JX_ERR_PORT_ALREADY_OPEN (-2)
#define JX_ERR_COMMS_NO_RESPONSE 102
#define JX_ERR_COMMS_ERROR 108
#define JX_ERR_METER_OUT_OF_RANGE 527
/* Numbers are unique only within their class: 102 is also JX_ERR_COMMS_NO_RESPONSE. Code that
   tests a number must test classId as well. */
#define JX_ERR_DLL_NOT_IN_DLL 102
#define JX_ERR_DLL_NOT_IN_METER 103
#define JX_ERR_DLL_INVALID_PARAMETER 104
#define JX_ERR_DLL_NOT_AVAILABLE 105
#define JX_ERR_DLL_ARGUMENT_SIZE 106
#define JX_ERR_DLL_BUFFER_TOO_SMALL 107

#define JX_TEXT_INVALID_DEVICE "The device identifier is invalid or unsupported."
#define JX_TEXT_ALREADY_OPEN "Device already open"
#define JX_TEXT_NO_RESPONSE "Meter will not respond"
#define JX_TEXT_COMMS_ERROR "Communication error"
#define JX_TEXT_OUT_OF_RANGE "Number out of range"
#define JX_TEXT_NOT_IN_DLL "Feature not implemented in DLL"
#define JX_TEXT_NOT_IN_METER "Feature not implemented in Meter"
/* Differs from the text above only in the small m, so an exact comparison with one does not match
   the other. */
#define JX_TEXT_NOT_IN_METER_LOWER "Feature not implemented in meter"
#define JX_TEXT_INVALID_PARAMETER "Invalid parameter"
#define JX_TEXT_NOT_AVAILABLE "Function not Available"
#define JX_TEXT_ARGUMENT_SIZE "Invalid argument size"
#define JX_TEXT_BUFFER_TOO_SMALL "Buffer too small"
/* Starts with a space because it is meant to follow other text, not to stand alone. */
#define JX_TEXT_NOT_A_DRIVER " is not a Meter DLL from JXC"

/* ---- Item enumerations ------------------------------------------------ */
typedef enum CONFIGITEMS {
    /* Items cross the library boundary as plain 16-bit numbers. Renumbering one would make a
       driver built with the earlier values answer a different question without any error, so add
       new items at unused values. */
    CI_NONE = 0,
    CI_SWVERSION = 1,
    CI_HWVERSION = 2,
    CI_SERIALNUM = 3,
    CI_MODELNUM = 4,
    CI_TRANSMITTIME = 5,
    CI_MAXRECORDS = 6,
    CI_FIELDS = 7,
    CI_CLSID = 8,
    CI_PARAMETERS = 9,
    CI_TIMEBLOCKS = 10,
    CI_MAXPUMPPROFILES = 11,
    CI_MAXPROFILEENTRIES = 12,
    CI_13 = 13,
    CI_14 = 14,
    CI_15 = 15,
    CI_16 = 16,
    CI_17 = 17,
    CI_18 = 18,
    CI_19 = 19,
    CI_20 = 20
} CONFIGITEMS;

typedef enum SETUPITEMS {
    /* A separate numbering from CONFIGITEMS: 3 is SI_UNITS here but CI_SERIALNUM there. Both
       travel as int16_t, so the compiler cannot notice an item passed to the wrong function. */
    SI_NONE = 0,
    SI_DATE = 1,
    SI_TIME = 2,
    SI_UNITS = 3,
    SI_LOWTARGET = 4,
    SI_HIGHTARGET = 5,
    SI_HYPOTHRESHOLD = 6,
    SI_LANGUAGE = 7,
    SI_DATEFORMAT = 8,
    SI_TIMEFORMAT = 9,
    SI_PATIENTID = 10,
    SI_PATIENTNAME = 11,
    SI_PATIENTPHONE = 12,
    SI_DOCTORSNAME = 13,
    SI_DOCTORSPHONE = 14,
    SI_TIMEBLOCKS = 15,
    SI_DECIMALFORMAT = 16,
    SI_METERBACKLIGHT = 17,
    SI_BEEPER = 18,
    SI_INSULINSTATUS = 19,
    SI_INSULINTYPES = 20,
    SI_INSULININCREMENT = 21,
    SI_INSULINPUMPSTATUS = 22,
    SI_MESSAGESTATUS = 23,
    SI_TEXTMESSAGES = 24,
    SI_TEXTLANGUAGES = 25,
    SI_TEXTEVENTS = 26,
    SI_SENDERPHONENO = 27,
    SI_SENDERID = 28,
    SI_SPEAKERVOLUME = 29,
    SI_MODEMRETRYINTERVAL = 30,
    SI_MODEMRETRYCOUNT = 31,
    SI_DAYLIGHTSAVINGTIME = 32,
    SI_BUTTONANDSWITCHES = 33,
    SI_PROVIDERNAME = 34,
    SI_HCPPHONENO = 35,
    SI_HCPFAXNO = 36,
    SI_FAXOPTIONS = 37,
    SI_38 = 38,
    SI_39 = 39,
    SI_40 = 40
} SETUPITEMS;

typedef enum RESETITEMS { RI_NONE = 0, RI_MEMORY = 1, RI_ERROR = 2, RI_COMPLETE = 3, RI_DEFAULTS = 4 } RESETITEMS;
typedef enum POWERITEMS { PI_NONE = 0, PI_ON = 1, PI_REDUCED = 2, PI_OFF = 3 } POWERITEMS;

typedef enum MEASUREPARAM {
    MP_NONE = 0,
    MP_BG = 1,
    MP_KETONES = 2,
    MP_HBA1C = 3,
    MP_DORVEL = 4,
    MP_TRIGLYCERIDES = 5,
    MP_CHOLETROL = 6,
    MP_WEIGHT = 7,
    MP_HEIGHT = 8,
    MP_CREATININE = 9,
    MP_HDL_LDL = 10,
    MP_HB = 11,
    MP_CARBOHYDRATE = 12,
    MP_BMI = 13,
    MP_BP_SYST = 14,
    MP_BP_DIAS = 15,
    MP_HDL_CHOL = 16,
    MP_FRUCTOSAMINE = 17,
    MP_ALBUMIN = 18,
    MP_ALBUMIN_EXC = 19,
    MP_PROTEINURIA = 20
} MEASUREPARAM;

/* Here zero is a real result, IR_LOW, while the neighbouring enumerations use zero for none. A
   record without a measurement needs IR_NOMEASUREMENT set explicitly. */
typedef enum RANGEITEMS { IR_LOW = 0, IR_INRANGE = 1, IR_HIGH = 2, IR_NOMEASUREMENT = 3 } RANGEITEMS;
typedef enum CONTROLLITEMS { CT_NONE = 0, CT_CONTROLONE = 1, CT_CONTROLTWO = 2 } CONTROLLITEMS;
typedef enum HYPOITEMS { HI_NONE = 0, HI_FEELHYPO = 1 } HYPOITEMS;
typedef enum DIETITEMS { DI_NONE = 0, DI_BEFOREMAIN = 1, DI_AFTERMAIN = 2 } DIETITEMS;
typedef enum EXERCISEITEMS { EI_NONE = 0, EI_EASY = 1, EI_MEDIUM = 2, EI_HARD = 3 } EXERCISEITEMS;
typedef enum INSULINTYPES {
    IT_NONE = 0,
    IT_10_90 = 1,
    IT_20_80 = 2,
    IT_30_70 = 3,
    IT_40_60 = 4,
    IT_50_50 = 5,
    IT_60_40 = 6,
    IT_70_30 = 7,
    IT_80_20 = 8,
    IT_90_10 = 9,
    IT_REGULAR = 10,
    IT_NPH = 11,
    IT_LENTE = 12,
    IT_ULTRALENTE = 13,
    IT_HUMALOG = 14,
    IT_OTHER = 15
} INSULINTYPES;
/* Each value is one bit, so flags are combined with OR and tested with AND: low battery and
   modified together are 2 | 4 = 6. */
typedef enum FLAGITEMS { FI_TEMPWARNING = 1, FI_LOWBATTERYWARNING = 2, FI_MODIFIED = 4, FI_TIMESET = 8 } FLAGITEMS;
/* Has the same value as FI_TEMPWARNING but belongs to another set, so the two must not be mixed in
   one word. */
typedef enum MEASFLAGITEM { FF_SORTMEAS = 1 } MEASFLAGITEM;

/* ---- Records ------------------------------------------------------------ */
typedef struct ERRORREC {
    /* Means something only together with classId, as different classes reuse the same numbers. */
    int16_t number;
    int16_t classId;
    int32_t systemError;
} ERRORREC;

typedef struct MEASUREMENTREC {
    /* Eight digits fill the field, leaving no room for a terminating zero. Copy it by length; a
       string function would run on into the time. */
    char date[8]; /* YYYYMMDD, "00000000" when none */
    char time[6]; /* HHMMSS, "000000" when none */
    /* The reserved members spell out the gaps that alignment needs. Here date and time end at byte
       14, and two more bytes bring the float to offset 16. */
    uint8_t reserved1[2];
    float value;
    /* Holds a RANGEITEMS value, so a record that was merely zero-filled reads as IR_LOW. */
    int16_t range;
    int16_t control;
    int16_t hypo;
    uint8_t reserved2[2];
    float insulin[4];
    int16_t insulinType[4];
    char injectionPlace[10];
    int16_t diet;
    int16_t carbohydrates;
    uint8_t reserved3[2];
    float energy;
    int16_t exerciseType;
    int16_t exerciseIntensity;
    int16_t exerciseDuration;
    int16_t event[4];
    uint8_t reserved4[2];
    /* The lowest four bits are shared by all drivers, so a driver's own flags start at 16. Mask
       with 15 to get the FLAGITEMS part alone. */
    int32_t flags; /* FLAGITEMS in bits 0-3, driver bits above */
    int16_t mealResorption;
    int16_t reference;
} MEASUREMENTREC;

typedef struct PARAMETERINFO {
    /* Five 16-bit fields make 10 bytes, the same as PARAMETERSETUPINFO, so the size alone cannot
       tell the two records apart. */
    int16_t sSize;
    int16_t sParameterId;
    int16_t sMaxRecords;
    int16_t sTransferTime;
    int16_t sNumberFreeEvents;
} PARAMETERINFO;

typedef struct PARAMETERSETUPINFO {
    int16_t sSize;
    int16_t sParameterId;
    int16_t sLowTarget;
    int16_t sHighTarget;
    int16_t sCountRecords;
} PARAMETERSETUPINFO;

typedef struct BOLUSREC {
    char date[8];
    char time[6];
    /* Sits at offset 14, directly after the 14 characters of date and time, and so brings the
       float to offset 16 without a reserved gap. */
    int16_t insulinType;
    float dose;
} BOLUSREC;

typedef struct TEMPBASALREC {
    char date[8];
    char time[6];
    int16_t insulinType;
    /* Five characters and the zero fill the field exactly, so unlike date and time it can be read
       as an ordinary string. */
    char duration[6]; /* HH:MM and a zero */
    uint8_t reserved[2];
    float rate;
} TEMPBASALREC;

typedef struct BASALPROFILEREC {
    char date[8];
    char time[6];
    int16_t insulinType;
    float flowRate;
    char startTime[6];
    /* Closes the record at 28 bytes, a multiple of the float's alignment, so that entries in an
       array follow one another without hidden padding. */
    uint8_t reserved[2];
} BASALPROFILEREC;

typedef struct TIMEBLOCKREC {
    char timeFrom[6];
    char timeTo[6];
} TIMEBLOCKREC;

typedef struct DIARYDEFAULTREC {
    int16_t timeBlockNo;
    char startTime[6];
    float dose1, dose2, dose3, dose4;
    int16_t carbohydrates;
    int16_t exerciseType;
    /* 32 bits wide here, while exerciseDuration in MEASUREMENTREC has 16, so a value copied from
       here to there must fit the smaller field. */
    int32_t exerciseDuration;
    int16_t eventA, eventB, eventC, eventD;
} DIARYDEFAULTREC;

#ifdef __cplusplus
/* C++ and C11 spell the compile-time check differently; the macro lets one header serve both. */
#define JX_STATIC_ASSERT static_assert
#else
#define JX_STATIC_ASSERT _Static_assert
#endif
/* Host and drivers are built separately and share these records as raw memory. A different layout
   would otherwise show only as wrong values at run time; here it stops the build. */
JX_STATIC_ASSERT(sizeof(ERRORREC) == 8, "ERRORREC");
JX_STATIC_ASSERT(offsetof(ERRORREC, classId) == 2 && offsetof(ERRORREC, systemError) == 4, "ERRORREC");
JX_STATIC_ASSERT(sizeof(MEASUREMENTREC) == 96, "MEASUREMENTREC");
/* The size alone would not notice two fields of equal width changing places, so the offsets are
   checked too. For example, event takes 78 to 85, reserved4 86 and 87, and flags starts at 88, a
   multiple of four. */
JX_STATIC_ASSERT(offsetof(MEASUREMENTREC, time) == 8 && offsetof(MEASUREMENTREC, value) == 16 &&
                     offsetof(MEASUREMENTREC, range) == 20 && offsetof(MEASUREMENTREC, control) == 22 &&
                     offsetof(MEASUREMENTREC, hypo) == 24 && offsetof(MEASUREMENTREC, insulin) == 28 &&
                     offsetof(MEASUREMENTREC, insulinType) == 44 && offsetof(MEASUREMENTREC, injectionPlace) == 52 &&
                     offsetof(MEASUREMENTREC, diet) == 62 && offsetof(MEASUREMENTREC, carbohydrates) == 64 &&
                     offsetof(MEASUREMENTREC, energy) == 68 && offsetof(MEASUREMENTREC, exerciseType) == 72 &&
                     offsetof(MEASUREMENTREC, exerciseIntensity) == 74 &&
                     offsetof(MEASUREMENTREC, exerciseDuration) == 76 && offsetof(MEASUREMENTREC, event) == 78 &&
                     offsetof(MEASUREMENTREC, flags) == 88 && offsetof(MEASUREMENTREC, mealResorption) == 92 &&
                     offsetof(MEASUREMENTREC, reference) == 94,
                 "MEASUREMENTREC offsets");
JX_STATIC_ASSERT(sizeof(PARAMETERINFO) == 10 && sizeof(PARAMETERSETUPINFO) == 10, "parameter records");
JX_STATIC_ASSERT(sizeof(BOLUSREC) == 20 && offsetof(BOLUSREC, insulinType) == 14 && offsetof(BOLUSREC, dose) == 16,
                 "BOLUSREC");
JX_STATIC_ASSERT(sizeof(TEMPBASALREC) == 28 && offsetof(TEMPBASALREC, duration) == 16 &&
                     offsetof(TEMPBASALREC, rate) == 24,
                 "TEMPBASALREC");
JX_STATIC_ASSERT(sizeof(BASALPROFILEREC) == 28 && offsetof(BASALPROFILEREC, flowRate) == 16 &&
                     offsetof(BASALPROFILEREC, startTime) == 20,
                 "BASALPROFILEREC");
/* Made of char arrays only, so the record has no alignment needs and no gaps: 6 + 6 = 12. */
JX_STATIC_ASSERT(sizeof(TIMEBLOCKREC) == 12 && offsetof(TIMEBLOCKREC, timeTo) == 6, "TIMEBLOCKREC");
/* The first two fields take 2 + 6 = 8 bytes, which places the four floats at 8, 12, 16 and 20. Two
   16-bit fields then lead to the 32-bit duration at 28. */
JX_STATIC_ASSERT(sizeof(DIARYDEFAULTREC) == 40 && offsetof(DIARYDEFAULTREC, startTime) == 2 &&
                     offsetof(DIARYDEFAULTREC, dose1) == 8 && offsetof(DIARYDEFAULTREC, dose4) == 20 &&
                     offsetof(DIARYDEFAULTREC, carbohydrates) == 24 &&
                     offsetof(DIARYDEFAULTREC, exerciseDuration) == 28 && offsetof(DIARYDEFAULTREC, eventA) == 32 &&
                     offsetof(DIARYDEFAULTREC, eventD) == 38,
                 "DIARYDEFAULTREC");

/* ---- Progress ------------------------------------------------------------
 * A progress window travels pointer-sized. It points at a JX_PROGRESSSINK that
 * receives the progress-bar messages synchronously, as a window would. */
#define JX_PBM_SETRANGE 0x0401   /* WM_USER+1: lParam = total << 16 */
/* Absolute position, measured against the range sent before. That range message carries its total
   in the upper 16 bits of lParam, so 200 is sent as 200 * 65536 = 13107200. */
#define JX_PBM_SETPOS 0x0402     /* WM_USER+2: wParam = position */
#define JX_PBM_DELTAPOS 0x0403   /* WM_USER+3 */
#define JX_PBM_SETSTEP 0x0404    /* WM_USER+4: wParam = step */
#define JX_PBM_STEPIT 0x0405     /* WM_USER+5 */
/* As with the Windows progress bar, the limits travel whole in wParam and lParam, so the total is
   not confined to 16 bits. */
#define JX_PBM_SETRANGE32 0x0406 /* WM_USER+6 */

/* The sender hands context back as the first argument of send, which lets a plain C function find
   its own state. Messages arrive during the driver call, so the sink must stay alive until that
   call returns. */
typedef struct JX_PROGRESSSINK {
    void* context;
    intptr_t (*send)(void* context, uint32_t message, uintptr_t wParam, intptr_t lParam);
} JX_PROGRESSSINK;
/* Test for 0 before turning the value into a pointer. It must keep the width of a pointer, since a
   32-bit type would cut off the address on a 64-bit system. */
typedef intptr_t JX_HWND; /* 0 or the address of a JX_PROGRESSSINK */

/* ---- Authenticity check ------------------------------------------------
 * The answer a genuine driver gives in JX_GetKey to the host's value under
 * the installation's key, the DWORD JX_DRIVER_KEY_VALUE of the drivers' main
 * key (written by the installer); the host computes the same and compares.
 * Without the key no driver answers. */
#define JX_DRIVER_KEY_VALUE "DriverKey"
/* Host and driver must get the same bits, so each step works on uint32_t: overflow wraps modulo 2
   to the 32nd, where signed overflow would be undefined. */
static inline int32_t JxKeyAnswer(int32_t value, uint32_t key)
{
    uint32_t x = (uint32_t)value ^ key;
    /* Rotates left by 13 bits; 13 + 19 = 32, so no bit is lost. For example, 0x80000001 becomes
       0x2000 | 0x1000 = 0x3000. The right shift fills with zeros only because x is unsigned. */
    x = (x << 13) | (x >> 19);
    x = x * 2654435761u + 0x1D2Bu;
    /* Clearing the top bit keeps the answer between 0 and 0x7FFFFFFF, so the cast to int32_t does
       not change it. */
    return (int32_t)(x & 0x7FFFFFFFu);
}

/* ---- Functions ------------------------------------------------------------
 * "short" arguments are 16-bit; window handles are pointer-sized. */
JX_EXTERN_C int32_t JX_GetMtrOnline(char* driverName, int16_t comPort, char* meterName);
JX_EXTERN_C int32_t JX_SetMtrOffline(void);
/* The driver writes text into result without being told its size; the caller must provide the full
   JX_TEXT_BUFFER_SIZE. */
JX_EXTERN_C int32_t JX_GetMtrConfig(int16_t item, char* result);
JX_EXTERN_C int32_t JX_GetMtrSetup(int16_t item, char* result);
JX_EXTERN_C int32_t JX_PutMtrSetup(int16_t item, const char* value);
JX_EXTERN_C int32_t JX_ResetMtr(int16_t item);
JX_EXTERN_C int32_t JX_SetPower(int16_t item);
/* Count and days go by address, so the driver can report values back through them. JX_PutMeasData
   takes its count by value, as nothing has to come back. */
JX_EXTERN_C int32_t JX_GetMeasData(int16_t parameterId, int16_t* count, int16_t* days, MEASUREMENTREC* records,
                                   int16_t mealFactor, JX_HWND hwndProgress, int32_t flags);
JX_EXTERN_C int32_t JX_PutMeasData(int16_t parameterId, int16_t count, MEASUREMENTREC* records, int16_t mealFactor,
                                   JX_HWND hwndProgress);
JX_EXTERN_C int32_t JX_DeleteParameterData(int16_t parameterId);
/* Only the size of one entry is passed, not how many entries the array has room for, so both sides
   must agree on that number by other means. */
JX_EXTERN_C int32_t JX_GetParameterConfig(int16_t entrySize, PARAMETERINFO* entries);
JX_EXTERN_C int32_t JX_GetParameterSetup(int16_t entrySize, PARAMETERSETUPINFO* entries);
JX_EXTERN_C int32_t JX_PutParameterSetup(int16_t entrySize, PARAMETERSETUPINFO* entries);
JX_EXTERN_C int32_t JX_GetTimeBlocks(int16_t entrySize, TIMEBLOCKREC* blocks, int16_t* count);
JX_EXTERN_C int32_t JX_PutTimeBlocks(int16_t entrySize, TIMEBLOCKREC* blocks, int16_t count);
JX_EXTERN_C int32_t JX_GetBasalProfiles(int16_t profile, int16_t count, BASALPROFILEREC* entries);
JX_EXTERN_C int32_t JX_PutBasalProfiles(int16_t profile, int16_t count, BASALPROFILEREC* entries);
JX_EXTERN_C int32_t JX_GetDiaryDefaults(int16_t count, DIARYDEFAULTREC* entries);
JX_EXTERN_C int32_t JX_PutDiaryDefaults(int16_t count, DIARYDEFAULTREC* entries);
JX_EXTERN_C int32_t JX_GetBolus(int16_t* count, BOLUSREC* records, JX_HWND hwndProgress);
JX_EXTERN_C int32_t JX_GetTempBasal(int16_t* count, TEMPBASALREC* records, JX_HWND hwndProgress);
JX_EXTERN_C int32_t JX_GetSqWaveBolus(int16_t* count, TEMPBASALREC* records, JX_HWND hwndProgress);
/* Reports the last error, so read it straight after the call that failed, before a later failure
   replaces it. */
JX_EXTERN_C int32_t JX_ErrorCode(ERRORREC* record);
JX_EXTERN_C int32_t JX_GetErrorMsg(char* message);
/* The return value is taken by the success code, so the answer to the host's number travels
   through the value pointer. */
JX_EXTERN_C int32_t JX_GetKey(int32_t* value, char* identification);
/* This function and the two after it have no pointer type in the list below. */
JX_EXTERN_C int32_t JX_PutCorrectionPlan(void);
JX_EXTERN_C int32_t JX_PutPumpProfile(void);
JX_EXTERN_C int32_t JX_PutTherapyPlan(void);

/* Pointer types the host binds by name. */
typedef int32_t (*PFN_JX_GetMtrOnline)(char*, int16_t, char*);
/* These types repeat the prototypes by hand. An address found by name carries no type, so the
   compiler cannot compare the two; change a prototype and its pointer type together, or the call
   passes its arguments wrongly. */
typedef int32_t (*PFN_JX_SetMtrOffline)(void);
typedef int32_t (*PFN_JX_GetMtrConfig)(int16_t, char*);
/* The same type as PFN_JX_GetMtrConfig, so binding one function's name to the other's pointer
   compiles without complaint. */
typedef int32_t (*PFN_JX_GetMtrSetup)(int16_t, char*);
typedef int32_t (*PFN_JX_PutMtrSetup)(int16_t, const char*);
typedef int32_t (*PFN_JX_ResetMtr)(int16_t);
typedef int32_t (*PFN_JX_SetPower)(int16_t);
typedef int32_t (*PFN_JX_GetMeasData)(int16_t, int16_t*, int16_t*, MEASUREMENTREC*, int16_t, JX_HWND, int32_t);
typedef int32_t (*PFN_JX_PutMeasData)(int16_t, int16_t, MEASUREMENTREC*, int16_t, JX_HWND);
typedef int32_t (*PFN_JX_DeleteParameterData)(int16_t);
typedef int32_t (*PFN_JX_GetParameterConfig)(int16_t, PARAMETERINFO*);
typedef int32_t (*PFN_JX_GetParameterSetup)(int16_t, PARAMETERSETUPINFO*);
typedef int32_t (*PFN_JX_PutParameterSetup)(int16_t, PARAMETERSETUPINFO*);
typedef int32_t (*PFN_JX_GetTimeBlocks)(int16_t, TIMEBLOCKREC*, int16_t*);
typedef int32_t (*PFN_JX_PutTimeBlocks)(int16_t, TIMEBLOCKREC*, int16_t);
typedef int32_t (*PFN_JX_GetBasalProfiles)(int16_t, int16_t, BASALPROFILEREC*);
typedef int32_t (*PFN_JX_PutBasalProfiles)(int16_t, int16_t, BASALPROFILEREC*);
typedef int32_t (*PFN_JX_GetDiaryDefaults)(int16_t, DIARYDEFAULTREC*);
typedef int32_t (*PFN_JX_PutDiaryDefaults)(int16_t, DIARYDEFAULTREC*);
typedef int32_t (*PFN_JX_GetBolus)(int16_t*, BOLUSREC*, JX_HWND);
typedef int32_t (*PFN_JX_GetTempBasal)(int16_t*, TEMPBASALREC*, JX_HWND);
/* Identical to PFN_JX_GetTempBasal, record type included, so only the name used for binding tells
   the two apart. */
typedef int32_t (*PFN_JX_GetSqWaveBolus)(int16_t*, TEMPBASALREC*, JX_HWND);
typedef int32_t (*PFN_JX_ErrorCode)(ERRORREC*);
typedef int32_t (*PFN_JX_GetErrorMsg)(char*);
typedef int32_t (*PFN_JX_GetKey)(int32_t*, char*);

#endif /* BEACON_DRIVERS_API_JXDRIVERAPI_H */
