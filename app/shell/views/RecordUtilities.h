#pragma once
// Clearing, copying and freeing the records the data stores' interfaces pass,
// whose text members are BSTRs the receiver owns, and turning failed results
// into exceptions. What matters is which members each function touches: a
// "free" releases the strings without setting them to null, a "clear" also
// sets them to null. Freeing a record whose strings are null is harmless.
//
// An array received from a data store is freed element by element with the
// record's free function, then with the task allocator (RecordHolder.h).
#include "VelMetaPatient/PatientInfo.h"
#include "VelMetaPatient/ProfileRecords.h"
#include "VelMeter/MeterTypes.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/HResult.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

using VELMETAPATIENTLib::_S_METER_INFO;
using VELMETAPATIENTLib::_S_PATIENT_IDENT;
using VELMETAPATIENTLib::_S_PATIENT_INFO;
using VELMETAPATIENTLib::_S_PATIENT_INSULIN;
using VELMETERLib::_S_EVENT_TEXTS;
using VELORVIADATALib::_S_CARB_INFO;
using VELORVIADATALib::_S_PHYSICIAN_INFO;
using VELORVIADATALib::_S_REPORT_INFO;
using VELORVIADATALib::_S_REPORT_INFO_MINI;

// Every byte of the record set to 0. The number names the record's size in
// its type library's 32-bit layout; here each takes the records of that family.
void ZeroFillStruct24(_S_REPORT_INFO& record);
void ZeroFillStruct24(_S_CARB_INFO& record);
void ZeroFillStruct24(_S_PATIENT_IDENT& record);
void ZeroFillStruct52(_S_PHYSICIAN_INFO& record);
void ZeroFillStruct64(_S_PATIENT_INFO& record);

// The three strings set to null (nothing freed).
void InitMeterInfo(_S_METER_INFO& record);
// The three strings freed and set to null.
void ClearMeterInfo(_S_METER_INFO& record);

void FreePatientIdent(_S_PATIENT_IDENT& record);
// The eleven strings of a patient record.
void FreePatientInfo(_S_PATIENT_INFO& record);
// Copies the identifier, the date of birth and a new copy of each string
// (null stays null) into `target`, freeing the target's strings first.
// Assigning a record to itself leaves it unchanged.
void AssignPatientInfo(_S_PATIENT_INFO& target, const _S_PATIENT_INFO& source);
// `target` zero-filled (its strings are not freed), then assigned.
void CopyPatientInfo(_S_PATIENT_INFO& target, const _S_PATIENT_INFO& source);

void FreePatientInsulin(_S_PATIENT_INSULIN& record);
void FreeCarbInfo(_S_CARB_INFO& record);
// The four texts of a meter event.
void FreeEventTexts(_S_EVENT_TEXTS& record);
// The twelve strings after the physician's identifier.
void FreePhysicianInfo(_S_PHYSICIAN_INFO& record);
void FreeReportInfo(_S_REPORT_INFO& record);
void FreeReportInfoMini(_S_REPORT_INFO_MINI& record);

// TRUE when two records that start with the 32-bit patient identifier name
// the same patient.
template <class A, class B>
BOOL SamePatientId(const A& a, const B& b)
{
    static_assert(std::is_standard_layout_v<A> && std::is_standard_layout_v<B>);
    static_assert(sizeof(A) >= sizeof(std::uint32_t) && sizeof(B) >= sizeof(std::uint32_t));
    std::uint32_t first = 0, second = 0;
    std::memcpy(&first, &a, sizeof first);
    std::memcpy(&second, &b, sizeof second);
    return first == second ? TRUE : FALSE;
}

// Raises a failed result as a COM error that carries only the code; success
// does nothing.
void CheckResult(HRESULT hr);
