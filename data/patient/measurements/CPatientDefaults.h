#pragma once
// The default measurement records the stores start from: a diary record is
// in range, a parameter record marks "no measurement". Users create it on the
// stack for one call.
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/HResult.h"

namespace MetaPatient {

class CPatientDefaults {
public:
    virtual ~CPatientDefaults() = default;

    // Every field 0 except eMeterRange = MTRANGE_IN_RANGE.
    HRESULT GetDefaultDiaryMeas(VELMETAPATIENTLib::_S_DIARY_DATA* pMeas) const;
    // Every field 0 except eMeterRange = MTRANGE_NO_MEAS.
    HRESULT GetDefaultParamMeas(VELMETAPATIENTLib::_S_PARAM_DATA* pMeas) const;
};

} // namespace MetaPatient
