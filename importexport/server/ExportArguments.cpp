/*
 * Screens an export's patient pointer and date range; the null check comes first, so E_POINTER
 * wins when both are bad.
 */
#include "importexport/server/ExportArguments.h"

namespace ImportExport {

HRESULT CheckExportArguments(VELIMPORTEXPORTLib::_E_DATE_RANGE eDateRange, IUnknown* pIUnkMetaPatient)
{
    if (!pIUnkMetaPatient) return E_POINTER;
    const std::int32_t range = eDateRange & VELORVIADATALib::DATERANGE_RANGE_MASK;
    if (range < VELORVIADATALib::DATERANGE_PAST_24_HR || range > VELORVIADATALib::DATERANGE_EXACT) return E_INVALIDARG;
    return S_OK;
}

} // namespace ImportExport
