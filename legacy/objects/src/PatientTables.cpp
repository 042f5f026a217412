/*
 * Ties the fields of the six patient records to database columns, giving for each field a column
 * name and a conversion kind, so that a row can be handled by walking a list instead of naming
 * fields one by one. Each list is a local static, built on the first call and then handed out by
 * reference, so it does not depend on the initialization order of other source files.
 * PatientDetailTables joins the lists of records 2 to 6 with their table name, folder and flag,
 * while the list of record 1 is fetched by itself.
 */
#include "PatientTables.h"

#include "JXComObj/JXComObj.h"

namespace JXComObj {

using namespace JXCOMOBJLib;

// Unlike the lists of records 2 to 6, this one holds the ID itself, so code that puts an ID in
// front of a list must not do so here. The quoted name is the one that has to match the table, and
// it can differ from the member: m_lCauseOfDeath goes with "Cause" and m_lGroup with "GroupCID".
const std::vector<FieldMap>& PatientData1Map()
{
    using R = tagPATIENTDATA1;
    // ID and GroupCID are LongAlways while the other long columns here are Long, so copying a
    // neighbouring line for a new column also copies that choice. The three Date columns sit in
    // text members, which is why the kind has to be given and cannot be told from the member's
    // prefix.
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_lID, "ID", LongAlways),
        JX_FIELD(R, m_szPID, "PID", Text),
        JX_FIELD(R, m_szDOB, "DOB", Date),
        JX_FIELD(R, m_lGPID, "GPID", Long),
        JX_FIELD(R, m_lHPID, "HPID", Long),
        JX_FIELD(R, m_szLastName, "LastName", Text),
        JX_FIELD(R, m_szFirstName, "FirstName", Text),
        JX_FIELD(R, m_lGender, "Gender", Long),
        JX_FIELD(R, m_lEthnic, "Ethnic", Long),
        JX_FIELD(R, m_lDiabType, "DiabType", Long),
        JX_FIELD(R, m_sSinceYear, "SinceYear", Short),
        JX_FIELD(R, m_sFirstInsulin, "FirstInsulin", Short),
        JX_FIELD(R, m_szTransplantation, "Transplantation", Date),
        JX_FIELD(R, m_sDietSinceYear, "DietSinceYear", Short),
        JX_FIELD(R, m_sOralSinceYear, "OralSinceYear", Short),
        JX_FIELD(R, m_fLow, "Low", Float),
        JX_FIELD(R, m_fHigh, "High", Float),
        JX_FIELD(R, m_fHypo, "Hypo", Float),
        JX_FIELD(R, m_szDOD, "DOD", Date),
        JX_FIELD(R, m_lCauseOfDeath, "Cause", Long),
        JX_FIELD(R, m_szIndigestible, "Indigestible", Text),
        JX_FIELD(R, m_szAllergy, "Allergy", Text),
        JX_FIELD(R, m_lGroup, "GroupCID", LongAlways),
        JX_FIELD(R, m_szSocialSeqNo, "SocialSeqNo", Text),
        JX_FIELD(R, m_szReport, "Report", Text),
    };
    // The static lives until the program ends, so callers may keep the reference instead of asking
    // again.
    return map;
}

// Text columns throughout, without the ID, which the table has as its key in front of these.
const std::vector<FieldMap>& PatientData2Map()
{
    using R = tagPATIENTDATA2;
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_szTitle, "Title", Text),
        JX_FIELD(R, m_szStreet1, "Street1", Text),
        JX_FIELD(R, m_szStreet2, "Street2", Text),
        JX_FIELD(R, m_szPostal, "Postal", Text),
        JX_FIELD(R, m_szCity, "City", Text),
        JX_FIELD(R, m_szState, "State", Text),
        JX_FIELD(R, m_szCountry, "Country", Text),
        JX_FIELD(R, m_szTelephone, "Telephone", Text),
        JX_FIELD(R, m_szTelefax, "Telefax", Text),
        JX_FIELD(R, m_szMobile, "Mobile", Text),
        JX_FIELD(R, m_szEmail, "Email", Text),
        JX_FIELD(R, m_szSOSName, "SOSName", Text),
        JX_FIELD(R, m_szSOSTelephone, "SOSTelephone", Text),
        JX_FIELD(R, m_szSOSAddress, "SOSAddress", Text),
    };
    return map;
}

// One row carries up to three devices side by side, told apart by the digit at the end of the
// name. PPID1 and PType1 exist for the first device only, so the columns cannot be produced by
// counting each name from 1 to 3.
const std::vector<FieldMap>& PatientData3Map()
{
    using R = tagPATIENTDATA3;
    // The three Parameter columns are ShortAlways, whereas the DID and MeterFeatures numbers are
    // plain Long.
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_lDID1, "DID1", Long),
        JX_FIELD(R, m_lDID2, "DID2", Long),
        JX_FIELD(R, m_lDID3, "DID3", Long),
        JX_FIELD(R, m_szPPID1, "PPID1", Text),
        JX_FIELD(R, m_szDType1, "DType1", Text),
        JX_FIELD(R, m_szDType2, "DType2", Text),
        JX_FIELD(R, m_szDType3, "DType3", Text),
        JX_FIELD(R, m_szPType1, "PType1", Text),
        JX_FIELD(R, m_szMeterName1, "MeterName1", Text),
        JX_FIELD(R, m_szMeterName2, "MeterName2", Text),
        JX_FIELD(R, m_szMeterName3, "MeterName3", Text),
        JX_FIELD(R, m_sParameter1, "Parameter1", ShortAlways),
        JX_FIELD(R, m_sParameter2, "Parameter2", ShortAlways),
        JX_FIELD(R, m_sParameter3, "Parameter3", ShortAlways),
        JX_FIELD(R, m_szParameterEvent1, "ParameterEvent1", Text),
        JX_FIELD(R, m_szParameterEvent2, "ParameterEvent2", Text),
        JX_FIELD(R, m_szParameterEvent3, "ParameterEvent3", Text),
        JX_FIELD(R, m_lMeterFeatures1, "MeterFeatures1", Long),
        JX_FIELD(R, m_lMeterFeatures2, "MeterFeatures2", Long),
        JX_FIELD(R, m_lMeterFeatures3, "MeterFeatures3", Long),
    };
    return map;
}

// Two groups of the same four columns, PrivInc and StaInc. The members end in PatID but the
// columns in PatId.
const std::vector<FieldMap>& PatientData4Map()
{
    using R = tagPATIENTDATA4;
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_szPrivIncName, "PrivIncName", Text),
        JX_FIELD(R, m_szPrivIncPatID, "PrivIncPatId", Text),
        JX_FIELD(R, m_szPrivIncPlanType, "PrivIncPlanType", Text),
        JX_FIELD(R, m_szPrivIncGroupId, "PrivIncGroupId", Text),
        JX_FIELD(R, m_szStaIncName, "StaIncName", Text),
        JX_FIELD(R, m_szStaIncPatID, "StaIncPatId", Text),
        JX_FIELD(R, m_szStaIncPlanType, "StaIncPlanType", Text),
        JX_FIELD(R, m_szStaIncGroupId, "StaIncGroupId", Text),
    };
    return map;
}

// One flag followed by eight From and To pairs, each From directly before its To. The times are
// text members converted with the Time kind.
const std::vector<FieldMap>& PatientData5Map()
{
    using R = tagPATIENTDATA5;
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_sMealFlag, "MealFlag", Short),
        JX_FIELD(R, m_szBBFrom, "BBFrom", Time),
        JX_FIELD(R, m_szBBTo, "BBTo", Time),
        JX_FIELD(R, m_szABFrom, "ABFrom", Time),
        JX_FIELD(R, m_szABTo, "ABTo", Time),
        JX_FIELD(R, m_szBLFrom, "BLFrom", Time),
        JX_FIELD(R, m_szBLTo, "BLTo", Time),
        JX_FIELD(R, m_szALFrom, "ALFrom", Time),
        JX_FIELD(R, m_szALTo, "ALTo", Time),
        JX_FIELD(R, m_szBDFrom, "BDFrom", Time),
        JX_FIELD(R, m_szBDTo, "BDTo", Time),
        JX_FIELD(R, m_szADFrom, "ADFrom", Time),
        JX_FIELD(R, m_szADTo, "ADTo", Time),
        JX_FIELD(R, m_szSleepFrom, "SleepFrom", Time),
        JX_FIELD(R, m_szSleepTo, "SleepTo", Time),
        JX_FIELD(R, m_szNightFrom, "NightFrom", Time),
        JX_FIELD(R, m_szNightTo, "NightTo", Time),
    };
    return map;
}

// KindOfPerson is the only column in these lists with the kind LongAsShort; the other whole
// numbers of this record are Short. Shortened column names such as "BPDia" for m_fBPDiastolic have
// to stay as the table spells them.
const std::vector<FieldMap>& PatientData6Map()
{
    using R = tagPATIENTDATA6;
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_bKindOfPerson, "KindOfPerson", LongAsShort),
        JX_FIELD(R, m_fWeight, "Weight", Float),
        JX_FIELD(R, m_fHeight, "Height", Float),
        JX_FIELD(R, m_sHeavyHypoQuad, "HeavyHypoQuad", Short),
        JX_FIELD(R, m_sSomeAid, "SomeAid", Short),
        JX_FIELD(R, m_sUnconsciousness, "Unconsciousness", Short),
        JX_FIELD(R, m_fHbA1, "HbA1", Float),
        JX_FIELD(R, m_fHbA1c, "HbA1c", Float),
        JX_FIELD(R, m_fCholesterol, "Cholesterol", Float),
        JX_FIELD(R, m_fHDL, "HDL", Float),
        JX_FIELD(R, m_fLDL, "LDL", Float),
        JX_FIELD(R, m_fTriglyceride, "Triglyceride", Float),
        JX_FIELD(R, m_fBPDiastolic, "BPDia", Float),
        JX_FIELD(R, m_fBPSystolic, "BPSys", Float),
        JX_FIELD(R, m_fBG1, "BG1", Float),
        JX_FIELD(R, m_fCreatinin, "Creatinin", Float),
        JX_FIELD(R, m_sFreqSMWeek, "FreqSMWeek", Short),
        JX_FIELD(R, m_fMicroAlbuminurie, "MicroAlbuminurie", Float),
        JX_FIELD(R, m_sBodyExamination, "BodyExamination", Short),
        JX_FIELD(R, m_szPubertyState, "PubertyState", Text),
        JX_FIELD(R, m_szInjectionLocation, "InjectionLocation", Text),
        JX_FIELD(R, m_sFreqSMBG, "FreqSMBG", Short),
        JX_FIELD(R, m_sNotAtSchoolDays, "NotAtSchoolDays", Short),
        JX_FIELD(R, m_sHospitalDays, "HospitalDays", Short),
    };
    return map;
}

// The order of the rows is the order in which the records are inserted and stored, so moving a row
// changes that sequence. PATIENT is left out because its list includes the ID and is used
// separately.
const std::vector<PatientTable>& PatientDetailTables()
{
    // The flag and the list of a row must belong to the same record, as PATDATA3 does with
    // PatientData3Map. MEALCLAS alone is marked as shared. Calling the list functions here builds
    // their statics first, so the references held in the rows are bound to finished lists.
    static const std::vector<PatientTable> tables = {
        {"ADDRESS", false, PATDATA2, PatientData2Map()},
        {"DEVICE", false, PATDATA3, PatientData3Map()},
        {"INSURANC", false, PATDATA4, PatientData4Map()},
        {"MEALCLAS", true, PATDATA5, PatientData5Map()},
        {"TARGET", false, PATDATA6, PatientData6Map()},
    };
    return tables;
}

} // namespace JXComObj
