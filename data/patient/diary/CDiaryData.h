#pragma once
// The patient's diary: blood glucose, insulin, carbohydrates, exercise and
// events (IDiaryData).
// Not built yet: its data methods answer E_NOTIMPL (CPendingArea).
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "server/CPendingArea.h"
#include "time/CTimeBlocks.h"
#include "time/CWorkdays.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CDiaryData : public CPendingArea {
public:
    CDiaryData(int /*mainCursor*/, int /*spanningCursor*/) {}
    HRESULT Initialize(std::uint32_t patientId, CTimeBlocks*, CWorkdays*, int /*sortMode*/) { return Load(patientId); }
    HRESULT Save(std::uint32_t, bool /*skip*/) { return S_OK; }
    HRESULT AddNewMeas(_S_DIARY_DATA*, std::int32_t*, _E_MERGE, std::int32_t*) { return kNotBuilt; }
    HRESULT DeleteRecords(std::uint32_t*, std::int16_t) { return kNotBuilt; }
    HRESULT GetRecordset(_E_DATE_RANGE, DATE*, DATE*, IUnknown**) { return kNotBuilt; }
    HRESULT GetDefaultMeas(_S_DIARY_DATA*) { return kNotBuilt; }
    HRESULT UpdateRecord(std::uint32_t, _S_DIARY_DATA*) { return kNotBuilt; }
    HRESULT GetRecordIndex(DATE, std::int32_t*) { return kNotBuilt; }
    HRESULT ValidateMeas(_S_DIARY_DATA*, _S_DIARY_DATA_VALIDATION*) { return kNotBuilt; }
    HRESULT GetValidationCriteria(_S_DIARY_DATA_CRITERIA*) { return kNotBuilt; }
};

} // namespace MetaPatient
