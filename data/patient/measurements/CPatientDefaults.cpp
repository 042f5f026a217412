/*
 * Fills a caller's record with starting values, discarding whatever it held; a null pointer yields
 * E_POINTER.
 */
#include "CPatientDefaults.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

HRESULT CPatientDefaults::GetDefaultDiaryMeas(_S_DIARY_DATA* pMeas) const
{
    if (!pMeas) return E_POINTER;
    *pMeas = _S_DIARY_DATA{};
    pMeas->eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
    return S_OK;
}

HRESULT CPatientDefaults::GetDefaultParamMeas(_S_PARAM_DATA* pMeas) const
{
    if (!pMeas) return E_POINTER;
    *pMeas = _S_PARAM_DATA{};
    // Must follow the whole-record assignment above, which would overwrite an earlier value.
    pMeas->eMeterRange = VELORVIADATALib::MTRANGE_NO_MEAS;
    return S_OK;
}

} // namespace MetaPatient
