#pragma once
// The records of one import, staged until merged (IImportData).
// Not built yet: its data methods answer E_NOTIMPL (CPendingArea).
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "server/CPendingArea.h"
#include "time/CTimeBlocks.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CImportData : public CPendingArea {
public:
    HRESULT Initialize(std::uint32_t patientId, CTimeBlocks*) { return Load(patientId); }
    HRESULT MergeImportedData(_E_MERGE) { return kNotBuilt; }
    HRESULT PutImportBGMeas(_S_DIARY_DATA*) { return kNotBuilt; }
    HRESULT PutImportParamMeas(_S_PARAM_DATA*) { return kNotBuilt; }
};

} // namespace MetaPatient
