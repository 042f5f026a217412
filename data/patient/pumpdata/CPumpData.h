#pragma once
// The patient's pump records: boluses and temporary basal rates (IPumpData).
// Not built yet: its data methods answer E_NOTIMPL (CPendingArea).
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "server/CPendingArea.h"
#include "time/CWorkdays.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CPumpData : public CPendingArea {
public:
    CPumpData(int /*mainCursor*/, int /*spanningCursor*/) {}
    HRESULT Initialize(std::uint32_t patientId, CWorkdays*, int /*sortMode*/) { return Load(patientId); }
    HRESULT Save(std::uint32_t, bool /*skip*/) { return S_OK; }
    HRESULT DeleteRecords(std::uint32_t*, std::int16_t) { return kNotBuilt; }
    HRESULT GetPumpRecordset(_E_DATE_RANGE, DATE*, DATE*, IUnknown**) { return kNotBuilt; }
    HRESULT UpdateRecord(std::uint32_t, _S_PUMP_DATA*) { return kNotBuilt; }
    HRESULT ValidateMeas(_S_PUMP_DATA*, _S_PUMP_DATA_VALIDATION*) { return kNotBuilt; }
    HRESULT GetValidationCriteria(_S_PUMP_DATA_CRITERIA*) { return kNotBuilt; }
};

} // namespace MetaPatient
