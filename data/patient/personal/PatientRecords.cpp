/*
 * Copies and frees the texts of patient records through one table of member pointers, so both
 * cover the same eleven fields. A failed allocation leaves these functions as ExOutOfMemory, which
 * StoreWork catches and turns into E_OUTOFMEMORY through LogOutOfMemory.
 */
#include "PatientRecords.h"

#include <cstdio>

#include "common/errorlog/ErrorLog.h"
#include "platform/com/Bstr.h"

namespace MetaPatient {

using VELMETAPATIENTLib::_S_PATIENT_INFO;

namespace {

BSTR _S_PATIENT_INFO::*const c_texts[] = {
    &_S_PATIENT_INFO::pszPatientID,     &_S_PATIENT_INFO::pszFirstName,   &_S_PATIENT_INFO::pszLastName,
    &_S_PATIENT_INFO::pszMiddleInitial, &_S_PATIENT_INFO::pszAddrLine1,   &_S_PATIENT_INFO::pszAddrLine2,
    &_S_PATIENT_INFO::pszCity,          &_S_PATIENT_INFO::pszStateOrProv, &_S_PATIENT_INFO::pszCountry,
    &_S_PATIENT_INFO::pszPostalCode,    &_S_PATIENT_INFO::pszPhone,
};

} // namespace

BSTR NewBstr(std::string_view utf8)
{
    BSTR text = platform::com::AllocBstr(utf8);
    if (!text) throw ExOutOfMemory{};
    return text;
}

BSTR CopyBstr(BSTR text)
{
    if (!text) return nullptr;
    // Copying by the stored length keeps null characters inside the text, where a copy up to the
    // first null would cut it short.
    BSTR copy = SysAllocStringLen(text, SysStringLen(text));
    if (!copy) throw ExOutOfMemory{};
    return copy;
}

void FreeTexts(_S_PATIENT_INFO& record) noexcept
{
    for (BSTR _S_PATIENT_INFO::*text : c_texts) {
        SysFreeString(record.*text);
        record.*text = nullptr;
    }
}

void CopyRecord(const _S_PATIENT_INFO& from, _S_PATIENT_INFO& to)
{
    to.orvyPatientID = from.orvyPatientID;
    to.dtDateOfBirth = from.dtDateOfBirth;
    try {
        for (BSTR _S_PATIENT_INFO::*text : c_texts) to.*text = CopyBstr(from.*text);
    } catch (...) {
        // FreeTexts frees all eleven fields, also those the loop had not reached, which is why
        // `to` must come in with its texts null.
        FreeTexts(to);
        throw;
    }
}

void LogConflict(const platform::db::DbError& conflict) noexcept
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08x", static_cast<unsigned>(conflict.code()));
    WriteErrorLog(code, conflict.what());
}

HRESULT LogOutOfMemory(const char* context)
{
    WriteErrorLog("E_OUTOFMEMORY", context); // the log writer's own failure goes nowhere
    return E_OUTOFMEMORY;
}

} // namespace MetaPatient
