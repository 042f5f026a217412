#include "DriverHelper.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>

#include "HelperWire.h"
#include "VelComConException.h"

namespace velcom32 {

namespace {

constexpr int kHelperSocket = 3;

// A request message that starts with its operation.
WireWriter Request(HelperOp op)
{
    WireWriter request;
    request.U8(static_cast<std::uint8_t>(op));
    return request;
}

} // namespace

DriverHelper::~DriverHelper() { Stop(); }

void DriverHelper::Start()
{
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        throw std::system_error(errno, std::generic_category(), "socketpair");
    }
    const std::string program = binDir_ + "/VelDrvHost";
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(pair[0]);
        ::close(pair[1]);
        throw std::system_error(error, std::generic_category(), "fork");
    }
    if (pid == 0) {
        // dup2 clears close-on-exec on the copy the helper keeps.
        if (::dup2(pair[1], kHelperSocket) < 0) {
            ::_exit(127);
        }
        ::execl(program.c_str(), "VelDrvHost", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pair[1]);
    socket_ = pair[0];
    pid_ = pid;
}

std::string DriverHelper::Call(const std::string& request)
{
    if (!Running()) {
        Start();
    }
    std::string reply;
    if (!SendMessage(socket_, request) || !ReceiveMessage(socket_, reply)) {
        Stop();
        throw HelperFault();
    }
    return reply;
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

DriverHelper::MeasReply DriverHelper::GetMeasData(std::int16_t parameterId, std::int16_t capacity,
                                                 std::int16_t days, std::int16_t mealFactor, std::int32_t flags)
{
    WireWriter request = Request(HelperOp::GetMeasData);
    request.I16(parameterId);
    request.I16(capacity);
    request.I16(days);
    request.I16(mealFactor);
    request.I32(flags);
    const std::string bytes = Call(request.Bytes());
    WireReader reply(bytes);
    const std::int16_t status = reply.I16();
    if (status == JX_ERR_DLL_NOT_AVAILABLE) {
        throw VelComConException::FunctionNotAvailable();
    }
    if (status != 0) {
        throw VelComConException::BufferTooSmall();
    }
    MeasReply answer;
    answer.result = reply.I32();
    const std::int16_t count = reply.I16();
    answer.days = reply.I16();
    if (answer.result == 0) {
        answer.records.resize(static_cast<std::size_t>(count));
        reply.Copy(answer.records.data(), sizeof(MEASUREMENTREC) * answer.records.size());
    }
    if (reply.Failed()) {
        Stop();
        throw HelperFault();
    }
    return answer;
}

void DriverHelper::Unload()
{
    Call(Request(HelperOp::Unload).Bytes());
}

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
