/*
 * Declares the abstract COM interfaces through which callers read and change one patient's profile
 * and search the list of patients; the bodies belong to the implementing classes. Most areas share
 * one pattern: Get hands out records, Put takes them, Validate fills a matching record of verdicts
 * and GetValidationCriteria describes the limits. Each method returns an HRESULT, so answers
 * travel through pointer parameters. Array counts are 16-bit signed, which caps one call at 32767
 * elements. Slot order is part of the binary contract: inserting or moving a method makes callers
 * built earlier reach the wrong function.
 */
#pragma once
// Interfaces of the patient object over one patient's identity and profile,
// and the patient list. Methods are in slot order from slot 3.
#include <cstdint>

#include "VelMetaPatient/PatientInfo.h"
#include "VelMetaPatient/ProfileRecords.h"
#include "platform/com/Unknown.h"

namespace VELMETAPATIENTLib {

struct IMetaPatient : IUnknown {
    BEACON_INTERFACE_ID("{89FBC5B0-08AE-11D4-9E03-00E029102EFB}")
    virtual HRESULT GetLatestChanges(std::uint32_t* pdwChanges) = 0;
    virtual HRESULT GetPendingChanges(std::uint32_t* pdwChanges) = 0;
    virtual HRESULT Open(std::uint32_t orvyPatientID) = 0;
    // Takes no id because a new patient has none yet: orvyPatientID is 0 until she is saved.
    virtual HRESULT OpenNew() = 0;
    virtual HRESULT Save() = 0;

protected:
    // Protected and not virtual, as in the other interfaces here: deleting through an interface
    // pointer does not compile, so a holder lets go with Release. Making it virtual would also add
    // to the function table and break the slot order.
    ~IMetaPatient() = default;
};

// The access key has an interface of its own, so it takes no slot in IMetaPatient and callers of
// that interface never see it.
struct IMetaPatientInit : IUnknown {
    BEACON_INTERFACE_ID("{A71E30F0-6CBD-11D5-9FB3-00E029102EFB}")
    virtual HRESULT Initialize(std::uint32_t dwDBAccessKey) = 0;

protected:
    ~IMetaPatientInit() = default;
};

struct IPatient : IUnknown {
    BEACON_INTERFACE_ID("{308391B0-08AF-11D4-9E03-00E029102EFB}")
    virtual HRESULT GetPatientInfo(_S_PATIENT_INFO* pPatientInfo) = 0;
    virtual HRESULT IsNewPatient(std::int32_t* pbIsNew) = 0;
    // The identity record holds names and date of birth but no patient id. The answer comes in
    // pbMatch, apart from the HRESULT, so a caller checks both: a call can succeed and still
    // report no match.
    virtual HRESULT IsThisYou(_S_PATIENT_IDENT* pPatientIdent, std::int32_t* pbMatch) = 0;
    virtual HRESULT PutPatientInfo(_S_PATIENT_INFO* pPatientInfo) = 0;
    // Verdicts are given field by field under the same names: the one for pPatientInfo->pszCity is
    // pValid->pszCity. A field added to the record therefore needs a partner in the validation and
    // criteria records.
    virtual HRESULT Validate(_S_PATIENT_INFO* pPatientInfo, _S_PATIENT_INFO_VALIDATION* pValid) = 0;
    virtual HRESULT GetValidationCriteria(_S_PATIENT_INFO_CRITERIA* pValidCrit) = 0;

protected:
    ~IPatient() = default;
};

struct IPatientPhysicians : IUnknown {
    BEACON_INTERFACE_ID("{66087340-0719-11D4-9E01-00E029102EFB}")
    virtual HRESULT AssignPhysician(std::uint32_t orvyPhysID) = 0;
    virtual HRESULT CanAddPhysician(std::int32_t* pbCanAdd) = 0;
    // The caller cannot know the size beforehand, so it passes the address of a pointer and
    // receives both the array and its count.
    virtual HRESULT GetAssignedPhysicians(std::uint32_t** pOrvyPhysID, std::int16_t* pnNumPhys) = 0;
    virtual HRESULT UnassignPhysician(std::uint32_t orvyPhysID) = 0;

protected:
    ~IPatientPhysicians() = default;
};

struct IPatientMeters : IUnknown {
    BEACON_INTERFACE_ID("{781A32D0-071B-11D4-9E01-00E029102EFB}")
    virtual HRESULT AddMeter(_S_METER_INFO* pMeterInfo) = 0;
    // The name is the key here, in RemoveMeterByName and in RenameMeter, while IsThisYourMeter
    // goes by model and serial number.
    virtual HRESULT GetMeterByName(BSTR pMeterName, BSTR* ppszModel, BSTR* ppszSerialNo) = 0;
    virtual HRESULT GetAssignedMeters(_S_METER_INFO** ppMeterInfo, std::int16_t* pNumMeters) = 0;
    virtual HRESULT IsThisYourMeter(BSTR pszModel, BSTR pszSerialNo, std::int32_t* pbMyMeter) = 0;
    virtual HRESULT RemoveMeterByName(BSTR pszMeterName) = 0;
    virtual HRESULT RenameMeter(BSTR pszCurrentName, BSTR pszNewName) = 0;
    virtual HRESULT ValidateMeter(_S_METER_INFO* pMeterInfo, _S_METER_INFO_VALIDATION* pValid) = 0;
    virtual HRESULT GetValidationCriteria(_S_METER_INFO_CRITERIA* pValidCrit) = 0;

protected:
    ~IPatientMeters() = default;
};

struct IPatientInsulins : IUnknown {
    BEACON_INTERFACE_ID("{86231920-071E-11D4-9E01-00E029102EFB}")
    virtual HRESULT GetInsulinsInfo(std::int32_t* pbUsesInsulin, _S_PATIENT_INSULIN** ppInsulinInfo,
                                    std::int16_t* pNumIns) = 0;
    // The flag and the list go in together, so a caller changing just one of them still has to
    // supply the other, for example as read with GetInsulinsInfo.
    virtual HRESULT PutInsulinsInfo(std::int32_t bUsesInsulin, _S_PATIENT_INSULIN* pInsulinInfo,
                                    std::int16_t nNumIns) = 0;
    virtual HRESULT ValidateInsulinsInfo(_S_PATIENT_INSULIN* pInsulinInfo, _S_PATIENT_INSULIN_VALIDATION* pValid,
                                         std::int16_t nNumIns) = 0;
    // Has the same parameters as ValidateInsulinsInfo but a slot of its own, so mixing up the two
    // still compiles.
    virtual HRESULT ValidateInsulinsUIInfo(_S_PATIENT_INSULIN* pInsulinInfo, _S_PATIENT_INSULIN_VALIDATION* pValid,
                                           std::int16_t nNumIns) = 0;
    virtual HRESULT GetValidationCriteria(_S_PATIENT_INSULIN_CRITERIA* pValidCrit) = 0;
    // With no parameters, the HRESULT is the only way this check can report its result.
    virtual HRESULT ValidateTesseraMeterInsulins() = 0;

protected:
    ~IPatientInsulins() = default;
};

struct IPersonalGoals : IUnknown {
    BEACON_INTERFACE_ID("{2FF6D400-072E-11D4-9E01-00E029102EFB}")
    virtual HRESULT GetAllTargets(_S_TARGET_INFO** ppTargets, std::int16_t* pNumTargets) = 0;
    // One record serves as both question and answer, so what selects the target has to be in it
    // before the call.
    virtual HRESULT GetTarget(_S_TARGET_INFO* pTargetInfo) = 0;
    virtual HRESULT PutTarget(_S_TARGET_INFO* pTargetInfo) = 0;
    virtual HRESULT PutTargets(_S_TARGET_INFO* pTargets, std::int16_t nNumTargets) = 0;
    virtual HRESULT ValidateTargets(_S_TARGET_INFO* pTargets, _S_TARGET_INFO_VALIDATION* pValid,
                                    std::int16_t nNumTargets) = 0;
    // Criteria are asked for one measurement category at a time, unlike the other
    // GetValidationCriteria methods here, which take only the output record.
    virtual HRESULT GetValidationCriteria(_E_MEAS_PARAM eMeasCategory, _S_TARGET_INFO_CRITERIA* pValidCrit) = 0;

protected:
    ~IPersonalGoals() = default;
};

struct IPatientEvents : IUnknown {
    BEACON_INTERFACE_ID("{2E48F520-0736-11D4-9E01-00E029102EFB}")
    virtual HRESULT GetEvents(_E_EVENT** ppeEvents, std::int16_t* pNumEvents) = 0;
    virtual HRESULT PutEvents(_E_EVENT* peEvents, std::int16_t nNumEvents) = 0;
    // One count serves both arrays: for three events, pValid needs room for three verdicts.
    virtual HRESULT ValidateEvents(_E_EVENT* peEvents, _E_VALIDATION* pValid, std::int16_t nNumEvents) = 0;
    virtual HRESULT GetValidationCriteria(_S_EVENT_CRITERIA* pValidCrit) = 0;

protected:
    ~IPatientEvents() = default;
};

struct IWorkdays : IUnknown {
    BEACON_INTERFACE_ID("{2D29F0E0-0738-11D4-9E01-00E029102EFB}")
    virtual HRESULT GetWorkdays(_S_WORKDAYS* pWorkdays) = 0;
    // This interface has no validate or criteria method, so the HRESULT is all a caller learns
    // about the workdays it put.
    virtual HRESULT PutWorkdays(_S_WORKDAYS* pWorkdays) = 0;

protected:
    ~IWorkdays() = default;
};

// The patient's own time blocks (the system data store's ITimeBlocks only
// names them).
struct ITimeBlocks : IUnknown {
    // Code that uses both libraries' namespaces has to qualify the name ITimeBlocks; at run time
    // the interface id tells the two apart.
    BEACON_INTERFACE_ID("{FD385830-0742-11D4-9E01-00E029102EFB}")
    virtual HRESULT GetTimeBlocks(_S_TIME_BLOCK** ppTimeBlocks, std::int16_t* nNumBlks) = 0;
    virtual HRESULT PutTimeBlocks(_S_TIME_BLOCK* pTimeBlocks, std::int16_t nNumBlks) = 0;
    virtual HRESULT ValidateTimeBlocks(_S_TIME_BLOCK* pTimeBlocks, _S_TIME_BLOCK_VALIDATION* pValid,
                                       std::int16_t nNumBlks) = 0;
    virtual HRESULT GetValidationCriteria(_S_TIME_BLOCK_CRITERIA* pValidCrit) = 0;

protected:
    ~ITimeBlocks() = default;
};

struct IRegimen : IUnknown {
    BEACON_INTERFACE_ID("{4DF647D0-074C-11D4-9E01-00E029102EFB}")
    virtual HRESULT GetAllRegimenDefaults(_S_REGIMEN** ppRegimen, std::int16_t* pNumReg) = 0;
    virtual HRESULT PutAllRegimenDefaults(_S_REGIMEN* pRegimen, std::int16_t nNumReg) = 0;
    virtual HRESULT ValidateRegimen(_S_REGIMEN* pRegimen, _S_REGIMEN_VALIDATION* pValid, std::int16_t nNumReg) = 0;
    virtual HRESULT GetValidationCriteria(_S_REGIMEN_CRITERIA* pValidCrit) = 0;

protected:
    ~IRegimen() = default;
};

struct IPump : IUnknown {
    BEACON_INTERFACE_ID("{EEEE4DA0-074F-11D4-9E01-00E029102EFB}")
    virtual HRESULT GetActiveProfileNumber(std::int16_t* pnActive) = 0;
    virtual HRESULT GetAllBasalProfiles(_S_BASAL_PROFILE** ppBasalProfiles, std::int16_t* pNumProfiles) = 0;
    virtual HRESULT GetPumpStatus(std::int32_t* pbEnabled) = 0;
    // The active number and the profiles are put by separate calls, so a caller changing both
    // needs two calls and has to check both results.
    virtual HRESULT PutActiveProfileNumber(std::int16_t nActive) = 0;
    virtual HRESULT PutBasalProfiles(_S_BASAL_PROFILE* pBasalProfiles, std::int16_t nProfiles) = 0;
    virtual HRESULT PutPumpStatus(std::int32_t bEnabled) = 0;
    virtual HRESULT ValidateBasalProfiles(_S_BASAL_PROFILE* pBasalProfiles, _S_BASAL_PROFILE_VALIDATION* pValid,
                                          std::int16_t nProfiles) = 0;
    virtual HRESULT GetValidationCriteria(_S_BASAL_PROFILE_CRITERIA* pValidCrit) = 0;

protected:
    ~IPump() = default;
};

struct IReminders : IUnknown {
    BEACON_INTERFACE_ID("{4F638B20-07DB-11D4-9E02-00E029102EFB}")
    virtual HRESULT GetDueReminders(BSTR* ppszReminderMsgs, std::int16_t* pNumMsgs) = 0;
    virtual HRESULT GetReminderSchedule(_S_REMINDER_SCHED* pSched) = 0;
    virtual HRESULT PutReminderSchedule(_S_REMINDER_SCHED* pSched) = 0;
    // Gives back nothing but the HRESULT; the messages themselves come from GetDueReminders.
    virtual HRESULT RescheduleDueReminders() = 0;

protected:
    ~IReminders() = default;
};

// The patient's tip selection (the system data store's ITips holds the texts).
struct ITips : IUnknown {
    BEACON_INTERFACE_ID("{F97F5000-07E0-11D4-9E02-00E029102EFB}")
    virtual HRESULT GetTipMsgsStatus(std::int32_t* pbsEnabled) = 0;
    virtual HRESULT GetTips(std::uint32_t** ppTipMsgIDs, std::int16_t* pNumTips) = 0;
    virtual HRESULT PutTipMsgsStatus(std::int32_t bEnabled) = 0;
    virtual HRESULT PutTips(std::uint32_t* pTipMsgIDs, std::int16_t nNumTips) = 0;

protected:
    ~ITips() = default;
};

struct IMeterSetup : IUnknown {
    BEACON_INTERFACE_ID("{39E63FF0-07E5-11D4-9E02-00E029102EFB}")
    virtual HRESULT GetMeterLanguage(_E_METER_LANGUAGE* peLang) = 0;
    virtual HRESULT GetMeterOptions(_S_METER_OPTIONS* pMeterOpts) = 0;
    virtual HRESULT GetMeterTextLanguages(_E_METER_LANGUAGE** ppMeterLangs, std::int16_t* pNumLangs) = 0;
    // The meter language is a single value, while the text languages are a list with a count; each
    // has its own get, put and validate methods.
    virtual HRESULT PutMeterLanguage(_E_METER_LANGUAGE eLang) = 0;
    virtual HRESULT PutMeterOptions(_S_METER_OPTIONS* pMeterOpts) = 0;
    virtual HRESULT PutMeterTextLanguages(_E_METER_LANGUAGE* peMeterLangs, std::int16_t nNumLangs) = 0;
    virtual HRESULT ValidateMeterLanguage(_E_METER_LANGUAGE eMeterLang, _E_VALIDATION* pValid) = 0;
    virtual HRESULT ValidateMeterTextLanguages(_E_METER_LANGUAGE* peMeterLangs, _E_VALIDATION* pValid,
                                               std::int16_t nNumLangs) = 0;
    virtual HRESULT ValidateMeterOptions(_S_METER_OPTIONS* pMeterOpts, _S_METER_OPTIONS_VALIDATION* pValid) = 0;
    // Language and options have different criteria records, hence two named methods in place of
    // one GetValidationCriteria.
    virtual HRESULT GetMeterLanguageValidationCriteria(_S_METER_LANG_CRITERIA* pValidCrit) = 0;
    virtual HRESULT GetMeterOptionsValidationCriteria(_S_METER_OPTIONS_CRITERIA* pValidCrit) = 0;

protected:
    ~IMeterSetup() = default;
};

// All stored patients: the list, the count, matching and deletion.
struct IAllPatients : IUnknown {
    BEACON_INTERFACE_ID("{585AB780-8D97-11D4-9EB5-00E029102EFB}")
    virtual HRESULT DeletePatient(std::uint32_t orvyPatientID) = 0;
    // Names and a date of birth need not be unique, so matches come as an array with a count, and
    // a caller has to be ready for none, one or several.
    virtual HRESULT FindPatientMatch(_S_PATIENT_IDENT* pPatientIdent, _S_PATIENT_INFO** ppPatientInfo,
                                     std::int16_t* pNumMatches) = 0;
    virtual HRESULT GetAllPatientsInfo(_S_PATIENT_INFO** ppPatientInfo, std::int16_t* pNumPatients) = 0;
    virtual HRESULT GetNumPatients(std::int16_t* pNumPatients) = 0;
    // Has the same name and parameters as IPatient::GetPatientInfo, so a class deriving from both
    // interfaces would override the two with a single function.
    virtual HRESULT GetPatientInfo(_S_PATIENT_INFO* pPatientInfo) = 0;

protected:
    ~IAllPatients() = default;
};

} // namespace VELMETAPATIENTLib
