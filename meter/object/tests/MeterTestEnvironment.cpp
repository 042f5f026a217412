/*
 * Builds the surroundings a meter test runs in and reads back what the code under test left there.
 * The constructor creates the Bin folder, enters the root in the registry and gives all four ports
 * a missing path; a test then calls Ports or Port to put a line behind the ones it needs.
 * Afterwards Received drains a pseudo-terminal and Log cuts the error log into entries at the
 * fixed clock's stamp.
 */
#include "MeterTestEnvironment.h"

#include <cstdlib>
#include <filesystem>

#include "platform/registry/RegKey.h"

namespace velmeter::testsupport {

namespace {

// Has to agree with the time given to clock_ in the constructor, because Log finds entries by this
// exact text and would return none for another time.
const char* const kStamp = "12/14/2026\t09:30:00\t";

std::string ComVariable(int port) { return "BEACON_COM" + std::to_string(port); }

} // namespace

MeterTestEnvironment::MeterTestEnvironment() : clock_(platform::sys::MakeDate(2026, 12, 14, 9, 30, 0))
{
    std::filesystem::create_directories(root_.File("Bin"));
    platform::registry::RegPutString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\Beacon\\CurrentVersion\\TargetDir",
                                     "PATH", root_.Path());
    // Overwrites port variables inherited from the shell, so a test starts with no port present.
    Ports({});
}

MeterTestEnvironment::~MeterTestEnvironment()
{
    // The variables may name pseudo-terminals that end with this object, so they are removed from
    // the process too.
    for (int port = 1; port <= 4; ++port) ::unsetenv(ComVariable(port).c_str());
}

void MeterTestEnvironment::Ports(const std::set<int>& present)
{
    // Starts afresh on each call: earlier pseudo-terminals are closed, and a path set through Port
    // is replaced as well.
    ptys_.clear();
    for (int port = 1; port <= 4; ++port) {
        if (present.count(port)) {
            ptys_[port] = std::make_unique<platform::serial::PseudoTerminal>();
            Port(port, ptys_[port]->devicePath());
        } else {
            Port(port, root_.File("no-such-port-" + std::to_string(port)));
        }
    }
}

void MeterTestEnvironment::Port(int port, const std::string& devicePath) const
{
    ::setenv(ComVariable(port).c_str(), devicePath.c_str(), 1);
}

std::size_t MeterTestEnvironment::Received(int port) const
{
    const auto it = ptys_.find(port);
    if (it == ptys_.end()) return 0;
    // The loop reads until nothing is left, so a second call counts only the bytes that came in
    // between.
    std::size_t total = 0;
    std::uint8_t buffer[256];
    while (const std::size_t n = it->second->read(buffer, sizeof buffer, 0)) total += n;
    return total;
}

std::vector<std::string> MeterTestEnvironment::Log() const
{
    const std::string text = beacon::testing::ReadFile(root_.File("Bin/ErrorLog.txt"));
    std::vector<std::string> entries;
    const std::string stamp = kStamp;
    for (std::size_t at = text.find(stamp); at != std::string::npos;) {
        const std::size_t start = at + stamp.size();
        const std::size_t next = text.find(stamp, start);
        // An entry runs to the next stamp and not to the end of the line, so a message of several
        // lines stays whole.
        std::string entry = text.substr(start, next == std::string::npos ? std::string::npos : next - start);
        if (!entry.empty() && entry.back() == '\n') entry.pop_back();
        entries.push_back(entry);
        at = next;
    }
    return entries;
}

} // namespace velmeter::testsupport
