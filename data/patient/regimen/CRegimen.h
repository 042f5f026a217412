#pragma once
// The patient's regimen, one entry per time block (IRegimen).
// Not built yet: its data methods answer E_NOTIMPL (CPendingArea).
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "server/CPendingArea.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CRegimen : public CPendingArea {
public:
    HRESULT GetAllRegimenDefaults(_S_REGIMEN**, std::int16_t*) { return kNotBuilt; }
    HRESULT PutAllRegimenDefaults(_S_REGIMEN*, std::int16_t) { return kNotBuilt; }
    HRESULT ValidateRegimen(_S_REGIMEN*, _S_REGIMEN_VALIDATION*, std::int16_t) { return kNotBuilt; }
    HRESULT GetValidationCriteria(_S_REGIMEN_CRITERIA*) { return kNotBuilt; }
};

} // namespace MetaPatient
