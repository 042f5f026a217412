#pragma once
// An import filter with only its Import left to write: the document's tests
// hand it to the document's import as the import command would hand a file's filter.
#include "VelImportExport/VelImportExport.h"
#include "platform/com/ComObject.h"

namespace doc_testing {

class ImportFilter : public platform::com::ComObjectRoot, public VELIMPORTEXPORTLib::IOrvSnapImport {
public:
    HRESULT GetImportFilterDescr(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetImportFilterFileExt(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetNumPatients(std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetPatientIdent(std::int16_t, VELMETAPATIENTLib::_S_PATIENT_IDENT*) override { return E_NOTIMPL; }
    HRESULT Open(BSTR) override { return E_NOTIMPL; }
    HRESULT Close() override { return S_OK; }
};

} // namespace doc_testing
