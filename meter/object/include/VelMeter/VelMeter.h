#pragma once
// The VelMeter type library: the meter object's class, interfaces, records
// and result codes. Clients include only this header and create CoMeter by
// its class identifier.
#include "VelMeter/MeterErrors.h"
#include "VelMeter/MeterInterfaces.h"
#include "VelMeter/MeterTypes.h"
#include "platform/com/Guid.h"

namespace VELMETERLib {

inline constexpr GUID LIBID_VELMETERLib = "{6C016871-21BE-11D4-9E2E-00E029102EFB}"_guid;
inline constexpr CLSID CLSID_CoMeter = "{6C016881-21BE-11D4-9E2E-00E029102EFB}"_guid;
inline constexpr IID IID_IConnection = IConnection::Iid;
inline constexpr IID IID_IAboutMeter = IAboutMeter::Iid;
inline constexpr IID IID_ISetup = ISetup::Iid;
inline constexpr IID IID_IDownload = IDownload::Iid;
inline constexpr IID IID_IReset = IReset::Iid;

} // namespace VELMETERLib
