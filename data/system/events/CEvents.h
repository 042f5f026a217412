#pragma once
// The events area of the system data object: names of the catalogued events
// in the user's language. The names are loaded from the satellite bundle once
// per process and kept until the last system data object goes.
#include <cstdint>
#include <string>
#include <vector>

#include "VelOrviaData/VelOrviaDataTypes.h"
#include "locale/SatelliteText.h"

namespace OrviaData {

class CEvents {
public:
    struct EventName {
        VELORVIADATALib::_E_EVENT event;
        std::string name;
    };

    // The named events (0 and up) in catalogue order.
    HRESULT GetAllEvents(const TextLookup& texts, std::vector<EventName>& events);
    // The name of any catalogued event, unnamed ones included;
    // E_ODT_UNKNOWN_EVENT for a value that is no event.
    HRESULT GetEventName(const TextLookup& texts, std::int32_t event, std::string& name);

    // Drops the process-wide name cache (the last system data object is gone).
    static void FreeCache();

private:
    static const std::vector<std::string>& Names(const TextLookup& texts);
};

} // namespace OrviaData
