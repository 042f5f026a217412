/*
 * Manages the BSTR members of the data stores' records. Freeing goes through FreeAll, the patient
 * string table or SysFreeString directly, and CopyPatientInfo builds on AssignPatientInfo. Of the
 * freeing functions only ClearMeterInfo nulls its strings, so a record freed by another must not
 * be freed again until it is refilled.
 */
#include "app/shell/views/RecordUtilities.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"

#include <initializer_list>

namespace {

template <class Record>
void ZeroFill(Record& record)
{
    // A record that gains a member with its own copy constructor stops compiling here instead of
    // being overwritten bytewise.
    static_assert(std::is_trivially_copyable_v<Record>);
    std::memset(&record, 0, sizeof record);
}

void FreeAll(std::initializer_list<BSTR> strings)
{
    for (BSTR s : strings) SysFreeString(s);
}

// The eleven strings of a patient record, in member order.
constexpr BSTR _S_PATIENT_INFO::*kPatientStrings[] = {
    &_S_PATIENT_INFO::pszPatientID,     &_S_PATIENT_INFO::pszFirstName,   &_S_PATIENT_INFO::pszLastName,
    &_S_PATIENT_INFO::pszMiddleInitial, &_S_PATIENT_INFO::pszAddrLine1,   &_S_PATIENT_INFO::pszAddrLine2,
    &_S_PATIENT_INFO::pszCity,          &_S_PATIENT_INFO::pszStateOrProv, &_S_PATIENT_INFO::pszCountry,
    &_S_PATIENT_INFO::pszPostalCode,    &_S_PATIENT_INFO::pszPhone,
};

// Copies by stored length, so a five-character string with a zero character in the middle keeps
// all five. An empty string becomes a new empty BSTR, not null.
BSTR CopyOf(BSTR s) { return s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr; }

} // namespace

void ZeroFillStruct24(_S_REPORT_INFO& record) { ZeroFill(record); }
void ZeroFillStruct24(_S_CARB_INFO& record) { ZeroFill(record); }
void ZeroFillStruct24(_S_PATIENT_IDENT& record) { ZeroFill(record); }
void ZeroFillStruct52(_S_PHYSICIAN_INFO& record) { ZeroFill(record); }
void ZeroFillStruct64(_S_PATIENT_INFO& record) { ZeroFill(record); }

void InitMeterInfo(_S_METER_INFO& record)
{
    record.pszMeterName = nullptr;
    record.pszModel = nullptr;
    record.pszSerialNo = nullptr;
}

void ClearMeterInfo(_S_METER_INFO& record)
{
    FreeAll({record.pszMeterName, record.pszModel, record.pszSerialNo});
    // Makes a second clear harmless, as it then frees three nulls.
    InitMeterInfo(record);
}

void FreePatientIdent(_S_PATIENT_IDENT& record)
{
    FreeAll({record.pszFirstName, record.pszLastName, record.pszMiddleInitial});
}

void FreePatientInfo(_S_PATIENT_INFO& record)
{
    // AssignPatientInfo walks the same table, so one entry there covers both freeing and copying a
    // string.
    for (BSTR _S_PATIENT_INFO::*member : kPatientStrings) SysFreeString(record.*member);
}

// The target's strings must be null or owned BSTRs, since each is freed before it is replaced.
void AssignPatientInfo(_S_PATIENT_INFO& target, const _S_PATIENT_INFO& source)
{
    if (&target == &source) return; // freeing the target's strings would free the source's
    target.orvyPatientID = source.orvyPatientID;
    target.dtDateOfBirth = source.dtDateOfBirth;
    for (BSTR _S_PATIENT_INFO::*member : kPatientStrings) {
        SysFreeString(target.*member);
        target.*member = CopyOf(source.*member);
    }
}

void CopyPatientInfo(_S_PATIENT_INFO& target, const _S_PATIENT_INFO& source)
{
    // Tested before the zero fill, which would wipe the source if both were one record.
    if (&target == &source) return;
    // Makes uninitialised memory fit for AssignPatientInfo; a target that already owns strings
    // would leak them here and should be assigned directly.
    ZeroFillStruct64(target);
    AssignPatientInfo(target, source);
}

void FreePatientInsulin(_S_PATIENT_INSULIN& record) { SysFreeString(record.pszInsAbbr); }

void FreeCarbInfo(_S_CARB_INFO& record) { FreeAll({record.pszName, record.pszAbbr}); }

void FreeEventTexts(_S_EVENT_TEXTS& record)
{
    FreeAll({record.pszText1, record.pszText2, record.pszText3, record.pszText4});
}

void FreePhysicianInfo(_S_PHYSICIAN_INFO& record)
{
    FreeAll({record.pszTitle, record.pszFirstName, record.pszLastName, record.pszAddrLine1, record.pszAddrLine2,
             record.pszCity, record.pszStateOrProv, record.pszPostalCode, record.pszPhone, record.pszEmergPhone,
             record.pszFax, record.pszEmail});
}

void FreeReportInfo(_S_REPORT_INFO& record)
{
    FreeAll({record.pszRptGUID, record.pszName, record.pszVersion, record.pszSettings});
}

void FreeReportInfoMini(_S_REPORT_INFO_MINI& record) { SysFreeString(record.pszRptGUID); }

void CheckResult(HRESULT hr)
{
    // Only negative codes throw: S_FALSE (1) passes, E_FAIL (0x80004005) does not.
    if (FAILED(hr)) throw platform::com::ComError(hr);
}
