/*
 * Converts a code entry between this library's fixed-size record and the codec's string-based one.
 * Packing goes through ToCodec to the codec's packer, and unpacking comes back through FromCodec;
 * numbers are copied as they are and only the text changes form.
 */
#include "CodecRecords.h"

#include <cstring>

#include "LegacyValues.h"
#include "VelKjfFormat/RecordCodec.h"

namespace JXComObj {

VelKjfFormat::tagCODINGENTRY ToCodec(const JXCOMOBJLib::tagCODINGENTRY& entry)
{
    VelKjfFormat::tagCODINGENTRY out;
    out.m_dwCID = entry.m_dwCID;
    out.m_dwPCID = entry.m_dwPCID;
    out.m_wLevel = entry.m_wLevel;
    out.m_wPosition = entry.m_wPosition;
    out.m_dwFlags = entry.m_dwFlags;
    // A text that fills its whole array has no closing zero, so strnlen stops at the array's end
    // and the temporary string supplies the zero.
    out.m_szText = TableText(std::string(entry.m_szText, strnlen(entry.m_szText, sizeof entry.m_szText)).c_str());
    return out;
}

JXCOMOBJLib::tagCODINGENTRY FromCodec(const VelKjfFormat::tagCODINGENTRY& entry)
{
    JXCOMOBJLib::tagCODINGENTRY out{};
    out.m_dwCID = entry.m_dwCID;
    out.m_dwPCID = entry.m_dwPCID;
    out.m_wLevel = entry.m_wLevel;
    out.m_wPosition = entry.m_wPosition;
    out.m_dwFlags = entry.m_dwFlags;
    PutRecordText(out.m_szText, entry.m_szText, "Text");
    return out;
}

std::vector<std::uint8_t> PackCodingEntry(const JXCOMOBJLib::tagCODINGENTRY& entry)
{
    return VelKjfFormat::Pack(ToCodec(entry));
}

JXCOMOBJLib::tagCODINGENTRY UnpackCodingEntry(std::span<const std::uint8_t> bytes)
{
    return FromCodec(VelKjfFormat::Unpack<VelKjfFormat::tagCODINGENTRY>(bytes));
}

} // namespace JXComObj
