#pragma once
// Handing personal-data records across the store's interfaces: texts as new
// BSTRs, arrays from the task allocator, and the error-log lines of the
// patient areas' methods.
#include <cstddef>
#include <cstring>
#include <new>
#include <string_view>

#include "VelMetaPatient/PatientInfo.h"
#include "data/common/CCommonDatabase.h"
#include "data/common/ExOrviaData.h"
#include "platform/db/DbError.h"
#include "platform/com/Activation.h"

namespace MetaPatient {

// A new BSTR holding `text`; throws ExOutOfMemory.
BSTR NewBstr(std::string_view utf8);
// A copy of `text` (null stays null); throws ExOutOfMemory.
BSTR CopyBstr(BSTR text);

// Frees every text of the record and leaves it null.
void FreeTexts(VELMETAPATIENTLib::_S_PATIENT_INFO& record) noexcept;
// Copies `from` into `to` (whose texts must be free), every text a new
// string; on failure `to` holds no text and ExOutOfMemory is thrown.
void CopyRecord(const VELMETAPATIENTLib::_S_PATIENT_INFO& from, VELMETAPATIENTLib::_S_PATIENT_INFO& to);

// A zeroed array of n records from the task allocator; throws ExOutOfMemory.
template <class T>
T* NewTaskArray(std::size_t n)
{
    void* block = CoTaskMemAlloc(sizeof(T) * (n ? n : 1));
    if (!block) throw ExOutOfMemory{};
    return static_cast<T*>(std::memset(block, 0, sizeof(T) * (n ? n : 1)));
}

// One error-log line for an update conflict: its code and its description.
void LogConflict(const platform::db::DbError& conflict) noexcept;

// One error-log line for an allocation failure, "E_OUTOFMEMORY" and `context`.
HRESULT LogOutOfMemory(const char* context);

// The result and error-log name of a database failure: the personal data
// answers with the patient store's code, the patient list with the system
// data store's.
struct DatabaseFailure {
    const char* name;
    HRESULT code;
};

// Runs `work`; a database failure is logged under `failure.name` with its
// code and `context`, and answered with `failure.code`, except an update
// conflict (a row changed or deleted by another writer since this object
// loaded it), answered with the conflict's own code and logged with its
// description, which names the row, so that the caller can reload; an allocation failure
// is logged "E_OUTOFMEMORY" with `where` and answered with E_OUTOFMEMORY.
template <class Work>
HRESULT StoreWork(DatabaseFailure failure, const char* where, const char* context, Work&& work)
{
    try {
        return work();
    } catch (const platform::db::DbError& e) {
        CCommonDatabase::ReportAdoError(failure.name, e.code(), context);
        if (e.code() != platform::db::kErrUpdateConflict) return failure.code;
        LogConflict(e);
        return e.code();
    } catch (const ExOutOfMemory&) {
        return LogOutOfMemory(where);
    } catch (const std::bad_alloc&) {
        return LogOutOfMemory(where);
    }
}

} // namespace MetaPatient
