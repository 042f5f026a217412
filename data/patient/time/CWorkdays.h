#pragma once
// The patient's workdays (IWorkdays); the stores filter by them.
// Not built yet: its data methods answer E_NOTIMPL (CPendingArea).
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "server/CPendingArea.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CWorkdays : public CPendingArea {
public:
    HRESULT GetWorkdays(_S_WORKDAYS*) { return kNotBuilt; }
    HRESULT PutWorkdays(_S_WORKDAYS*) { return kNotBuilt; }
};

} // namespace MetaPatient
