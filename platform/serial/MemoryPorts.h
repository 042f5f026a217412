#pragma once
// In-memory endpoints offered to Port::open inside one process, so that code
// which opens "COMn" by name (a meter driver loaded as a library) can run on
// the in-memory pair and its virtual clock. A port whose device path (from
// BEACON_COM<n> or the machine hive's map) is "memory:<name>" opens the
// endpoint this process published under <name>. No device path starts with
// "memory:" and only tests publish endpoints, so anywhere else such a path is
// simply not found.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/serial/Link.h"
#include "platform/serial/MemoryLink.h"

namespace platform::serial {

inline constexpr std::string_view kMemoryPathPrefix = "memory:";

class MemoryPorts {
public:
    // Offers link under name until withdrawn (a second offer replaces the
    // first). Opened like a device: by one port at a time, again after it closed.
    static void publish(const std::string& name, std::shared_ptr<MemoryLink> link);
    // Takes the offer back; a port still open on it keeps working.
    static void withdraw(const std::string& name);

    static bool isMemoryPath(const std::string& path) { return path.starts_with(kMemoryPathPrefix); }
    // The link behind a "memory:<name>" path; null with lastError 2 when nothing
    // is published under name, 5 while another port has it open.
    static std::unique_ptr<Link> open(const std::string& path, uint32_t& lastError);
};

} // namespace platform::serial
