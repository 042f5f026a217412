#pragma once
// The import and export area's codes that exchange-file reading and writing
// raise, all carried by VelKjfFormat::FormatError so that the filter and the
// converter hand them on unchanged.
#include <cstdint>

#include "VelKjfFormat/FormatError.h"

namespace VelKjfFile {

using VelKjfFormat::E_IMX_ACCESS_DENIED;
using VelKjfFormat::E_IMX_FILE_NOT_FOUND;
using VelKjfFormat::E_IMX_FORMAT;
using VelKjfFormat::E_IMX_NO_PATIENT;
using VelKjfFormat::E_IMX_PATIENT_RECORD;
using VelKjfFormat::E_IMX_WRITE;
using VelKjfFormat::FormatError;

} // namespace VelKjfFile
