#pragma once
// Failures of the exchange-file codec, carrying the import and export area's
// codes so that the filter and the converter can hand them on unchanged.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "VelKjfFormat/ImxCodes.h"

namespace VelKjfFormat {

class FormatError : public std::runtime_error {
public:
    FormatError(std::int32_t code, const std::string& what) : std::runtime_error(what), code_(code) {}
    std::int32_t Code() const noexcept { return code_; }

private:
    std::int32_t code_;
};

} // namespace VelKjfFormat
