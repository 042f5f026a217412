#pragma once
// The import and export area's result codes (group 0xCFDA; the main
// program's own import and export use 0xCFDA0001 and 0xCFDA0002). Defined
// once here, where the codec raises them, for the file layer and the filters.
#include <cstdint>

namespace VelKjfFormat {

// The file, a stream of it or a record could not be read or understood.
inline constexpr std::int32_t E_IMX_FORMAT = static_cast<std::int32_t>(0xCFDA0003U);
// A patient's records could not be read from the file or stored in the patient data store.
inline constexpr std::int32_t E_IMX_PATIENT_RECORD = static_cast<std::int32_t>(0xCFDA0004U);
// A stream or storage of the file could not be created or written.
inline constexpr std::int32_t E_IMX_WRITE = static_cast<std::int32_t>(0xCFDA0005U);
// The file has no patient storage with the requested number.
inline constexpr std::int32_t E_IMX_NO_PATIENT = static_cast<std::int32_t>(0xCFDA0006U);
// The file to open does not exist.
inline constexpr std::int32_t E_IMX_FILE_NOT_FOUND = static_cast<std::int32_t>(0xCFDA0007U);
// The file or a patient storage in it is denied (in use or write-protected).
inline constexpr std::int32_t E_IMX_ACCESS_DENIED = static_cast<std::int32_t>(0xCFDA0008U);

} // namespace VelKjfFormat
