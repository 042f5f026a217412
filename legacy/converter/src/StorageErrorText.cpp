/*
 * Maps a structured-storage result to a fixed text through a single switch, without state or
 * lookups elsewhere.
 */
#include "StorageErrorText.h"

#include <cstdint>

namespace VelKjfConv {

// The texts are the older program's own, word for word (its misspellings
// included): users and their support know them.
std::string StorageErrorText(HRESULT result)
{
    // HRESULT is a signed 32-bit type, so a failure such as 0x80030002 arrives as -2147287038. The
    // cast brings back the unsigned bit pattern that the case labels are written in; without it
    // the labels would not fit the switch's type.
    switch (static_cast<std::uint32_t>(result)) {
    // The top bit is clear here, so this is a success code: a text coming back does not by itself
    // mean that the call failed.
    case 0x00030200u:
        return "The existing stream with the specified name was replaced with a new storage object containing a "
               "single stream called CONTENTS. The new storage object will be added.";
    case 0x80030001u: return "The specified combination of grfMode flags is not supported.";
    case 0x80030002u: return "Indicates the specified file does not exist.";
    case 0x80030004u: return "The storage object was not created because there are too many open files.";
    case 0x80030005u: return "staMesgInsufficient permissions to create storage object.";
    case 0x80030008u: return "Thfe storage object was not created due to a lack of memory.";
    case 0x80030009u: return "The pointer specified for the storage object was invalid.";
    case 0x80030050u:
        return "The name specified for the storage object already exists in the storage object and the grfmode "
               "flag includes the flag STGM_FAILIFTHERE.";
    case 0x80030057u: return "One of the parameters was invalid.";
    case 0x800300FCu: return "Invalid value for pwcsName.";
    case 0x800300FFu: return "The value specified for the grfMode flag is not a valid STGM enumeration value.";
    case 0x80030102u: return "The object has been invalidated by a revert operation above it in the transaction tree.";
    case 0x80030104u:
        return "Indicates the storage object being opened was created by the Beta 1 storage provider. This format "
               "is no longer supported.";
    case 0x80030105u:
        return "Indicates the DLL being used to open this storage object is a version prior to the one used to "
               "create it.";
    case 0x80030109u: return "DocFile corrupt";
    // S_OK and unlisted failures both end here, so a caller must test the result itself, not the
    // empty text, to tell them apart.
    default: return {};
    }
}

} // namespace VelKjfConv
