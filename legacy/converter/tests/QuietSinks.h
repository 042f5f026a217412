#pragma once
// Sinks for runs without a window: the overwrite question answered Yes, no
// cancel, the bar and counters ignored; every message goes to `shown`.
#include <functional>
#include <string>

#include "ConversionRun.h"

namespace VelKjfConv::testing {

inline RunSinks QuietSinks(std::function<void(const std::string& message)> shown,
                           std::function<void(const std::string& line)> log = {}) {
    return {[shown](int n, const std::vector<std::string>&) { shown("text " + std::to_string(n)); },
            [shown](const std::string& text) { shown(text); },
            [] { return true; },
            [](int) {},
            [](std::int64_t, std::int64_t) {},
            [](std::int64_t) {},
            [](const std::string&, int) {},
            [] { return false; },
            log ? log : [](const std::string&) {}};
}

} // namespace VelKjfConv::testing
