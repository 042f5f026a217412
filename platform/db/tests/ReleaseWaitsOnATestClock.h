#pragma once
// What a hold's release waits for a medium or a share that keeps failing
// passes, for a scope, on a clock of the test's own that its waits move on
// (DatabaseHold::useClock and useSleep): no test waits it out. Process-wide,
// and kept by the processes a test forks meanwhile.
#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/db/DatabaseHold.h"

namespace platform::db::testing {

class ReleaseWaitsOnATestClock {
public:
    ReleaseWaitsOnATestClock()
    {
        DatabaseHold::useClock(now);
        DatabaseHold::useSleep(wait);
    }
    ~ReleaseWaitsOnATestClock()
    {
        DatabaseHold::useSleep(nullptr);
        DatabaseHold::useClock(nullptr);
    }
    ReleaseWaitsOnATestClock(const ReleaseWaitsOnATestClock&) = delete;
    ReleaseWaitsOnATestClock& operator=(const ReleaseWaitsOnATestClock&) = delete;

private:
    static inline std::atomic<std::int64_t> waited_{0}; // nanoseconds
    static std::chrono::steady_clock::time_point now()
    {
        return std::chrono::steady_clock::now() + std::chrono::nanoseconds(waited_.load());
    }
    static void wait(std::chrono::steady_clock::duration pause)
    {
        waited_ += std::chrono::duration_cast<std::chrono::nanoseconds>(pause).count();
    }
};

} // namespace platform::db::testing
