#pragma once
// Result codes of the import and export filters (group 0xCFDA, shared with
// the main program's import and export, whose own codes are 0xCFDA0001 and
// 0xCFDA0002).
#include "platform/com/HResult.h"

namespace VELIMPORTEXPORTLib {

// The file, a stream of it, or the data store's export query could not be read or understood.
inline constexpr HRESULT E_IMX_FORMAT = MakeHResult(0xCFDA0003u);
// A patient's records could not be read from the file or stored in the patient data store.
inline constexpr HRESULT E_IMX_PATIENT_RECORD = MakeHResult(0xCFDA0004u);
// A stream or storage of the file could not be created or written.
inline constexpr HRESULT E_IMX_WRITE = MakeHResult(0xCFDA0005u);
// The file has no patient storage with the requested number.
inline constexpr HRESULT E_IMX_NO_PATIENT = MakeHResult(0xCFDA0006u);
// The file to open does not exist.
inline constexpr HRESULT E_IMX_FILE_NOT_FOUND = MakeHResult(0xCFDA0007u);
// The file or a patient storage in it is denied (in use or write-protected).
inline constexpr HRESULT E_IMX_ACCESS_DENIED = MakeHResult(0xCFDA0008u);

} // namespace VELIMPORTEXPORTLib
