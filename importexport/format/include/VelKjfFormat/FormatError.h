#pragma once
// Failures of the exchange-file codec, carrying the import and export area's
// codes so that the filter and the converter can hand them on unchanged.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace VelKjfFormat {

// The file, a stream of it or a record could not be read or understood.
inline constexpr std::int32_t E_IMX_FORMAT = static_cast<std::int32_t>(0xCFDA0003U);
// A stream of the file could not be written.
inline constexpr std::int32_t E_IMX_WRITE = static_cast<std::int32_t>(0xCFDA0005U);

class FormatError : public std::runtime_error {
public:
    FormatError(std::int32_t code, const std::string& what) : std::runtime_error(what), code_(code) {}
    std::int32_t Code() const noexcept { return code_; }

private:
    std::int32_t code_;
};

} // namespace VelKjfFormat
