#pragma once
// The failures of the program's own export and import (the filters' codes
// follow them, in VelImportExport/ImxErrors.h).
#include "platform/com/HResult.h"

// No filter module serves the chosen file's extension.
inline constexpr HRESULT E_IMX_NO_EXPORT_MODULE = MakeHResult(0xCFDA0001u);
inline constexpr HRESULT E_IMX_NO_IMPORT_MODULE = MakeHResult(0xCFDA0002u);
