#pragma once
// Which meter is connected: its model and serial number, and the number of
// pump profiles it holds (for the set-up reading).
#include <cstdint>

#include "platform/com/Bstr.h"
#include "platform/com/HResult.h"

namespace velmeter {

class CMeterConfig {
public:
    // Both texts as the driver gives them; both null after a failure.
    HRESULT GetMeterIdent(BSTR* ppszModel, BSTR* ppszSerialNo);
    // S_MTR_NOT_SUPPORTED (and 0) for a meter without pump profiles.
    HRESULT GetMaxPumpProfiles(std::int16_t* pMaxProfiles);
};

} // namespace velmeter
