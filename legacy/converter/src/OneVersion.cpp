/*
 * Repeats the caller's read until the database reports that its held table versions belong
 * together, or until about ten seconds have passed.
 */
#include "OneVersion.h"

#include <chrono>
#include <thread>

#include "platform/legacydb/EngineCodes.h"

namespace VelKjfConv {

int ReadOneVersion(platform::legacydb::LegacyDatabase& database, const std::function<int()>& read,
                   std::string& message) {
    constexpr auto kPatience = std::chrono::seconds(10);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    database.HoldVersions(true);
    for (;;) {
        const int rc = read();
        // A failed read ends the loop at once with its own code; `message` is then left to `read`.
        if (rc != platform::legacydb::kOk || database.VersionsCurrent()) return rc;
        database.ForgetVersions();
        // Tested only after a pass, so a slow read with current versions still succeeds.
        if (std::chrono::steady_clock::now() > deadline) {
            message = "the tables are committed to faster than they can be read";
            return platform::legacydb::kErrLocked;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace VelKjfConv
