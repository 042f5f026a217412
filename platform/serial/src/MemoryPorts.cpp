/*
 * Keeps a process-wide table of named in-memory links and hands each out to one port at a time.
 * Opening marks the endpoint busy and returns a wrapper that forwards calls to the link;
 * destroying the wrapper frees the endpoint again. One mutex guards the table and the busy flags,
 * but not the traffic on the links.
 */
#include "platform/serial/MemoryPorts.h"

#include <map>
#include <mutex>

namespace platform::serial {
namespace {

// Shared by the table and the wrapper, so a withdrawn endpoint and its link live on until the port
// closes.
struct Endpoint {
    std::shared_ptr<MemoryLink> link;
    bool open = false;
};

// The endpoints of this process. One instance for every module that opens
// ports, which is why this layer is a shared library.
struct Registry {
    std::mutex mutex;
    // std::less<> allows lookup by string_view, without building a string from the path's tail.
    std::map<std::string, std::shared_ptr<Endpoint>, std::less<>> endpoints;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// A port's hold on a published endpoint: passes every call on and frees the
// endpoint for the next open when the port closes.
class OpenEndpoint final : public Link {
public:
    // endpoint_ must be declared before link_, since link_ is bound through it. The published link
    // must not be null.
    explicit OpenEndpoint(std::shared_ptr<Endpoint> endpoint) : endpoint_(std::move(endpoint)), link_(*endpoint_->link)
    {}
    ~OpenEndpoint() override
    {
        // The mutex is not recursive, so a wrapper must not be destroyed by code already holding
        // it.
        std::lock_guard lock(registry().mutex);
        endpoint_->open = false;
    }

    bool apply(const LineSettings& settings) override { return link_.apply(settings); }
    size_t readAvailable(uint8_t* buffer, size_t size) override { return link_.readAvailable(buffer, size); }
    bool waitReadable(int64_t timeoutMs) override { return link_.waitReadable(timeoutMs); }
    size_t write(const uint8_t* data, size_t size) override { return link_.write(data, size); }
    void setModemLines(bool dtr, bool rts) override { link_.setModemLines(dtr, rts); }
    uint32_t modemStatus() override { return link_.modemStatus(); }
    QueueCounts queues() override { return link_.queues(); }
    void purge(bool input, bool output) override { link_.purge(input, output); }
    bool setBreak(bool on) override { return link_.setBreak(on); }
    uint32_t takeLineErrors() override { return link_.takeLineErrors(); }
    int64_t nowMs() override { return link_.nowMs(); }
    void sleepMs(uint32_t ms) override { link_.sleepMs(ms); }

private:
    std::shared_ptr<Endpoint> endpoint_;
    MemoryLink& link_;
};

} // namespace

void MemoryPorts::publish(const std::string& name, std::shared_ptr<MemoryLink> link)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // A fresh Endpoint rather than a changed one: a port still open on the old offer clears only
    // the old flag, and the new offer can be opened right away.
    r.endpoints[name] = std::make_shared<Endpoint>(Endpoint{std::move(link), false});
}

void MemoryPorts::withdraw(const std::string& name)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.endpoints.erase(name);
}

std::unique_ptr<Link> MemoryPorts::open(const std::string& path, uint32_t& lastError)
{
    // Stands for both early returns below: a path without the prefix and an unknown name.
    lastError = ERROR_FILE_NOT_FOUND;
    if (!isMemoryPath(path)) return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // "memory:meter1" is looked up as "meter1".
    const auto it = r.endpoints.find(std::string_view(path).substr(kMemoryPathPrefix.size()));
    if (it == r.endpoints.end()) return nullptr;
    if (it->second->open) {
        lastError = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    // Set under the same lock as the test above, so two threads cannot both get the endpoint.
    it->second->open = true;
    lastError = 0;
    return std::make_unique<OpenEndpoint>(it->second);
}

} // namespace platform::serial
