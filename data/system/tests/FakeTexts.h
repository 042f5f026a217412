#pragma once
// A satellite string table for tests: every identifier answers "T<id>" unless
// the test removes or overrides it.
#include <map>
#include <optional>
#include <set>
#include <string>

#include "locale/SatelliteText.h"

namespace OrviaData::testing {

struct FakeTexts {
    std::map<std::uint32_t, std::string> overrides;
    std::set<std::uint32_t> missing;

    TextLookup Lookup() const
    {
        return [this](std::uint32_t id) -> std::optional<std::string> {
            if (missing.count(id)) return std::nullopt;
            if (auto it = overrides.find(id); it != overrides.end()) return it->second;
            return "T" + std::to_string(id);
        };
    }
};

} // namespace OrviaData::testing
