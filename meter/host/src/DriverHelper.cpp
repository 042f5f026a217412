/*
 * Runs the helper process and carries requests to it over a socket pair. The typed methods build a
 * request that begins with its operation, pass it to Call and decode the reply in the order the
 * helper wrote it. Call starts a helper when none is running, answers progress frames and returns
 * the first other frame; a broken exchange ends in Stop and HelperFault. A new helper is started
 * without arguments and knows no driver, so Load has to come again after a fault. The socket
 * carries one exchange at a time and nothing here locks it, so calls must not overlap.
 */
#include "DriverHelper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <system_error>

#include "HelperWire.h"
#include "platform/sys/BrokenPipes.h"
#include "platform/sys/ProgramEnd.h"
#include "VelComConException.h"

namespace velcom32 {

namespace {

// The descriptor on which the helper finds its end of the socket pair; it gets no argument naming
// it, so both programs must agree on the number.
constexpr int kHelperSocket = 3;

// A request message that starts with its operation.
WireWriter Request(HelperOp op)
{
    WireWriter request;
    request.U8(static_cast<std::uint8_t>(op));
    return request;
}

// Whether the socket turned readable within `timeoutMs` (-1: no limit), or
// the program's end was announced meanwhile.
bool PollReadable(int socket, int timeoutMs)
{
    pollfd wanted[] = {{socket, POLLIN, 0}, {platform::sys::ProgramEndDescriptor(), POLLIN, 0}};
    int ready = 0;
    // An interrupted poll starts over with the full timeout, so the wait can last longer than
    // `timeoutMs`.
    while ((ready = ::poll(wanted, 2, timeoutMs)) < 0 && errno == EINTR) {
    }
    // True also for the program's end, which is why Receive checks for that before it reads. Only
    // a timeout gives false.
    return ready != 0;
}

} // namespace

DriverHelper::~DriverHelper() { Stop(); }

void DriverHelper::Start()
{
    int pair[2];
    // Close-on-exec keeps the host's end out of the helper. If the helper held a copy of it,
    // closing the socket in Stop would not show as an end of stream, and Stop would wait for ever.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        throw std::system_error(errno, std::generic_category(), "socketpair");
    }
    // Built before the fork, so the child allocates no memory for it between fork and exec.
    const std::string program = binDir_ + "/VelDrvHost";
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(pair[0]);
        ::close(pair[1]);
        throw std::system_error(error, std::generic_category(), "fork");
    }
    if (pid == 0) {
        // The helper handles broken pipes as any program does, whatever the host chose.
        platform::sys::DefaultBrokenPipesForChild();
        // dup2 clears close-on-exec on the copy the helper keeps.
        if (::dup2(pair[1], kHelperSocket) < 0) {
            ::_exit(127);
        }
        ::execl(program.c_str(), "VelDrvHost", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pair[1]);
    // Set only once the fork has succeeded, so a failed start leaves Running() false and the next
    // request tries again.
    socket_ = pair[0];
    pid_ = pid;
}

std::string DriverHelper::Call(const std::string& request, const Progress& progress)
{
    if (!Running()) {
        // The program is ending: no driver is loaded for it any more.
        if (platform::sys::ProgramEndAnnounced()) throw HelperFault();
        Start();
    }
    std::string reply;
    if (!SendMessage(socket_, request)) {
        Stop();
        throw HelperFault();
    }
    for (;;) {
        // An empty message has no frame byte and therefore counts as a fault, like a closed
        // socket.
        if (!Receive(reply, progress.stepper) || reply.empty()) {
            Stop();
            throw HelperFault();
        }
        WireReader frame(reply);
        if (static_cast<HelperFrame>(frame.U8()) != HelperFrame::Progress) {
            return reply.substr(1);
        }
        const auto message = static_cast<std::uint32_t>(frame.I32());
        const auto wParam = static_cast<std::uintptr_t>(frame.I64());
        const auto lParam = static_cast<std::intptr_t>(frame.I64());
        const JX_PROGRESSSINK* sink = progress.relay;
        WireWriter answer;
        // Each progress frame is answered before the next message is read, with 0 when there is no
        // sink to ask.
        answer.I64(sink && sink->send ? sink->send(sink->context, message, wParam, lParam) : 0);
        if (!SendMessage(socket_, answer.Bytes())) {
            Stop();
            throw HelperFault();
        }
    }
}

// Without a stepper or a wait function it blocks until a message or the program's end. With a
// stepper, each wait that runs out moves the bar one step: a reply that comes during the fourth
// wait has seen three steps.
bool DriverHelper::Receive(std::string& bytes, ProgressStepper* stepper)
{
    if (stepper) {
        const ReplyWait& wait = wait_ ? wait_ : ReplyWait(PollReadable);
        while (!wait(socket_, ProgressStepper::kStepMs)) {
            stepper->Step();
        }
    } else if (!wait_) {
        PollReadable(socket_, -1);
    }
    // The program is ending: the helper is not waited for (its driver may be
    // waiting out a silent meter's time-outs) but ended, and the request
    // fails as one whose helper ended.
    if (platform::sys::ProgramEndAnnounced()) {
        // Killed here but reaped by the Stop that Call runs when this returns false.
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        return false;
    }
    return ReceiveMessage(socket_, bytes);
}

DriverHelper::LoadReply DriverHelper::Load(const std::string& driver)
{
    WireWriter request = Request(HelperOp::Load);
    request.Text(driver);
    const std::string bytes = Call(request.Bytes());
    WireReader reply(bytes);
    LoadReply answer;
    answer.number = reply.I16();
    answer.message = reply.Text();
    answer.loaderText = reply.Text();
    return answer;
}

DriverHelper::OnlineReply DriverHelper::GetMtrOnline(std::int16_t port, const std::string& driverName,
                                                     const std::string& meterName)
{
    WireWriter request = Request(HelperOp::GetMtrOnline);
    request.I16(port);
    request.Text(driverName);
    request.Text(meterName);
    const std::string bytes = Call(request.Bytes());
    WireReader reply(bytes);
    OnlineReply answer;
    answer.result = reply.I32();
    answer.driverName = reply.Text();
    answer.meterName = reply.Text();
    return answer;
}

DriverHelper::KeyReply DriverHelper::GetKey(std::int32_t value)
{
    WireWriter request = Request(HelperOp::GetKey);
    request.I32(value);
    const std::string bytes = Call(request.Bytes());
    WireReader reply(bytes);
    KeyReply answer;
    answer.result = reply.I32();
    answer.value = reply.I32();
    answer.identification = reply.Text();
    return answer;
}

DriverHelper::ErrorReply DriverHelper::ErrorCode()
{
    const std::string bytes = Call(Request(HelperOp::ErrorCode).Bytes());
    WireReader reply(bytes);
    ErrorReply answer;
    answer.result = reply.I32();
    answer.record.number = reply.I16();
    answer.record.classId = reply.I16();
    answer.record.systemError = reply.I32();
    return answer;
}

DriverHelper::MessageReply DriverHelper::GetErrorMsg()
{
    const std::string bytes = Call(Request(HelperOp::GetErrorMsg).Bytes());
    WireReader reply(bytes);
    MessageReply answer;
    answer.result = reply.I32();
    answer.message = reply.Text();
    return answer;
}

DriverReply DriverHelper::CallDriver(DriverCall call, const Progress& progress)
{
    // Set here whatever the caller put in, so the helper offers a window only when there is a
    // relay and the shape has a place for one.
    call.window = progress.relay != nullptr && TakesWindow(call.shape);
    WireWriter request = Request(HelperOp::CallDriver);
    call.Write(request);
    const std::string bytes = Call(request.Bytes(), progress);
    WireReader in(bytes);
    DriverReply reply = DriverReply::Read(in);
    // A reply that ends too early cannot be relied on for its status either, so this is checked
    // first and the helper is given up.
    if (in.Failed()) {
        Stop();
        throw HelperFault();
    }
    if (reply.status == JX_ERR_DLL_NOT_AVAILABLE) {
        throw VelComConException::FunctionNotAvailable();
    }
    // Any other status is reported as 107, the count outside the room. The helper stays running,
    // since the exchange itself was complete.
    if (reply.status != 0) {
        throw VelComConException::BufferTooSmall();
    }
    return reply;
}

DriverHelper::MeasReply DriverHelper::GetMeasData(std::int16_t parameterId, std::int16_t capacity,
                                                 std::int16_t days, std::int16_t mealFactor, std::int32_t flags)
{
    DriverCall call;
    call.shape = CallShape::MeasurementsOut;
    call.function = "JX_GetMeasData";
    call.item = parameterId;
    call.count = capacity;
    call.days = days;
    call.mealFactor = mealFactor;
    call.flags = flags;
    call.recordSize = sizeof(MEASUREMENTREC);
    // No progress is passed, so the driver gets window 0.
    const DriverReply reply = CallDriver(call);
    MeasReply answer;
    answer.result = reply.result;
    answer.days = reply.days;
    // Only whole records are kept; the division drops trailing bytes that do not make up one, and
    // the copy below uses the same count.
    answer.records.resize(reply.records.size() / sizeof(MEASUREMENTREC));
    std::memcpy(answer.records.data(), reply.records.data(), sizeof(MEASUREMENTREC) * answer.records.size());
    return answer;
}

void DriverHelper::Unload()
{
    // The program is ending: the helper is ended, its driver with it, not
    // asked (it may be waiting out a meter that does not answer).
    if (platform::sys::ProgramEndAnnounced()) {
        // The kill has to come before Stop, which waits for the process without a time limit.
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        Stop();
        return;
    }
    Call(Request(HelperOp::Unload).Bytes());
}

// The socket is closed before the wait because that is what tells the helper to end; the other way
// round, both sides would wait for each other. Resetting both members makes a second call, such as
// the destructor's, do nothing.
void DriverHelper::Stop()
{
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
    if (pid_ > 0) {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
}

} // namespace velcom32
