#pragma once
// Result codes of the import and export filters, as the exchange-file codec
// defines them.
#include "VelKjfFormat/ImxCodes.h"
#include "platform/com/HResult.h"

namespace VELIMPORTEXPORTLib {

using VelKjfFormat::E_IMX_ACCESS_DENIED;
using VelKjfFormat::E_IMX_FILE_NOT_FOUND;
using VelKjfFormat::E_IMX_FORMAT;
using VelKjfFormat::E_IMX_NO_PATIENT;
using VelKjfFormat::E_IMX_PATIENT_RECORD;
using VelKjfFormat::E_IMX_WRITE;

} // namespace VELIMPORTEXPORTLib
