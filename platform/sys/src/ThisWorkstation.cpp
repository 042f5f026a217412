#include "platform/sys/ThisWorkstation.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace platform::sys {

namespace {

std::string firstLine(const char* path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

Workstation ThisWorkstation()
{
    // Neither changes while the process runs.
    static const std::string bootId = firstLine("/proc/sys/kernel/random/boot_id");
    static const std::string machineId = [] {
        const std::string id = firstLine("/etc/machine-id");
        return id.empty() ? firstLine("/var/lib/dbus/machine-id") : id;
    }();
    Workstation self;
    self.bootId = bootId;
    if (const char* stand = std::getenv("BEACON_TEST_WORKSTATION"); stand && *stand) {
        self.name = stand;
        self.machineId = std::string("test-") + stand;
        return self;
    }
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) self.name = host;
    self.machineId = machineId;
    return self;
}

std::optional<std::uint64_t> ProcessStartTicks(int pid)
{
    if (pid <= 0) return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name, in parentheses, may hold spaces and parentheses: the fields follow the last ')'.
    const auto end = stat.rfind(')');
    if (end == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(end + 1));
    std::string field;
    // A process that ended but was not yet waited for (state Z) runs no more.
    if (!(fields >> field) || field == "Z") return std::nullopt;
    // Field 22, the start time; the fields after the name begin at 3.
    for (int i = 4; i <= 22; ++i)
        if (!(fields >> field)) return std::nullopt;
    try {
        return std::stoull(field);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace platform::sys
