/*
 * Plain data that clients exchange with ICom32, without behaviour of its own. The host keeps the
 * driver's layouts in its lists and converts them to and from the measurement, basal, diary and
 * bolus records with ToInfo and FromInfo, while the two parameter records are handed through as
 * they are. The enumerations name item numbers, limits and factors; those defined here are 32 bits
 * wide, although the interface takes item numbers as 16 bits.
 */
#pragma once
// Records and enumerations of the VelCom32 type library. Texts are BSTRs
// (pointer-sized here, so no record is ever copied to a file or wire as it
// stands); the enumerations and the two parameter records are those of the
// driver API.
#include <cstdint>

#include "drivers/api/JxDriverApi.h"
#include "platform/com/Bstr.h"

namespace VELCOM32Lib {

using ::CONFIGITEMS;
using ::CONTROLLITEMS;
using ::DIETITEMS;
using ::EXERCISEITEMS;
using ::FLAGITEMS;
using ::HYPOITEMS;
using ::INSULINTYPES;
using ::MEASFLAGITEM;
using ::MEASUREPARAM;
using ::POWERITEMS;
using ::RANGEITEMS;
using ::RESETITEMS;
using ::SETUPITEMS;

// Both parameter records are the driver's 10-byte layouts, five 16-bit fields.
using ::PARAMETERINFO;
using ::PARAMETERSETUPINFO;

// Filled by ErrorCode from the host's own error or from the driver's. wsSystemError is allocated
// for each answer and is the caller's to free.
struct ERRORINFO {
    std::int16_t sNumber;
    std::int16_t sClassId;
    BSTR wsSystemError;
};

struct MEASUREMENTINFO {
    BSTR wsDate;
    BSTR wsTime;
    float fValue;
    std::int16_t sRange;
    std::int16_t sControl;
    std::int16_t sHypo;
    float arfInsulin[4];
    std::int16_t arsInsulinType[4];
    BSTR wsInjectionPlace;
    std::int16_t sDiet;
    std::int16_t sCarbohydrates;
    float fEnergy;
    std::int16_t sExerciseType;
    std::int16_t sExerciseIntensity;
    std::int16_t sExerciseDuration;
    std::int16_t arsEvent[4];
    std::int32_t nFlags;
    std::int16_t sMealResorption;
    std::int16_t sReference;
};

struct BASALPROFILSETUPINFO {
    BSTR wsDate;
    BSTR wsTime;
    std::int16_t sInsulinType;
    float fFlowRate;
    BSTR wsStartTime;
};

// nExerciseDuration has 32 bits here, while sExerciseDuration in MEASUREMENTINFO has 16, so a
// value moved from this record to that one may not fit.
struct DIARYDEFAULTINFO {
    std::int16_t sTimeBlockNo;
    BSTR wsStartTime;
    float fDose1;
    float fDose2;
    float fDose3;
    float fDose4;
    std::int16_t sCarbohydrates;
    std::int16_t sExerciseType;
    std::int32_t nExerciseDuration;
    std::int16_t sEventA;
    std::int16_t sEventB;
    std::int16_t sEventC;
    std::int16_t sEventD;
};

struct BOLUSINFO {
    BSTR wsDate;
    BSTR wsTime;
    std::int16_t sInsulinType;
    float fDose;
};

// SQWAVEBOLUSINFO is a second name for this struct, so a change here alters both
// GetTempBasalRecordAt and GetSqWaveBolusRecordAt.
struct TEMPBASALINFO {
    BSTR wsDate;
    BSTR wsTime;
    std::int16_t sInsulinType;
    BSTR wsDuration;
    float fRate;
};
using SQWAVEBOLUSINFO = TEMPBASALINFO;

// MAXMEASRECS is the ceiling that Com32::Capacity sets on a record count, so it has to fit a
// signed 16-bit integer.
enum MAXITEMS : std::int32_t {
    MAXMEASRECS = 1680,
    MAXLORANTRECS = 1680,
    MAXDATADESCREC = 100,
    MAXMTRDESCREC = 127,
    MAXSTDDATA = 16380,
    MAXPARAMETERRECS = 20,
    MAXPARAMETERSETUPRECS = 20,
    MAXRANGEITEMS = 3,
    MAXMEALFACTORITEMS = 4,
    MAXHYPOITEMS = 1,
    MAXDIETITEMS = 2,
    MAXEXERCISEITEMS = 3,
    MAXCONTROLITEMS = 2,
    MAXCONFIGITEMS = 20,
    MAXSETUPITEMS = 40,
    MAXPOWERITEMS = 3,
    MAXPUMPITEMS = 6,
    MAXMEASUREPARAM = 20,
    MAXINSULINTYPES = 15,
    PARAMETERINFOSIZE1 = 10,
    PARAMETERSETUPINFOSIZE1 = 10
};

enum GLUCOSEUNITS : std::int32_t { GU_MGDL = 0, GU_MMOL = 1 };
// MF_CB is 5 and not 3, so these values cannot index a table of MAXMEALFACTORITEMS (4) entries. In
// CARBOFACTOR below, CF_CE and CF_BW are both 10, so a factor does not lead back to one unit.
enum MEALFACTORITEMS : std::int32_t { MF_BE = 0, MF_CE = 1, MF_BW = 2, MF_CB = 5 };
// Grams of carbohydrate per unit.
enum CARBOFACTOR : std::int32_t { CF_BE = 12, CF_CE = 10, CF_BW = 10, CF_CB = 15 };
// PU_NONE is 0 and the items run from 1 to 6, which matches MAXPUMPITEMS.
enum PUMPITEMS : std::int32_t {
    PU_NONE = 0,
    PU_DIET = 1,
    PU_INSULIN1 = 2,
    PU_INSULIN2 = 3,
    PU_INSULIN3 = 4,
    PU_SMBG = 5,
    PU_KETONES = 6
};
enum INCREMENTITEMS : std::int32_t { II_NONE = 0, II_INC1 = 1, II_INC2 = 2, II_INC3 = 3 };
enum LANGUAGEITEMS : std::int32_t {
    LI_NONE = 0,
    LI_GERMAN = 1,
    LI_ENGLISH = 2,
    LI_FRENCH = 3,
    LI_SPANISH = 4,
    LI_ITALIAN = 5,
    LI_DUTCH = 6,
    LI_SWEDISH = 7
};
enum SPEAKERITEMS : std::int32_t { SV_OFF = 0, SV_LOW = 1, SV_MEDIUM = 2, SV_HIGH = 3 };

} // namespace VELCOM32Lib
