#pragma once
// The host's side of the helper process VelDrvHost: started at the first
// request over a socket pair, asked one request at a time. When the helper
// dies inside a request, the request throws HelperFault and the helper is
// forgotten; the next request starts a fresh one.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "DriverCall.h"
#include "ProgressStepper.h"
#include "drivers/api/JxDriverApi.h"

namespace velcom32 {

// The helper ended during a request (a driver crashed).
class HelperFault : public std::runtime_error {
public:
    HelperFault() : std::runtime_error("The driver helper ended during a call") {}
};

// How a call's progress reaches the caller: the driver's own messages
// relayed to `relay` (the driver gets a window of the helper's), or, with
// `stepper`, the bar stepped every 250 ms until the reply while the driver
// gets window 0. Both null: the driver gets window 0.
struct CallProgress {
    const JX_PROGRESSSINK* relay = nullptr;
    ProgressStepper* stepper = nullptr;
};

class DriverHelper {
public:
    // `binDir` holds VelDrvHost and the drivers it may load.
    explicit DriverHelper(std::string binDir) : binDir_(std::move(binDir)) {}
    ~DriverHelper();
    DriverHelper(const DriverHelper&) = delete;
    DriverHelper& operator=(const DriverHelper&) = delete;

    struct LoadReply {
        std::int16_t number = 0; // 0, or the class-5 number of the refusal or load failure
        std::string message;
        std::string loaderText; // the loader's own text, for the log
    };
    struct OnlineReply {
        std::int32_t result = 1;
        std::string driverName;
        std::string meterName;
    };
    struct KeyReply {
        std::int32_t result = 1;
        std::int32_t value = 0;
        std::string identification;
    };
    struct ErrorReply {
        std::int32_t result = 1;
        ERRORREC record{};
    };
    struct MeasReply {
        std::int32_t result = 1;
        std::int16_t days = 0;
        std::vector<MEASUREMENTREC> records; // the driver's count of them
    };
    struct MessageReply {
        std::int32_t result = 1;
        std::string message;
    };

    // Loads and binds the driver registered as `driver` (checked against Bin/).
    LoadReply Load(const std::string& driver);
    OnlineReply GetMtrOnline(std::int16_t port, const std::string& driverName, const std::string& meterName);
    KeyReply GetKey(std::int32_t value);
    ErrorReply ErrorCode();
    MessageReply GetErrorMsg();
    using Progress = CallProgress;
    // Calls a driver function in the helper. Throws VelComConException 105
    // when the driver lacks the function, 107 when it answers a count above
    // the room it was given or below 0 (nothing of its answer is kept).
    DriverReply CallDriver(DriverCall call, const Progress& progress = {});
    // JX_GetMeasData with room for `capacity` records (the driver is told
    // that count); as CallDriver.
    MeasReply GetMeasData(std::int16_t parameterId, std::int16_t capacity, std::int16_t days, std::int16_t mealFactor,
                          std::int32_t flags);
    // Takes the driver offline when it is online and unloads it.
    void Unload();

    // Sends one request and returns the reply, answering the progress
    // frames that come before it.
    std::string Call(const std::string& request, const Progress& progress = {});
    // Waits up to `timeoutMs` for the helper's next message; true when one is
    // there. Tests put a virtual clock behind it.
    using ReplyWait = std::function<bool(int socket, int timeoutMs)>;
    void SetReplyWait(ReplyWait wait) { wait_ = std::move(wait); }
    bool Running() const { return socket_ >= 0; }
    // The helper's process id while it runs, else -1.
    pid_t ProcessId() const { return pid_; }
    // Closes the socket (the helper unloads its driver and ends) and waits for it.
    void Stop();

private:
    void Start();
    // The helper's next message, stepping the bar while it is not there.
    bool Receive(std::string& bytes, ProgressStepper* stepper);

    std::string binDir_;
    int socket_ = -1;
    pid_t pid_ = -1;
    ReplyWait wait_;
};

} // namespace velcom32
