#pragma once
// The error every failing chart call throws; the chart window turns it into
// its render failure.
#include <stdexcept>
#include <string>

namespace platform::chart {

class ChartError : public std::runtime_error {
public:
    explicit ChartError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace platform::chart
