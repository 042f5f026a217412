#pragma once
// A patient area's database work: a database failure is logged as
// "E_MPT_DATABASE_ERR" with its code and `context` and answered with that
// code; an allocation failure is logged and answered with E_OUTOFMEMORY.
#include <utility>

#include "PatientRecords.h"
#include "data/common/MptErrors.h"

namespace MetaPatient {

template <class Work>
HRESULT AreaWork(const char* context, Work&& work)
{
    return StoreWork({"E_MPT_DATABASE_ERR", E_MPT_DATABASE_ERR}, context, context, std::forward<Work>(work));
}

} // namespace MetaPatient
