#pragma once
// The one mapping between this library's records and the exchange-file
// codec's (texts Windows-1252 here, UTF-8 there), so that selection files,
// report files and the converter pack code entries with the codec's one packer.
#include <cstdint>
#include <span>
#include <vector>

#include "JXComObj/CodingRecords.h"
#include "VelKjfFormat/Records.h"

namespace JXComObj {

VelKjfFormat::tagCODINGENTRY ToCodec(const JXCOMOBJLib::tagCODINGENTRY& entry);
JXCOMOBJLib::tagCODINGENTRY FromCodec(const VelKjfFormat::tagCODINGENTRY& entry);

// A code entry as the 148 bytes files hold, and back.
std::vector<std::uint8_t> PackCodingEntry(const JXCOMOBJLib::tagCODINGENTRY& entry);
JXCOMOBJLib::tagCODINGENTRY UnpackCodingEntry(std::span<const std::uint8_t> bytes);

} // namespace JXComObj
