#pragma once
// The diary and parameter rows an export reads (IExportData).
// Not built yet: its data methods answer E_NOTIMPL (CPendingArea).
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "server/CPendingArea.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CExportData : public CPendingArea {
public:
    HRESULT Initialize(std::uint32_t patientId) { return Load(patientId); }
    HRESULT GetExportDiaryData(_E_DATE_RANGE, DATE*, DATE*, _S_DIARY_DATA**, std::int16_t*) { return kNotBuilt; }
    HRESULT GetExportParamData(_E_DATE_RANGE, DATE*, DATE*, _S_PARAM_DATA**, std::int16_t*) { return kNotBuilt; }
};

} // namespace MetaPatient
