#pragma once
// Records of the legacy object model's patient, operator, database and lock
// tables. Texts are zero-ended Windows-1252 character arrays (the length
// includes the terminator); dates are "YYYYMMDD" texts, times "HHMMSS"
// texts, an empty text meaning no value.
#include <cstddef>
#include <cstdint>

namespace JXCOMOBJLib {

// Table PATIENT: identity, diabetes history and blood-glucose limits (mg/dL).
struct tagPATIENTDATA1 {
    std::int32_t m_lID;
    char m_szPID[17];
    char m_szDOB[9];
    std::int32_t m_lGPID;
    std::int32_t m_lHPID;
    char m_szLastName[41];
    char m_szFirstName[41];
    std::int32_t m_lGender;
    std::int32_t m_lEthnic;
    std::int32_t m_lDiabType;
    std::int16_t m_sSinceYear;
    std::int16_t m_sFirstInsulin;
    char m_szTransplantation[9];
    std::int16_t m_sDietSinceYear;
    std::int16_t m_sOralSinceYear;
    float m_fLow;
    float m_fHigh;
    float m_fHypo;
    char m_szDOD[9];
    std::int32_t m_lCauseOfDeath;
    char m_szIndigestible[129];
    char m_szAllergy[129];
    char m_szSocialSeqNo[41];
    std::int32_t m_lGroup;
    char m_szReport[33];
};

// Table ADDRESS.
struct tagPATIENTDATA2 {
    char m_szTitle[13];
    char m_szStreet1[41];
    char m_szStreet2[41];
    char m_szPostal[10];
    char m_szCity[41];
    char m_szState[41];
    char m_szCountry[41];
    char m_szTelephone[26];
    char m_szTelefax[26];
    char m_szMobile[26];
    char m_szEmail[41];
    char m_szSOSName[41];
    char m_szSOSTelephone[26];
    char m_szSOSAddress[121];
};

// Table DEVICE: up to three meters.
struct tagPATIENTDATA3 {
    std::int32_t m_lDID1;
    std::int32_t m_lDID2;
    std::int32_t m_lDID3;
    char m_szPPID1[17];
    char m_szDType1[41];
    char m_szDType2[41];
    char m_szDType3[41];
    char m_szPType1[41];
    char m_szMeterName1[31];
    char m_szMeterName2[31];
    char m_szMeterName3[31];
    std::int16_t m_sParameter1;
    std::int16_t m_sParameter2;
    std::int16_t m_sParameter3;
    char m_szParameterEvent1[61];
    char m_szParameterEvent2[61];
    char m_szParameterEvent3[61];
    std::int32_t m_lMeterFeatures1;
    std::int32_t m_lMeterFeatures2;
    std::int32_t m_lMeterFeatures3;
};

// Table INSURANC.
struct tagPATIENTDATA4 {
    char m_szPrivIncName[41];
    char m_szPrivIncPatID[41];
    char m_szPrivIncPlanType[41];
    char m_szPrivIncGroupId[41];
    char m_szStaIncName[41];
    char m_szStaIncPatID[41];
    char m_szStaIncPlanType[41];
    char m_szStaIncGroupId[41];
};

// Table MEALCLAS: the patient's meal-time windows, each from/to a time.
struct tagPATIENTDATA5 {
    std::int16_t m_sMealFlag;
    char m_szBBFrom[7];
    char m_szBBTo[7];
    char m_szABFrom[7];
    char m_szABTo[7];
    char m_szBLFrom[7];
    char m_szBLTo[7];
    char m_szALFrom[7];
    char m_szALTo[7];
    char m_szBDFrom[7];
    char m_szBDTo[7];
    char m_szADFrom[7];
    char m_szADTo[7];
    char m_szSleepFrom[7];
    char m_szSleepTo[7];
    char m_szNightFrom[7];
    char m_szNightTo[7];
};

// Table TARGET: body and laboratory values.
struct tagPATIENTDATA6 {
    std::int32_t m_bKindOfPerson;
    float m_fWeight;
    float m_fHeight;
    std::int16_t m_sHeavyHypoQuad;
    std::int16_t m_sSomeAid;
    std::int16_t m_sUnconsciousness;
    float m_fHbA1;
    float m_fHbA1c;
    float m_fCholesterol;
    float m_fHDL;
    float m_fLDL;
    float m_fTriglyceride;
    float m_fBPDiastolic;
    float m_fBPSystolic;
    float m_fBG1;
    float m_fCreatinin;
    std::int16_t m_sFreqSMWeek;
    float m_fMicroAlbuminurie;
    std::int16_t m_sBodyExamination;
    char m_szPubertyState[41];
    char m_szInjectionLocation[41];
    std::int16_t m_sFreqSMBG;
    std::int16_t m_sNotAtSchoolDays;
    std::int16_t m_sHospitalDays;
};

// One entry of a patient list.
struct tagPATIENTDATALIST {
    std::int32_t m_lID;
    char m_szPID[17];
    char m_szDOB[9];
    char m_szLastName[41];
    char m_szFirstName[41];
    std::int32_t m_lGroup;
    std::int32_t m_lFlags;
};

// A numbered reference to an entry (table EREF).
struct tagEREFENTRY {
    std::int16_t m_sENR;
    std::int32_t m_lEID;
};

// An operator (table LPUSERS).
struct tagUSERDATA1 {
    std::int32_t m_lID;
    char m_szTitle[21];
    char m_szLastName[21];
    char m_szFirstName[21];
    char m_szUserName[13];
    char m_szPassWord[13];
    std::int32_t m_bAdminKZ;
    std::int32_t m_bDeleted;
};
static_assert(sizeof(tagUSERDATA1) == 104);

// An operator's address (the same LPUSERS row).
struct tagUSERDATA2 {
    char m_szStreet1[41];
    char m_szStreet2[41];
    char m_szPostal[10];
    char m_szCity[41];
    char m_szState[41];
    char m_szCountry[41];
    char m_szOperatorID[21];
    char m_szPhone[26];
    char m_szFax[26];
    char m_szMobile[26];
    char m_szPager[26];
    char m_szEmergency[26];
    char m_szModem[26];
    char m_szEmail[41];
    std::int32_t m_lDepartment;
    char m_szDirectNumber[16];
    std::int16_t m_sKindOf;
};
static_assert(sizeof(tagUSERDATA2) == 460);

// A patient database (table DATABASE).
struct tagDATABASE {
    std::int32_t m_lID;
    std::int32_t m_lUID;
    char m_szName[13];
    char m_szDescription[41];
    std::int32_t m_bAll;
    std::int32_t m_bGuest;
};
static_assert(sizeof(tagDATABASE) == 72);

// A patient lock (table LOCKS) and the workstation slot remembering it.
struct tagLOCKINFO {
    std::int32_t m_lPatientID;
    std::int32_t m_lUserID;
    std::int32_t m_lTimeStmp;
    std::int16_t m_sLockNo;
};
static_assert(sizeof(tagLOCKINFO) == 16);

// A visit of the patient (table VISIT).
struct tagVISIT {
    char m_szDate[9];
    std::int32_t m_lUID;
};

// The meal windows a time of day falls in.
struct tagMEALINFO {
    std::int16_t m_sSelection;
    std::int32_t m_bAll;
    std::int32_t m_bPostBreakfast;
    std::int32_t m_bPostDinner;
    std::int32_t m_bPostLunch;
    std::int32_t m_bPreBreakfast;
    std::int32_t m_bPreDinner;
    std::int32_t m_bPreLunch;
    std::int32_t m_bLate;
    std::int32_t m_bNight;
};

} // namespace JXCOMOBJLib
