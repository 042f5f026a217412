#pragma once
// The insulins area of the system data object: names and abbreviations of
// the catalogued insulin types in the user's language (loaded once per
// process), the insulins the Glimra Tessera meter can hold, and the mapping
// of old insulin values.
#include <cstdint>
#include <string>
#include <vector>

#include "VelOrviaData/VelOrviaDataTypes.h"
#include "locale/SatelliteText.h"

namespace OrviaData {

class CInsulins {
public:
    struct InsulinName {
        VELORVIADATALib::_E_INSULIN insulin;
        std::string name;
        std::string abbr;
    };

    // All insulins in catalogue order.
    HRESULT GetAllInsulins(const TextLookup& texts, std::vector<InsulinName>& insulins);
    // Those the Glimra Tessera meter can hold, in catalogue order.
    HRESULT GetTesseraMeterSpecificInsulins(const TextLookup& texts, std::vector<InsulinName>& insulins);
    // Name and abbreviation; old values are converted first. E_ODT_INVALID_ARG
    // for a value that is no insulin.
    HRESULT GetInsulinName(const TextLookup& texts, std::int32_t insulin, std::string& name, std::string& abbr);
    // S_OK when the Tessera meter can hold the insulin, S_FALSE otherwise.
    HRESULT IsTesseraSupportedInsulin(std::int32_t insulin) const;
    HRESULT ConvertOldInsulin(std::int32_t& insulin) const;

    static void FreeCache();

private:
    static const std::vector<InsulinName>& Cache(const TextLookup& texts);
};

} // namespace OrviaData
