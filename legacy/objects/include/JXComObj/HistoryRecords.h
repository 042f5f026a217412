#pragma once
// Records of a patient's measurements and history tables: measurements
// (MEASURE), complications (COMPLIC with COMPDATA), medication (MEDICATN
// with MEDIDATA), education (EDUCATN), quality of life (QOL), therapy
// (THERAPY), therapy plans (THERPLAN) and pump basal rates (PUMP). Text
// pointers are task-allocator blocks owned by the object holding the record
// (null: no text); detail arrays likewise. Dates are "YYYYMMDD", times
// "HHMMSS", empty meaning no value.
#include <cstddef>
#include <cstdint>

namespace JXCOMOBJLib {

// Text limits of the history tables' columns (characters, without the terminator).
inline constexpr std::size_t kCommentLimit = 80;
inline constexpr std::size_t kUnitLimit = 12;
inline constexpr std::size_t kDurationLimit = 20;
inline constexpr std::size_t kOrganizerLimit = 80;
inline constexpr std::size_t kTherapyTextLimit = 80;
inline constexpr std::size_t kRuleTextLimit = 20;
inline constexpr std::size_t kSportHintLimit = 40;

// One measurement of a kind (MID, a code) other than the logbook's readings.
// m_fValue is in the kind's standard unit, or the index of a qualitative answer.
struct tagMEASENTRY {
    std::int32_t m_lID;
    std::uint32_t m_dwMID;
    char m_szDate[9];
    char m_szTime[7];
    float m_fValue;
    std::int16_t m_sRange;
    std::int16_t m_sControl;
    std::int16_t m_sMT;
    std::int16_t m_sBE;
    std::int32_t m_lEvent[4];
    std::int32_t m_lUID;
    std::int32_t m_lFlags;
    char* m_pszComment;
    std::int16_t m_sCountFlag; // set by GetMeasList, 0 after reading
};

// Measurement kinds with rules of their own.
inline constexpr std::uint32_t kMeasOncePerDay = 1013;
inline constexpr std::uint32_t kMeasPairFirst = 1014;
inline constexpr std::uint32_t kMeasPairSecond = 1015; // never merged as a repeat within its minute
inline constexpr std::uint32_t kMeasPairList = 1021;   // asks for 1014 and 1015 together

// One detail of a complication entry.
struct tagCOMPLICDATA {
    std::int16_t m_sType;
    std::uint32_t m_dwCID;
    std::uint32_t m_dwSide;
};
static_assert(sizeof(tagCOMPLICDATA) == 12);

// A complication entry: a region code with its detail rows (EID links them).
struct tagCOMPLIC {
    std::int32_t m_lID;
    char m_szDate[9];
    std::int32_t m_lEID;
    std::uint32_t m_dwRCID;
    std::int32_t m_lUID;
    char* m_pszComment;
    std::int32_t m_nDataCount;
    tagCOMPLICDATA* m_pComplicData;
};

// One medication of a medication entry: eight doses and their unit.
struct tagMEDIDATA {
    std::uint32_t m_dwMCID;
    float m_fDose[8];
    char m_szUnit[13];
};
static_assert(sizeof(tagMEDIDATA) == 52);

// A medication entry: a control code with its medications (EID links them).
struct tagMEDICATN {
    std::int32_t m_lID;
    char m_szDate[9];
    std::int32_t m_lEID;
    std::uint32_t m_dwTCID;
    std::int32_t m_lUID;
    char* m_pszComment;
    std::int32_t m_nDataCount;
    tagMEDIDATA* m_pMediData;
};

// An education session.
struct tagEDUCATN {
    std::int32_t m_lID;
    char m_szDate[9];
    char m_szStartDate[9];
    std::uint32_t m_dwEduType;
    char* m_pszDuration;
    char* m_pszOrganizer;
    std::int32_t m_lUID;
    char* m_pszComment;
};

// A quality-of-life questionnaire.
struct tagQOL {
    std::int32_t m_lID;
    char m_szDate[9];
    std::uint32_t m_dwActivity;
    std::uint32_t m_dwDaily;
    std::uint32_t m_dwHealth;
    std::uint32_t m_dwOutlook;
    std::uint32_t m_dwSupport;
    std::int16_t m_sHypoMonth;
    std::int16_t m_sHypoYear;
    std::int16_t m_sHospRel;
    std::int16_t m_sHospUnRel;
    std::int16_t m_sSickRel;
    std::int16_t m_sSickUnRel;
    std::int16_t m_sCigarettes;
    float m_fAlcohol;
    char m_szPregnancyDate[9]; // empty: none
    std::uint32_t m_dwEvent;
    std::uint32_t m_dwMother;
    std::uint32_t m_dwChild;
    std::int32_t m_lUID;
    char* m_pszComment;
};

// The therapy in force from its date on.
struct tagTHERAPYENTRY {
    std::int32_t m_lID;
    char m_szDate[9];
    std::int16_t m_sKindOfTherapy;
    std::int16_t m_sSMBG;
    std::int16_t m_sSMPlus;
    std::int32_t m_lIns[3];
    std::int32_t m_lInsType[3];
    char* m_pszInsDesc[3];
    char* m_pszInjection[3];
    std::int32_t m_lUID;
    char* m_pszComment;
};

// The therapy plan in force from its date on; m_fInsulin[j][k] is dose k of insulin j.
struct tagTHERAPYPLANENTRY {
    std::int32_t m_lID;
    char m_szDate[9];
    float m_fDiet[8];
    char m_szDietUnit[13];
    float m_fInsulin[3][8];
    std::int16_t m_sSMBG;
    std::int16_t m_sKetones;
    char m_szCorrectionInjMeal[6][21];
    char m_szCorrectionIns[6][21];
    char m_szCorrectionAddKH[6][21];
    char m_szSport[6][41];
    char m_szHint[6][41];
    std::int32_t m_lUID;
    char* m_pszComment;
};
static_assert(offsetof(tagTHERAPYPLANENTRY, m_fInsulin) == 64 && offsetof(tagTHERAPYPLANENTRY, m_lUID) == 1036);

// A pump basal-rate profile; m_fBHD[k] is the rate of hour k+1.
struct tagBASALRATEENTRY {
    std::int32_t m_lID;
    char m_szDate[9];
    char m_szTime[7];
    std::int32_t m_bSoll;
    char m_szPPID[17];
    std::uint32_t m_dwInsType;
    std::int16_t m_sNumBasalRate;
    float m_fBDDdefined;
    float m_fBDDactual;
    float m_fBHD[24];
    std::int32_t m_lUID;
    char* m_pszComment;
};
static_assert(offsetof(tagBASALRATEENTRY, m_lUID) == 156);

} // namespace JXCOMOBJLib
