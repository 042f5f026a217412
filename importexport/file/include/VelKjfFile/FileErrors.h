#pragma once
// The import and export area's codes that exchange-file reading and writing
// raise, all carried by VelKjfFormat::FormatError so that the filter and the
// converter hand them on unchanged.
#include <cstdint>

#include "VelKjfFormat/FormatError.h"

namespace VelKjfFile {

using VelKjfFormat::E_IMX_FORMAT;
using VelKjfFormat::E_IMX_WRITE;
using VelKjfFormat::FormatError;

// A patient's records could not be read from the file.
inline constexpr std::int32_t E_IMX_PATIENT_RECORD = static_cast<std::int32_t>(0xCFDA0004U);
// The file has no patient storage with the requested number.
inline constexpr std::int32_t E_IMX_NO_PATIENT = static_cast<std::int32_t>(0xCFDA0006U);
// The file to open does not exist.
inline constexpr std::int32_t E_IMX_FILE_NOT_FOUND = static_cast<std::int32_t>(0xCFDA0007U);
// The file or a patient storage in it is denied (in use or write-protected).
inline constexpr std::int32_t E_IMX_ACCESS_DENIED = static_cast<std::int32_t>(0xCFDA0008U);

} // namespace VelKjfFile
