#pragma once
// The diary and parameter rows an export reads (IExportData): plain arrays of
// a date range, oldest first, exactly as stored. It only reads.
#include <cstdint>

#include "CPatientArea.h"
#include "VelMetaPatient/VelMetaPatient.h"

namespace MetaPatient {

class CExportData : public CPatientArea {
public:
    HRESULT Initialize(std::uint32_t patientId)
    {
        patientId_ = patientId;
        return S_OK;
    }
    HRESULT Save(std::uint32_t /*patientId*/) { return S_OK; }

    HRESULT GetExportDiaryData(VELMETAPATIENTLib::_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                               VELMETAPATIENTLib::_S_DIARY_DATA** ppDiaryData, std::int32_t* pNumMeas);
    HRESULT GetExportParamData(VELMETAPATIENTLib::_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                               VELMETAPATIENTLib::_S_PARAM_DATA** ppParamData, std::int32_t* pNumMeas);
};

} // namespace MetaPatient
