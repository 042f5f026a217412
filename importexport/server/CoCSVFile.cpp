#include "importexport/server/CoCSVFile.h"

#include "VelUtilities/Registration.h"
#include "importexport/server/ExportArguments.h"

namespace ImportExport {

namespace {
// Satellite strings of this filter and the buffers they are read into.
constexpr std::uint32_t c_descriptionId = 103;
constexpr std::size_t c_descriptionChars = 201;
constexpr std::uint32_t c_extensionId = 104;
constexpr std::size_t c_extensionChars = 41;
} // namespace

HRESULT CoCSVFile::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 102, registering);
}

HRESULT CoCSVFile::Export(BSTR, VELIMPORTEXPORTLib::_E_DATE_RANGE eDateRange, DATE, DATE, IUnknown* pIUnkMetaPatient)
{
    const HRESULT hr = CheckExportArguments(eDateRange, pIUnkMetaPatient);
    return FAILED(hr) ? hr : E_NOTIMPL;
}

HRESULT CoCSVFile::GetExportFilterDescr(BSTR* ppFilterDescr)
{
    return locale_.GetText(c_descriptionId, c_descriptionChars, ppFilterDescr);
}

HRESULT CoCSVFile::GetExportFilterFileExt(BSTR* ppFileExt)
{
    return locale_.GetText(c_extensionId, c_extensionChars, ppFileExt);
}

} // namespace ImportExport
