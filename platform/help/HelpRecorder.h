#pragma once
// Records the help calls made while it lives instead of opening help, and
// puts the previous handler back afterwards. For tests.
#include "platform/help/Help.h"

#include <vector>

namespace platform::help {

class HelpRecorder {
public:
    HelpRecorder()
        : previous_(SetHelpHandler([this](const HelpCall& call) { calls_.push_back(call); }))
    {
    }
    ~HelpRecorder() { SetHelpHandler(std::move(previous_)); }
    HelpRecorder(const HelpRecorder&) = delete;
    HelpRecorder& operator=(const HelpRecorder&) = delete;

    const std::vector<HelpCall>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }

private:
    std::vector<HelpCall> calls_;
    HelpHandler previous_;
};

} // namespace platform::help
