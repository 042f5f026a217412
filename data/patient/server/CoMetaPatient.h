/*
 * Presents one patient to callers through many COM interfaces over a single set of area objects.
 * Reads pass through Forward, edits through Changing and bulk merges through Merging; the last two
 * record what Save must write in the change words. Typed records, downloads and imports meet in
 * the same measurement stores, while downloaded and imported records wait in staging areas until
 * they are merged. The order of the area members matters, since some areas hold on to others
 * declared before them.
 */
#pragma once
// The patient object: one per opened patient. It owns one area object per
// kind of patient data, opens or starts a patient by initialising them all,
// keeps the latest and the pending change bits, and saves every changed area
// in one database transaction. Apart from IMetaPatient, IMetaPatientInit and
// ILocale, each method checks its pointer arguments and forwards to its area.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>

#include "VelMetaPatient/VelMetaPatient.h"
#include "diary/CDiaryData.h"
#include "data/common/MptErrors.h"
#include "events/CPatientEvents.h"
#include "export/CExportData.h"
#include "insulins/CPatientInsulins.h"
#include "meters/CPatientMeters.h"
#include "metersetup/CMeterLanguage.h"
#include "metersetup/CMeterOptions.h"
#include "parameters/CParamData.h"
#include "physicians/CPatientPhysicians.h"
#include "platform/com/ComObject.h"
#include "platform/db/Recordset.h"
#include "pump/CPump.h"
#include "pumpdata/CPumpData.h"
#include "regimen/CRegimen.h"
#include "reminders/CReminders.h"
#include "reports/CReportData.h"
#include "server/CLoadedProfileRows.h"
#include "server/ChangeBits.h"
#include "server/PatientMethod.h"
#include "server/PersonalArea.h"
#include "staging/CDownloadData.h"
#include "staging/CImportData.h"
#include "targets/CTargets.h"
#include "time/CTimeBlocks.h"
#include "time/CWorkdays.h"
#include "tips/CTips.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
namespace bits = ChangeBits;

// Several interfaces declare methods of the same name, such as GetValidationCriteria, UpdateRecord
// and ValidateMeas. The parameter types keep them apart, so each overload here fulfils the method
// of one interface. Two interfaces with an identical signature would share one override.
class CoMetaPatient : public platform::com::ComObjectRoot,
                      public IMetaPatient,
                      public ILocale,
                      public IPatient,
                      public IPatientPhysicians,
                      public IPatientMeters,
                      public IPatientInsulins,
                      public IPersonalGoals,
                      public IPatientEvents,
                      public IWorkdays,
                      public VELMETAPATIENTLib::ITimeBlocks,
                      public IRegimen,
                      public IPump,
                      public IReminders,
                      public VELMETAPATIENTLib::ITips,
                      public IMeterSetup,
                      public IDiaryData,
                      public IParameterData,
                      public IPumpData,
                      public IMeterData,
                      public IReportData,
                      public IImportData,
                      public IExportData,
                      public IImportTransaction,
                      public IMetaPatientInit {
public:
    static constexpr CLSID Clsid = CLSID_CoMetaPatient;
    // Must name every interface in the base list. One that is inherited but left out here would
    // compile, yet a client could not obtain it by QueryInterface.
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<
            CoMetaPatient, IMetaPatient, ILocale, IPatient, IPatientPhysicians, IPatientMeters, IPatientInsulins,
            IPersonalGoals, IPatientEvents, IWorkdays, VELMETAPATIENTLib::ITimeBlocks, IRegimen, IPump, IReminders,
            VELMETAPATIENTLib::ITips, IMeterSetup, IDiaryData, IParameterData, IPumpData, IMeterData, IReportData,
            IImportData, IExportData, IImportTransaction, IMetaPatientInit>();
    }
    static HRESULT UpdateRegistry(bool registering);

    CoMetaPatient();

    // IMetaPatient
    HRESULT GetLatestChanges(std::uint32_t* pdwChanges) override;
    // Unlike GetLatestChanges this does not clear anything: the bits stay until a Save succeeds or
    // an import is rolled back.
    HRESULT GetPendingChanges(std::uint32_t* pdwChanges) override;
    // Loads a stored patient, with measurements newest first. It sets no change bits, so a Save
    // straight afterwards writes no area.
    HRESULT Open(std::uint32_t orvyPatientID) override;
    HRESULT OpenNew() override;
    // Needs an opened patient or pending personal data; otherwise it returns E_MPT_NO_PATIENT.
    // After a failure the edits are still in memory and pending.
    HRESULT Save() override;
    // IMetaPatientInit
    HRESULT Initialize(std::uint32_t dwDBAccessKey) override;
    // IImportTransaction
    HRESULT BeginImport() override;
    // Needs an open import, else E_UNEXPECTED. After a rollback or a failed commit, edits that
    // were pending are gone, because the patient is read again from the database.
    HRESULT EndImport(BSTR dataDigest, std::int32_t commit) override;
    // Usable with or without BeginNotesRead, since it opens its own query and needs no patient.
    HRESULT IsDataImported(BSTR dataDigest, std::int32_t* imported) override;
    HRESULT GetImportedDataVersion(BSTR* version) override;
    // Pairs with EndNotesRead, but only after success: when the version cannot be read, the
    // transaction has already been ended.
    HRESULT BeginNotesRead(BSTR* version) override;
    // `dataDigests` needs a blank after each digest, the last included, and may hold at most
    // kNotesAskedAtOnce of them; otherwise E_INVALIDARG. The caller frees the returned string.
    HRESULT AreDataImported(BSTR dataDigests, BSTR* imported) override;
    HRESULT EndNotesRead() override;
    // ILocale
    HRESULT SetLocale(std::uint32_t locale) override;

    // IPatient
    HRESULT GetPatientInfo(_S_PATIENT_INFO* p) override
    {
        // The pattern of the methods below: `__func__` names this method for the error report, the
        // braces list the pointers to check, and the lambda runs only when they pass. It captures
        // by reference, which holds because it is called before Forward returns.
        return Forward(__func__, {p}, [&] { return patient_.GetPatientInfo(p); });
    }
    HRESULT IsNewPatient(std::int32_t* p) override
    {
        return Forward(__func__, {p}, [&] { return patient_.IsNewPatient(p); });
    }
    HRESULT IsThisYou(_S_PATIENT_IDENT* id, std::int32_t* m) override
    {
        return Forward(__func__, {id, m}, [&] { return patient_.IsThisYou(id, m); });
    }
    // Sets kPersonal, the bit without which a new patient cannot be saved. The other areas of a
    // new patient are pending from OpenNew on.
    HRESULT PutPatientInfo(_S_PATIENT_INFO* p) override
    {
        return Changing(bits::kPersonal, __func__, {p}, [&] { return patient_.PutPatientInfo(p); });
    }
    // Validation goes through Forward, not Changing: it reports on the values given and leaves
    // nothing for Save to write.
    HRESULT Validate(_S_PATIENT_INFO* p, _S_PATIENT_INFO_VALIDATION* v) override
    {
        return Forward(__func__, {p, v}, [&] { return patient_.Validate(p, v); });
    }
    HRESULT GetValidationCriteria(_S_PATIENT_INFO_CRITERIA* c) override
    {
        return Forward(__func__, {c}, [&] { return patient_.GetValidationCriteria(c); });
    }

    // IPatientPhysicians
    HRESULT AssignPhysician(std::uint32_t id) override
    {
        // The id is a plain value, so the list of pointers to check is empty.
        return Changing(bits::kPhysicians, __func__, {}, [&] { return physicians_.AssignPhysician(id); });
    }
    HRESULT CanAddPhysician(std::int32_t* p) override
    {
        return Forward(__func__, {p}, [&] { return physicians_.CanAddPhysician(p); });
    }
    HRESULT GetAssignedPhysicians(std::uint32_t** pp, std::int16_t* n) override
    {
        // Links to physicians gone from the list are dropped by the listing;
        // marking the area changed lets the next save write that.
        return Forward(__func__, {pp, n}, [&] {
            const HRESULT hr = physicians_.GetAssignedPhysicians(pp, n);
            // Asked whatever the listing returned, so dropped links are marked also when it
            // failed. A caller may therefore find kPhysicians pending although it only read the
            // list.
            if (physicians_.TakeDroppedLinks()) MarkChanged(bits::kPhysicians);
            return hr;
        });
    }
    HRESULT UnassignPhysician(std::uint32_t id) override
    {
        return Changing(bits::kPhysicians, __func__, {}, [&] { return physicians_.UnassignPhysician(id); });
    }

    // IPatientMeters
    HRESULT AddMeter(_S_METER_INFO* p) override
    {
        return Changing(bits::kMeters, __func__, {p}, [&] { return meters_.AddMeter(p); });
    }
    // Only the two outputs are checked. The name is a BSTR input, and by COM convention a null
    // BSTR stands for an empty string, so null is no reason to refuse it here.
    HRESULT GetMeterByName(BSTR name, BSTR* model, BSTR* serial) override
    {
        return Forward(__func__, {model, serial}, [&] { return meters_.GetMeterByName(name, model, serial); });
    }
    HRESULT GetAssignedMeters(_S_METER_INFO** pp, std::int16_t* n) override
    {
        return Forward(__func__, {pp, n}, [&] { return meters_.GetAssignedMeters(pp, n); });
    }
    // As with the lookup by name, the BSTR inputs go to the area as they come and only the output
    // is checked.
    HRESULT IsThisYourMeter(BSTR model, BSTR serial, std::int32_t* mine) override
    {
        return Forward(__func__, {mine}, [&] { return meters_.IsThisYourMeter(model, serial, mine); });
    }
    HRESULT RemoveMeterByName(BSTR name) override
    {
        return Changing(bits::kMeters, __func__, {}, [&] { return meters_.RemoveMeterByName(name); });
    }
    // Adding, removing and renaming share kMeters, so whichever came first, the next save calls
    // meters_.Save once for all of them.
    HRESULT RenameMeter(BSTR current, BSTR next) override
    {
        return Changing(bits::kMeters, __func__, {}, [&] { return meters_.RenameMeter(current, next); });
    }
    HRESULT ValidateMeter(_S_METER_INFO* p, _S_METER_INFO_VALIDATION* v) override
    {
        return Forward(__func__, {p, v}, [&] { return meters_.ValidateMeter(p, v); });
    }
    HRESULT GetValidationCriteria(_S_METER_INFO_CRITERIA* c) override
    {
        return Forward(__func__, {c}, [&] { return meters_.GetValidationCriteria(c); });
    }

    // IPatientInsulins
    HRESULT GetInsulinsInfo(std::int32_t* uses, _S_PATIENT_INSULIN** pp, std::int16_t* n) override
    {
        return Forward(__func__, {uses, pp, n}, [&] { return insulins_.GetInsulinsInfo(uses, pp, n); });
    }
    // The pointer is checked even when n is 0, so a caller with no insulins to pass still needs
    // one that is not null. The count itself goes to the area unchecked.
    HRESULT PutInsulinsInfo(std::int32_t uses, _S_PATIENT_INSULIN* p, std::int16_t n) override
    {
        return Changing(bits::kInsulins, __func__, {p}, [&] { return insulins_.PutInsulinsInfo(uses, p, n); });
    }
    HRESULT ValidateInsulinsInfo(_S_PATIENT_INSULIN* p, _S_PATIENT_INSULIN_VALIDATION* v, std::int16_t n) override
    {
        return Forward(__func__, {p, v}, [&] { return insulins_.ValidateInsulinsInfo(p, v, n); });
    }
    // Kept apart from ValidateInsulinsInfo because the area has a separate check for each; both
    // take arrays of n entries side by side, one of values and one of verdicts.
    HRESULT ValidateInsulinsUIInfo(_S_PATIENT_INSULIN* p, _S_PATIENT_INSULIN_VALIDATION* v, std::int16_t n) override
    {
        return Forward(__func__, {p, v}, [&] { return insulins_.ValidateInsulinsUIInfo(p, v, n); });
    }
    HRESULT GetValidationCriteria(_S_PATIENT_INSULIN_CRITERIA* c) override
    {
        return Forward(__func__, {c}, [&] { return insulins_.GetValidationCriteria(c); });
    }
    // Takes no arguments and works on the insulins the area holds, so edits not yet saved count
    // too.
    HRESULT ValidateTesseraMeterInsulins() override
    {
        return Forward(__func__, {}, [&] { return insulins_.ValidateTesseraMeterInsulins(); });
    }

    // IPersonalGoals
    HRESULT GetAllTargets(_S_TARGET_INFO** pp, std::int16_t* n) override
    {
        return Forward(__func__, {pp, n}, [&] { return targets_.GetAllTargets(pp, n); });
    }
    HRESULT GetTarget(_S_TARGET_INFO* p) override
    {
        return Forward(__func__, {p}, [&] { return targets_.GetTarget(p); });
    }
    HRESULT PutTarget(_S_TARGET_INFO* p) override
    {
        return Changing(bits::kTargets, __func__, {p}, [&] { return targets_.PutTarget(p); });
    }
    // Shares kTargets with PutTarget: one target or several, the next save goes through
    // targets_.Save.
    HRESULT PutTargets(_S_TARGET_INFO* p, std::int16_t n) override
    {
        return Changing(bits::kTargets, __func__, {p}, [&] { return targets_.PutTargets(p, n); });
    }
    HRESULT ValidateTargets(_S_TARGET_INFO* p, _S_TARGET_INFO_VALIDATION* v, std::int16_t n) override
    {
        return Forward(__func__, {p, v}, [&] { return targets_.ValidateTargets(p, v, n); });
    }
    // The only overload of this name here that takes a second argument, as the criteria are asked
    // for one measured parameter at a time.
    HRESULT GetValidationCriteria(_E_MEAS_PARAM param, _S_TARGET_INFO_CRITERIA* c) override
    {
        return Forward(__func__, {c}, [&] { return targets_.GetValidationCriteria(param, c); });
    }

    // IPatientEvents
    HRESULT GetEvents(_E_EVENT** pp, std::int16_t* n) override
    {
        return Forward(__func__, {pp, n}, [&] { return events_.GetEvents(pp, n); });
    }
    // The pending bit is set only when the area accepts the events. A refused list leaves the
    // change words as they were.
    HRESULT PutEvents(_E_EVENT* p, std::int16_t n) override
    {
        return Changing(bits::kEvents, __func__, {p}, [&] { return events_.PutEvents(p, n); });
    }
    HRESULT ValidateEvents(_E_EVENT* p, _E_VALIDATION* v, std::int16_t n) override
    {
        return Forward(__func__, {p, v}, [&] { return events_.ValidateEvents(p, v, n); });
    }
    HRESULT GetValidationCriteria(_S_EVENT_CRITERIA* c) override
    {
        return Forward(__func__, {c}, [&] { return events_.GetValidationCriteria(c); });
    }

    // IWorkdays
    HRESULT GetWorkdays(_S_WORKDAYS* p) override
    {
        return Forward(__func__, {p}, [&] { return workdays_.GetWorkdays(p); });
    }
    // The measurement stores and the report data hold a pointer to workdays_, so an accepted
    // change reaches them at once, before any save.
    HRESULT PutWorkdays(_S_WORKDAYS* p) override
    {
        return Changing(bits::kWorkdays, __func__, {p}, [&] { return workdays_.PutWorkdays(p); });
    }

    // ITimeBlocks
    HRESULT GetTimeBlocks(_S_TIME_BLOCK** pp, std::int16_t* n) override
    {
        return Forward(__func__, {pp, n}, [&] { return timeBlocks_.GetTimeBlocks(pp, n); });
    }
    // timeBlocks_ is shared by pointer with the diary, the reports, the download and the import.
    // They see new blocks without being initialised again.
    HRESULT PutTimeBlocks(_S_TIME_BLOCK* p, std::int16_t n) override
    {
        return Changing(bits::kTimeBlocks, __func__, {p}, [&] { return timeBlocks_.PutTimeBlocks(p, n); });
    }
    HRESULT ValidateTimeBlocks(_S_TIME_BLOCK* p, _S_TIME_BLOCK_VALIDATION* v, std::int16_t n) override
    {
        return Forward(__func__, {p, v}, [&] { return timeBlocks_.ValidateTimeBlocks(p, v, n); });
    }
    HRESULT GetValidationCriteria(_S_TIME_BLOCK_CRITERIA* c) override
    {
        return Forward(__func__, {c}, [&] { return timeBlocks_.GetValidationCriteria(c); });
    }

    // IRegimen
    HRESULT GetAllRegimenDefaults(_S_REGIMEN** pp, std::int16_t* n) override
    {
        return Forward(__func__, {pp, n}, [&] { return regimen_.GetAllRegimenDefaults(pp, n); });
    }
    // Marks kRegimen once for the whole array. Like the other setters of arrays it hands over the
    // count unchecked, so a wrong n has to be caught by the area.
    HRESULT PutAllRegimenDefaults(_S_REGIMEN* p, std::int16_t n) override
    {
        return Changing(bits::kRegimen, __func__, {p}, [&] { return regimen_.PutAllRegimenDefaults(p, n); });
    }
    HRESULT ValidateRegimen(_S_REGIMEN* p, _S_REGIMEN_VALIDATION* v, std::int16_t n) override
    {
        return Forward(__func__, {p, v}, [&] { return regimen_.ValidateRegimen(p, v, n); });
    }
    HRESULT GetValidationCriteria(_S_REGIMEN_CRITERIA* c) override
    {
        return Forward(__func__, {c}, [&] { return regimen_.GetValidationCriteria(c); });
    }

    // IPump
    HRESULT GetActiveProfileNumber(std::int16_t* p) override
    {
        return Forward(__func__, {p}, [&] { return pump_.GetActiveProfileNumber(p); });
    }
    HRESULT GetAllBasalProfiles(_S_BASAL_PROFILE** pp, std::int16_t* n) override
    {
        return Forward(__func__, {pp, n}, [&] { return pump_.GetAllBasalProfiles(pp, n); });
    }
    HRESULT GetPumpStatus(std::int32_t* p) override
    {
        return Forward(__func__, {p}, [&] { return pump_.GetPumpStatus(p); });
    }
    // The active profile, the profiles and the pump status are set by three methods but saved
    // together by pump_.Save under kPump.
    HRESULT PutActiveProfileNumber(std::int16_t n) override
    {
        return Changing(bits::kPump, __func__, {}, [&] { return pump_.PutActiveProfileNumber(n); });
    }
    HRESULT PutBasalProfiles(_S_BASAL_PROFILE* p, std::int16_t n) override
    {
        return Changing(bits::kPump, __func__, {p}, [&] { return pump_.PutBasalProfiles(p, n); });
    }
    // Changes the pump area's profile data, not the downloaded pump records; those live in
    // pumpData_ and have a bit of their own.
    HRESULT PutPumpStatus(std::int32_t enabled) override
    {
        return Changing(bits::kPump, __func__, {}, [&] { return pump_.PutPumpStatus(enabled); });
    }
    HRESULT ValidateBasalProfiles(_S_BASAL_PROFILE* p, _S_BASAL_PROFILE_VALIDATION* v, std::int16_t n) override
    {
        return Forward(__func__, {p, v}, [&] { return pump_.ValidateBasalProfiles(p, v, n); });
    }
    HRESULT GetValidationCriteria(_S_BASAL_PROFILE_CRITERIA* c) override
    {
        return Forward(__func__, {c}, [&] { return pump_.GetValidationCriteria(c); });
    }

    // IReminders
    HRESULT GetDueReminders(BSTR* msgs, std::int16_t* n) override
    {
        return Forward(__func__, {msgs, n}, [&] { return reminders_.GetDueReminders(msgs, n); });
    }
    HRESULT GetReminderSchedule(_S_REMINDER_SCHED* p) override
    {
        return Forward(__func__, {p}, [&] { return reminders_.GetReminderSchedule(p); });
    }
    // Goes through Forward although it changes data, because there is no reminder bit. Save
    // neither waits for this call nor writes its result.
    HRESULT PutReminderSchedule(_S_REMINDER_SCHED* p) override
    {
        return Forward(__func__, {p}, [&] { return reminders_.PutReminderSchedule(p); });
    }
    HRESULT RescheduleDueReminders() override
    {
        return Forward(__func__, {}, [&] { return reminders_.RescheduleDueReminders(); });
    }

    // ITips
    HRESULT GetTipMsgsStatus(std::int32_t* p) override
    {
        return Forward(__func__, {p}, [&] { return tips_.GetTipMsgsStatus(p); });
    }
    HRESULT GetTips(std::uint32_t** pp, std::int16_t* n) override
    {
        return Forward(__func__, {pp, n}, [&] { return tips_.GetTips(pp, n); });
    }
    // Works on a flag that tips_ shares with meterOptions_, so the options area sees the new value
    // as well.
    HRESULT PutTipMsgsStatus(std::int32_t enabled) override
    {
        return Changing(bits::kTips, __func__, {}, [&] { return tips_.PutTipMsgsStatus(enabled); });
    }
    HRESULT PutTips(std::uint32_t* p, std::int16_t n) override
    {
        return Changing(bits::kTips, __func__, {p}, [&] { return tips_.PutTips(p, n); });
    }

    // IMeterSetup: language methods to the meter language, options methods to the meter options
    HRESULT GetMeterLanguage(_E_METER_LANGUAGE* p) override
    {
        return Forward(__func__, {p}, [&] { return meterLanguage_.GetMeterLanguage(p); });
    }
    HRESULT GetMeterOptions(_S_METER_OPTIONS* p) override
    {
        return Forward(__func__, {p}, [&] { return meterOptions_.GetMeterOptions(p); });
    }
    HRESULT GetMeterTextLanguages(_E_METER_LANGUAGE** pp, std::int16_t* n) override
    {
        return Forward(__func__, {pp, n}, [&] { return meterLanguage_.GetMeterTextLanguages(pp, n); });
    }
    // Shares kMeterLanguage with PutMeterTextLanguages, so a change of either makes
    // meterLanguage_.Save run.
    HRESULT PutMeterLanguage(_E_METER_LANGUAGE lang) override
    {
        return Changing(bits::kMeterLanguage, __func__, {}, [&] { return meterLanguage_.PutMeterLanguage(lang); });
    }
    HRESULT PutMeterOptions(_S_METER_OPTIONS* p) override
    {
        return Changing(bits::kMeterOptions, __func__, {p}, [&] { return meterOptions_.PutMeterOptions(p); });
    }
    HRESULT PutMeterTextLanguages(_E_METER_LANGUAGE* p, std::int16_t n) override
    {
        return Changing(bits::kMeterLanguage, __func__, {p},
                        [&] { return meterLanguage_.PutMeterTextLanguages(p, n); });
    }
    HRESULT ValidateMeterLanguage(_E_METER_LANGUAGE lang, _E_VALIDATION* v) override
    {
        return Forward(__func__, {v}, [&] { return meterLanguage_.ValidateMeterLanguage(lang, v); });
    }
    HRESULT ValidateMeterTextLanguages(_E_METER_LANGUAGE* p, _E_VALIDATION* v, std::int16_t n) override
    {
        return Forward(__func__, {p, v}, [&] { return meterLanguage_.ValidateMeterTextLanguages(p, v, n); });
    }
    HRESULT ValidateMeterOptions(_S_METER_OPTIONS* p, _S_METER_OPTIONS_VALIDATION* v) override
    {
        return Forward(__func__, {p, v}, [&] { return meterOptions_.ValidateMeterOptions(p, v); });
    }
    // The interface has two criteria methods with names of their own, because it serves two areas:
    // this one asks the meter language, the next one the meter options.
    HRESULT GetMeterLanguageValidationCriteria(_S_METER_LANG_CRITERIA* c) override
    {
        return Forward(__func__, {c}, [&] { return meterLanguage_.GetMeterLanguageValidationCriteria(c); });
    }
    HRESULT GetMeterOptionsValidationCriteria(_S_METER_OPTIONS_CRITERIA* c) override
    {
        return Forward(__func__, {c}, [&] { return meterOptions_.GetMeterOptionsValidationCriteria(c); });
    }

    // IDiaryData
    HRESULT AddNewMeas(_S_DIARY_DATA* p, std::int32_t* index, _E_MERGE merge, std::int32_t* exceeded) override;
    // Deletes in the store first and marks kDiary on success. The database keeps the records until
    // Save calls diary_.Save.
    HRESULT DeleteRecords(std::uint32_t* p, std::int16_t n) override
    {
        return Changing(bits::kDiary, __func__, {p}, [&] { return diary_.DeleteRecords(p, n); });
    }
    // The dates are pointers and all three must be given, whatever the range asked for; a null one
    // is refused before the store sees the call.
    HRESULT GetRecordset(_E_DATE_RANGE range, DATE* start, DATE* end, IUnknown** rs) override
    {
        return Forward(__func__, {start, end, rs}, [&] { return diary_.GetRecordset(range, start, end, rs); });
    }
    // The default record with the patient's insulin types in its dose slots.
    HRESULT GetDefaultMeas(_S_DIARY_DATA* p) override;
    // Marks kDiary whenever the store reports success. AddNewMeas is stricter and looks at the
    // edit count, because there a repeated record also succeeds.
    HRESULT UpdateRecord(std::uint32_t index, _S_DIARY_DATA* p) override
    {
        return Changing(bits::kDiary, __func__, {p}, [&] { return diary_.UpdateRecord(index, p); });
    }
    HRESULT GetRecordIndex(DATE when, std::int32_t* index) override
    {
        return Forward(__func__, {index}, [&] { return diary_.GetRecordIndex(when, index); });
    }
    HRESULT ValidateMeas(_S_DIARY_DATA* p, _S_DIARY_DATA_VALIDATION* v) override
    {
        return Forward(__func__, {p, v}, [&] { return diary_.ValidateMeas(p, v); });
    }
    HRESULT GetValidationCriteria(_S_DIARY_DATA_CRITERIA* c) override
    {
        return Forward(__func__, {c}, [&] { return diary_.GetValidationCriteria(c); });
    }

    // IParameterData
    HRESULT AddNewMeas(_S_PARAM_DATA* p, std::int32_t* index, _E_MERGE merge, std::int32_t* exceeded) override;
    // The interface name differs from the store's, since IDiaryData already has a DeleteRecords
    // with the same parameters and one override would serve both.
    HRESULT DeleteParamRecords(std::uint32_t* p, std::int16_t n) override
    {
        return Changing(bits::kParameters, __func__, {p}, [&] { return params_.DeleteRecords(p, n); });
    }
    // Reads the patient's own parameter store. The overload with a single argument further down
    // belongs to IMeterData and reads the download instead.
    HRESULT GetParamRecordset(_E_DATE_RANGE range, DATE* start, DATE* end, IUnknown** rs) override
    {
        return Forward(__func__, {start, end, rs}, [&] { return params_.GetParamRecordset(range, start, end, rs); });
    }
    HRESULT GetDefaultMeas(_S_PARAM_DATA* p) override
    {
        return Forward(__func__, {p}, [&] { return params_.GetDefaultMeas(p); });
    }
    // Chosen by the record type: a _S_PARAM_DATA pointer leads here and a _S_DIARY_DATA pointer to
    // the diary. Passing an untyped null would be ambiguous.
    HRESULT UpdateRecord(std::uint32_t index, _S_PARAM_DATA* p) override
    {
        return Changing(bits::kParameters, __func__, {p}, [&] { return params_.UpdateRecord(index, p); });
    }
    HRESULT ValidateMeas(_S_PARAM_DATA* p, _S_PARAM_DATA_VALIDATION* v) override
    {
        return Forward(__func__, {p, v}, [&] { return params_.ValidateMeas(p, v); });
    }
    HRESULT GetValidationCriteria(_S_PARAM_DATA_CRITERIA* c) override
    {
        return Forward(__func__, {c}, [&] { return params_.GetValidationCriteria(c); });
    }

    // IPumpData
    HRESULT DeletePumpRecords(std::uint32_t* p, std::int16_t n) override
    {
        return Changing(bits::kPumpData, __func__, {p}, [&] { return pumpData_.DeleteRecords(p, n); });
    }
    HRESULT GetPumpRecordset(_E_DATE_RANGE range, DATE* start, DATE* end, IUnknown** rs) override
    {
        return Forward(__func__, {start, end, rs}, [&] { return pumpData_.GetPumpRecordset(range, start, end, rs); });
    }
    // Sets kPumpData, which is in kPumpRows but in neither of the other row masks, so an edited
    // pump record makes only the pump store write.
    HRESULT UpdateRecord(std::uint32_t index, _S_PUMP_DATA* p) override
    {
        return Changing(bits::kPumpData, __func__, {p}, [&] { return pumpData_.UpdateRecord(index, p); });
    }
    HRESULT ValidateMeas(_S_PUMP_DATA* p, _S_PUMP_DATA_VALIDATION* v) override
    {
        return Forward(__func__, {p, v}, [&] { return pumpData_.ValidateMeas(p, v); });
    }
    HRESULT GetValidationCriteria(_S_PUMP_DATA_CRITERIA* c) override
    {
        return Forward(__func__, {c}, [&] { return pumpData_.GetValidationCriteria(c); });
    }

    // IMeterData
    HRESULT AnyInvalidRecords(std::int32_t* p) override
    {
        return Forward(__func__, {p}, [&] { return download_.AnyInvalidRecords(p); });
    }
    // Needs no undo of change bits, as none were set for records still waiting to be merged. Rows
    // already merged are in the measurement stores.
    HRESULT CancelDownload() override
    {
        return Forward(__func__, {}, [&] { return download_.CancelDownload(); });
    }
    HRESULT DeleteMeterBGMeas(std::uint32_t* p, std::int16_t n) override
    {
        return Forward(__func__, {p}, [&] { return download_.DeleteMeterBGMeas(p, n); });
    }
    HRESULT DeleteMeterParamMeas(std::uint32_t* p, std::int16_t n) override
    {
        return Forward(__func__, {p}, [&] { return download_.DeleteMeterParamMeas(p, n); });
    }
    HRESULT DeleteMeterPumpMeas(std::uint32_t* p, std::int16_t n) override
    {
        return Forward(__func__, {p}, [&] { return download_.DeleteMeterPumpMeas(p, n); });
    }
    HRESULT GetBGRecordset(IUnknown** rs) override
    {
        return Forward(__func__, {rs}, [&] { return download_.GetBGRecordset(rs); });
    }
    // Six counters are filled in one call and all six pointers are required; a caller that wants
    // one number must still pass the others.
    HRESULT GetDownloadStats(std::int32_t* vBG, std::int32_t* iBG, std::int32_t* vParam, std::int32_t* iParam,
                             std::int32_t* vPump, std::int32_t* iPump) override
    {
        return Forward(__func__, {vBG, iBG, vParam, iParam, vPump, iPump},
                       [&] { return download_.GetDownloadStats(vBG, iBG, vParam, iParam, vPump, iPump); });
    }
    HRESULT GetParamRecordset(IUnknown** rs) override
    {
        return Forward(__func__, {rs}, [&] { return download_.GetParamRecordset(rs); });
    }
    // The download's pump records, as opposed to the overload with a date range, which reads
    // pumpData_.
    HRESULT GetPumpRecordset(IUnknown** rs) override
    {
        return Forward(__func__, {rs}, [&] { return download_.GetPumpRecordset(rs); });
    }
    HRESULT InitMeterDownload() override
    {
        return Forward(__func__, {}, [&] { return download_.InitMeterDownload(); });
    }
    // Moves the download into the pending rows of the three measurement stores. When it returns
    // E_MPT_MERGE_OVERLAP the bit is set all the same, because rows placed before the question
    // must not be missed by Save.
    HRESULT MergeMeterData(_E_MERGE merge, std::int32_t* exceeded) override
    {
        return Merging(bits::kDownload, __func__, {exceeded}, [&] { return download_.MergeMeterData(merge, exceeded); });
    }
    // Hands over n records in one array. They count as the patient's data only after
    // MergeMeterData, so kDiary is not set here.
    HRESULT PutMeterBGMeas(_S_DIARY_DATA* p, std::int16_t n) override
    {
        return Forward(__func__, {p}, [&] { return download_.PutMeterBGMeas(p, n); });
    }
    HRESULT PutMeterParamMeas(_S_PARAM_DATA* p, std::int16_t n) override
    {
        return Forward(__func__, {p}, [&] { return download_.PutMeterParamMeas(p, n); });
    }
    HRESULT PutMeterPumpMeas(_S_PUMP_DATA* p, std::int16_t n) override
    {
        return Forward(__func__, {p}, [&] { return download_.PutMeterPumpMeas(p, n); });
    }
    // Corrects a record of the download by its index there, which is unrelated to the index that
    // UpdateRecord takes for the diary store.
    HRESULT UpdateMeterBGRecord(std::uint32_t index, _S_DIARY_DATA* p) override
    {
        return Forward(__func__, {p}, [&] { return download_.UpdateMeterBGRecord(index, p); });
    }
    HRESULT UpdateMeterParamRecord(std::uint32_t index, _S_PARAM_DATA* p) override
    {
        return Forward(__func__, {p}, [&] { return download_.UpdateMeterParamRecord(index, p); });
    }
    HRESULT UpdateMeterPumpRecord(std::uint32_t index, _S_PUMP_DATA* p) override
    {
        return Forward(__func__, {p}, [&] { return download_.UpdateMeterPumpRecord(index, p); });
    }

    // IReportData
    HRESULT GetLogbookData(_E_DATE_RANGE range, DATE* start, DATE* end, _S_REPORT_DATA** pp, std::int32_t* n) override
    {
        return Forward(__func__, {start, end, pp, n},
                       [&] { return reportData_.GetLogbookData(range, start, end, pp, n); });
    }
    HRESULT GetReportData(_E_DATE_RANGE range, DATE* start, DATE* end, _S_REPORT_DATA** pp, std::int32_t* n) override
    {
        return Forward(__func__, {start, end, pp, n},
                       [&] { return reportData_.GetReportData(range, start, end, pp, n); });
    }

    // IImportData
    HRESULT MergeImportedData(_E_MERGE merge) override
    {
        // Takes no `exceeded` output, unlike the merge of a download. kImport brings in the diary
        // and parameter stores on the next save, not the pump store.
        return Merging(bits::kImport, __func__, {}, [&] { return import_.MergeImportedData(merge); });
    }
    // Takes one record per call, where the download methods take arrays. The record waits in
    // import_ until MergeImportedData, and no bit is set before that.
    HRESULT PutImportBGMeas(_S_DIARY_DATA* p) override
    {
        return Forward(__func__, {p}, [&] { return import_.PutImportBGMeas(p); });
    }
    HRESULT PutImportParamMeas(_S_PARAM_DATA* p) override
    {
        return Forward(__func__, {p}, [&] { return import_.PutImportParamMeas(p); });
    }

    // IExportData
    HRESULT GetExportDiaryData(_E_DATE_RANGE range, DATE* start, DATE* end, _S_DIARY_DATA** pp,
                               std::int32_t* n) override
    {
        // Four pointers are checked: both dates, the array and its count. Exports read only, so
        // the change words stay as they are.
        return Forward(__func__, {start, end, pp, n},
                       [&] { return exportData_.GetExportDiaryData(range, start, end, pp, n); });
    }
    HRESULT GetExportParamData(_E_DATE_RANGE range, DATE* start, DATE* end, _S_PARAM_DATA** pp,
                               std::int32_t* n) override
    {
        return Forward(__func__, {start, end, pp, n},
                       [&] { return exportData_.GetExportParamData(range, start, end, pp, n); });
    }

private:
    // A forwarded call: pointer arguments checked, nothing thrown crossing.
    template <class Body>
    HRESULT Forward(const char* method, std::initializer_list<const void*> pointers, Body&& body)
    {
        // Hands `body` on as an lvalue and runs it within this call, so the lambdas may refer to
        // the caller's arguments.
        return Checked(method, pointers, body);
    }
    // A forwarded call that changes an area: its bit is set only on success.
    template <class Body>
    HRESULT Changing(std::uint32_t bit, const char* method, std::initializer_list<const void*> pointers, Body&& body)
    {
        const HRESULT hr = Checked(method, pointers, body);
        // Decided by the area's own verdict. A null pointer or a refused value gives a failed
        // result, and the area is then not written by the next save on this call's account.
        if (SUCCEEDED(hr)) MarkChanged(bit);
        return hr;
    }
    // A merge: the rows it placed are pending also when it stops for the
    // overlap question or reports records it could not store.
    template <class Body>
    HRESULT Merging(std::uint32_t bit, const char* method, std::initializer_list<const void*> pointers, Body&& body)
    {
        const HRESULT hr = Checked(method, pointers, body);
        // Two failure codes count as changes here. If 10 rows were placed before the overlap
        // question, ignoring the failure code would leave them in the stores with no bit to make
        // Save write them. Other failures set nothing.
        if (SUCCEEDED(hr) || hr == E_MPT_MERGE_OVERLAP || hr == E_MPT_RECORDS_NOT_STORED) MarkChanged(bit);
        return hr;
    }
    // Sets both words together, so the latest changes are a subset of the pending ones. After
    // PutTarget both hold kTargets; GetLatestChanges then empties the first, and the second keeps
    // the bit until the save. Setting a bit twice has no further effect.
    void MarkChanged(std::uint32_t bits)
    {
        latestChanges_ |= bits;
        pendingChanges_ |= bits;
    }
    // Initialises every area for a patient (0: a new one), in order.
    HRESULT InitializeAreas(std::uint32_t patientId, int sortMode, bool newPatient);
    // Saves the pending areas inside the open transaction.
    HRESULT SaveAreas(std::uint32_t& patientId);
    // Hands a new patient's id to every area.
    void GivePatientId(std::uint32_t patientId);
    // Begins the transaction of an import or of a read of the notes, `open`
    // then set (importing_, readingNotes_); E_UNEXPECTED while either is
    // open, E_MPT_DATABASE_ERR (`failure` logged) when it cannot be begun.
    HRESULT BeginTransactionOf(bool& open, const char* failure);
    // Reads the notes of imported data through `query`; a database error is
    // reported with `where` and returned as E_MPT_DATABASE_ERR.
    static HRESULT ReadImportedData(std::string_view query, std::span<const platform::db::Value> parameters,
                                    const char* where, const std::function<void(platform::db::Recordset&)>& read);
    // Lets callers write the bound values in braces. The span only points into the list, whose
    // elements live until the caller's whole call expression ends, so they last through the read.
    // An empty list gives an empty span for a query without parameters.
    static HRESULT ReadImportedData(std::string_view query, std::initializer_list<platform::db::Value> parameters,
                                    const char* where, const std::function<void(platform::db::Recordset&)>& read)
    {
        return ReadImportedData(query, std::span<const platform::db::Value>(parameters.begin(), parameters.size()),
                                where, read);
    }

    // 0 means no stored patient yet: a new one, or none opened. It becomes nonzero through a
    // successful Open or through the commit of a new patient's first save.
    std::uint32_t patientId_ = 0;
    // An import's transaction is open (BeginImport); the patient it began on (0: a new one).
    bool importing_ = false;
    // Means something only while importing_ is set, and is used only when the import is not
    // stored.
    std::uint32_t importFrom_ = 0;
    // A read of the notes is open (BeginNotesRead).
    bool readingNotes_ = false;
    // Changes since the last GetLatestChanges call, for a caller that wants to refresh what it
    // shows.
    std::uint32_t latestChanges_ = 0;
    // Changes not yet stored. SaveAreas picks the areas by this word, so an edit that misses it
    // stays in memory unwritten.
    std::uint32_t pendingChanges_ = 0;

    // The areas, constructed in this order.
    CPatient patient_;
    CPatientPhysicians physicians_;
    CPatientMeters meters_;
    // Declared before download_ and import_, which receive its address, and read by the diary's
    // GetDefaultMeas for the dose slots.
    CPatientInsulins insulins_;
    CTargets targets_;
    CPatientEvents events_;
    // Together with timeBlocks_ this has to stand before the measurement stores. Members are
    // destroyed in reverse order, so the stores that point to these two go first.
    CWorkdays workdays_;
    CTimeBlocks timeBlocks_;
    CRegimen regimen_;
    CPump pump_;
    // Not part of InitializeAreas, SaveAreas or GivePatientId, so it takes no part in the
    // patient's transaction.
    CReminders reminders_;
    // Must stay above tips_, whose initialiser takes it by reference; members are constructed in
    // the order of declaration, whatever order an initialiser list uses.
    CMeterOptions meterOptions_;
    CTips tips_{meterOptions_}; // shares the options' tip-messages flag
    CMeterLanguage meterLanguage_;
    // The three stores hold the pending rows of typing, downloads and imports alike. download_ and
    // import_ are tied to them in the constructor and must therefore come later.
    CDiaryData diary_{1, 1};
    CParamData params_{1, 2};
    CPumpData pumpData_{1, 2};
    // Writes to all three stores when merged. After a committed save that included kDownload it is
    // told so through Saved.
    CDownloadData download_;
    CReportData reportData_;
    // Tied to the diary and parameter stores only. An import that is rolled back initialises it
    // again along with the other areas.
    CImportData import_;
    CExportData exportData_;
    // The profile areas' stored rows as loaded, which their saves check.
    CLoadedProfileRows loadedProfile_;
};

} // namespace MetaPatient
