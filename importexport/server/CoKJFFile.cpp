#include "importexport/server/CoKJFFile.h"

#include "VelUtilities/Registration.h"
#include "importexport/server/ExportArguments.h"

namespace ImportExport {

namespace {
// Satellite strings of this filter, for export and import alike, and the
// buffers they are read into.
constexpr std::uint32_t c_descriptionId = 101;
constexpr std::size_t c_descriptionChars = 201;
constexpr std::uint32_t c_extensionId = 102;
constexpr std::size_t c_extensionChars = 21;
} // namespace

HRESULT CoKJFFile::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 103, registering);
}

HRESULT CoKJFFile::Import(std::int32_t, IUnknown* pIUnkMetaPatient) { return pIUnkMetaPatient ? E_NOTIMPL : E_POINTER; }

HRESULT CoKJFFile::GetImportFilterDescr(BSTR* ppFilterDescr)
{
    return locale_.GetText(c_descriptionId, c_descriptionChars, ppFilterDescr);
}

HRESULT CoKJFFile::GetImportFilterFileExt(BSTR* ppFileExt)
{
    return locale_.GetText(c_extensionId, c_extensionChars, ppFileExt);
}

HRESULT CoKJFFile::GetNumPatients(std::int16_t* pNumPatients)
{
    if (!pNumPatients) return E_POINTER;
    *pNumPatients = 0;
    return E_NOTIMPL;
}

HRESULT CoKJFFile::GetPatientIdent(std::int16_t, VELIMPORTEXPORTLib::_S_PATIENT_IDENT* pPatientInfo)
{
    if (!pPatientInfo) return E_POINTER;
    pPatientInfo->pszFirstName = nullptr;
    pPatientInfo->pszLastName = nullptr;
    pPatientInfo->pszMiddleInitial = nullptr;
    return E_NOTIMPL;
}

HRESULT CoKJFFile::Open(BSTR) { return E_NOTIMPL; }

HRESULT CoKJFFile::Export(BSTR, VELIMPORTEXPORTLib::_E_DATE_RANGE eDateRange, DATE, DATE, IUnknown* pIUnkMetaPatient)
{
    const HRESULT hr = CheckExportArguments(eDateRange, pIUnkMetaPatient);
    return FAILED(hr) ? hr : E_NOTIMPL;
}

} // namespace ImportExport
