#pragma once
// Structured-storage results that the area reports as E_IMX_ACCESS_DENIED:
// a file or storage that is write-protected or held by another opener.
#include "platform/com/HResult.h"

namespace VelKjfFile {

inline bool IsAccessDenied(HRESULT hr)
{
    return hr == STG_E_ACCESSDENIED || hr == STG_E_SHAREVIOLATION || hr == STG_E_LOCKVIOLATION;
}

} // namespace VelKjfFile
