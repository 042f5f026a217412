/*
 * Each handler only appends to a log owned by the test, so the order of entries shows which
 * targets ran and when. The log is held by reference and must outlive the target.
 */
#pragma once
// A command target whose handlers write "name:id" into a shared log, for the
// routing tests.
#include "platform/ui/CCmdTarget.h"

#include <functional>
#include <string>
#include <vector>

namespace routing_testing {

using platform::ui::CCmdUI;

class LoggingTarget : public platform::ui::CCmdTarget {
public:
    LoggingTarget(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    // A single command is a range of one, so both forms log through the same handler.
    void Handle(UINT id) { HandleRange(id, id); }
    void HandleRange(UINT first, UINT last)
    {
        // The id logged is the one that arrived, not the start of the range.
        MapCommandRange(first, last, [this](UINT id) { log_.push_back(name_ + ":" + std::to_string(id)); });
    }
    void Update(UINT id, std::function<void(CCmdUI&)> handler) { MapUpdate(id, std::move(handler)); }
    void UpdateRange(UINT first, UINT last, std::function<void(CCmdUI&)> handler)
    {
        MapUpdateRange(first, last, std::move(handler));
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

} // namespace routing_testing
