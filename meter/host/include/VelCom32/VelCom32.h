#pragma once
// The VelCom32 type library: the driver host's class and interface
// identifiers, records and enumerations. Clients include only this header and
// create Com32 by its class identifier.
#include "VelCom32/Com32Records.h"
#include "VelCom32/ICom32.h"
#include "platform/com/Guid.h"

namespace VELCOM32Lib {

inline constexpr GUID LIBID_VELCOM32Lib = "{C8367F71-6040-11D3-8A53-00C04FC8C0E2}"_guid;
inline constexpr IID IID_ICom32 = ICom32::Iid;
inline constexpr CLSID CLSID_Com32 = "{C8367F74-6040-11D3-8A53-00C04FC8C0E2}"_guid;

} // namespace VELCOM32Lib
