#pragma once
// The checks both filters make on Export's arguments before anything is
// created: bad arguments fail without leaving a file behind.
#include "VelImportExport/VelImportExport.h"

namespace ImportExport {

// E_POINTER for a null patient object, E_INVALIDARG for a date range whose
// range part (low four bits) is not one of the ranges 1 to 8; S_OK else. The
// day bits go unchecked to the data store, which knows their meaning.
HRESULT CheckExportArguments(VELIMPORTEXPORTLib::_E_DATE_RANGE eDateRange, IUnknown* pIUnkMetaPatient);

} // namespace ImportExport
