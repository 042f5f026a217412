/*
 * Answers the host's requests against one loaded driver library. Handle decodes the operation byte
 * and the arguments behind it, then answers by itself or through Load, CallDriver or Unload; the
 * fields of a reply must be read in the order they are written here. Load has to succeed before a
 * request can reach a driver, because it fills library_ and the function pointers the other
 * methods share. CallDriver reaches further driver functions by name, and Relay lets a driver
 * report progress to the host in the middle of such a call.
 */
#include "HelperSession.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "DriverCall.h"
#include "DriverPath.h"
#include "GuardedBuffer.h"
#include "HelperWire.h"
#include "VelComConException.h"

namespace velcom32 {

namespace {

// The loader's failures as the host reports them (200 + reason).
int LoadReason(DWORD error)
{
    // A loader error without a case of its own is reported as reason 0, so a new reason needs a
    // case here to be told apart.
    switch (error) {
    case ERROR_MOD_NOT_FOUND:
        return 2;
    case ERROR_ACCESS_DENIED:
        return 5;
    case ERROR_BAD_EXE_FORMAT:
        return 11;
    case ERROR_PROC_NOT_FOUND:
        return 20;
    default:
        return 0;
    }
}

// A driver function of the shape the call names.
template <class F>
F As(void* function)
{
    // The cast checks nothing: the shape sent by the host decides the signature, and a function
    // called through the wrong one is undefined behaviour.
    return reinterpret_cast<F>(function);
}

// A zero-filled text buffer whose last byte stays zero whatever the driver writes.
std::string TextOf(std::vector<char>& buffer)
{
    // back() needs a buffer of at least one byte. The text returned ends at the first zero, so
    // bytes behind it are dropped.
    buffer.back() = '\0';
    return std::string(buffer.data());
}

} // namespace

// Finds the function by name, copies the records into guarded memory, calls through the signature
// that call.shape selects and packs the outcome. A refusal sets reply.status and leaves the other
// fields at their defaults.
std::string HelperSession::CallDriver(const DriverCall& call)
{
    WireWriter out;
    DriverReply reply;
    void* function = library_.IsLoaded() ? library_.Symbol(call.function.c_str()) : nullptr;
    const std::size_t recordBytes = static_cast<std::size_t>(call.recordSize) * static_cast<std::size_t>(call.count);
    // A negative count becomes a huge size in the product above, so it must be refused before the
    // buffer is allocated. Incoming records must also fit: with recordSize 10 and count 3 the room
    // is 30 bytes, so 30 bytes pass and 31 are refused.
    if (!function || call.count < 0 || call.records.size() > recordBytes) {
        reply.status = function ? JX_ERR_DLL_BUFFER_TOO_SMALL : JX_ERR_DLL_NOT_AVAILABLE;
        reply.Write(out);
        return out.Bytes();
    }
    // Room behind the copied records stays zero. With a room of zero bytes the pointer leads to
    // the guard page itself.
    GuardedBuffer buffer(recordBytes);
    char* records = buffer.Data();
    call.records.copy(records, call.records.size());
    std::vector<char> text(JX_TEXT_BUFFER_SIZE, '\0');
    // Copying one byte less than the buffer holds keeps the final zero that the ItemTextIn
    // functions need to find the end.
    call.text.copy(text.data(), text.size() - 1);
    // The driver gets the address of this local sink, because a pointer from the host's process
    // means nothing here. It lives on this stack frame and is gone once CallDriver returns.
    const JX_PROGRESSSINK relay{this, &HelperSession::Relay};
    const JX_HWND window = call.window ? reinterpret_cast<JX_HWND>(&relay) : 0;
    const std::int16_t size = static_cast<std::int16_t>(call.recordSize);
    std::int16_t count = call.count;
    std::int16_t days = call.days;
    std::int32_t result = 1;
    switch (call.shape) {
    case CallShape::Item:
        result = As<std::int32_t (*)(std::int16_t)>(function)(call.item);
        break;
    case CallShape::ItemTextOut:
        result = As<std::int32_t (*)(std::int16_t, char*)>(function)(call.item, text.data());
        break;
    case CallShape::ItemTextIn:
        result = As<std::int32_t (*)(std::int16_t, const char*)>(function)(call.item, text.data());
        break;
    // These functions are told the size of one record but not how many fit.
    case CallShape::SizedRecordsOut:
    case CallShape::SizedRecordsIn:
        result = As<std::int32_t (*)(std::int16_t, char*)>(function)(size, records);
        break;
    case CallShape::SizedCountedOut:
        result = As<std::int32_t (*)(std::int16_t, char*, std::int16_t*)>(function)(size, records, &count);
        break;
    case CallShape::SizedCountedIn:
        result = As<std::int32_t (*)(std::int16_t, char*, std::int16_t)>(function)(size, records, count);
        break;
    case CallShape::ProfileRecordsOut:
    case CallShape::ProfileRecordsIn:
        result = As<std::int32_t (*)(std::int16_t, std::int16_t, char*)>(function)(call.item, count, records);
        break;
    case CallShape::CountRecordsOut:
    case CallShape::CountRecordsIn:
        result = As<std::int32_t (*)(std::int16_t, char*)>(function)(count, records);
        break;
    case CallShape::HistoryOut:
        result = As<std::int32_t (*)(std::int16_t*, char*, JX_HWND)>(function)(&count, records, window);
        break;
    // The one shape that lets the driver change days; for the others the reply carries back the
    // value that came in.
    case CallShape::MeasurementsOut:
        result = As<PFN_JX_GetMeasData>(function)(call.item, &count, &days, reinterpret_cast<MEASUREMENTREC*>(records),
                                                  call.mealFactor, window, call.flags);
        break;
    case CallShape::MeasurementsIn:
        result = As<PFN_JX_PutMeasData>(function)(call.item, count, reinterpret_cast<MEASUREMENTREC*>(records),
                                                  call.mealFactor, window);
        break;
    }
    // If 100 records were asked for and the driver reports 120, the copy below would run past the
    // buffer, so the call is refused. Shapes that pass count by value, or not at all, leave it as
    // asked.
    if (count < 0 || count > call.count) {
        reply.status = JX_ERR_DLL_BUFFER_TOO_SMALL;
        reply.Write(out);
        return out.Bytes();
    }
    reply.result = result;
    reply.count = count;
    reply.days = days;
    reply.text = TextOf(text);
    // Records go back after a successful read only. Where the driver reports no count, this is the
    // whole room, including entries it left at zero.
    if (result == 0 && ReadsRecords(call.shape)) {
        reply.records.assign(records, static_cast<std::size_t>(call.recordSize) * static_cast<std::size_t>(count));
    }
    reply.Write(out);
    return out.Bytes();
}

// Runs inside a driver call and uses the same socket as the requests, so the exchange is nested:
// the host must answer this Progress frame before it gets the reply to the call. The driver waits
// here, and the host's answer becomes the return value.
std::intptr_t HelperSession::Relay(void* session, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    const int socket = static_cast<HelperSession*>(session)->hostSocket_;
    WireWriter frame;
    frame.U8(static_cast<std::uint8_t>(HelperFrame::Progress));
    frame.I32(static_cast<std::int32_t>(message));
    frame.I64(static_cast<std::int64_t>(wParam));
    frame.I64(static_cast<std::int64_t>(lParam));
    std::string answer;
    // _exit runs no destructors, so ~HelperSession does not enter the driver again while its own
    // call is still on the stack.
    if (!SendMessage(socket, frame.Bytes()) || !ReceiveMessage(socket, answer)) {
        // The host has gone: nobody waits for this call any more.
        ::_exit(0);
    }
    WireReader in(answer);
    return static_cast<std::intptr_t>(in.I64());
}

HelperSession::~HelperSession() { Unload(); }

// An operation byte that matches no case leaves the writer untouched, so the reply is empty.
std::string HelperSession::Handle(const std::string& request)
{
    WireReader in(request);
    WireWriter out;
    switch (static_cast<HelperOp>(in.U8())) {
    case HelperOp::Load: {
        const std::string driver = in.Text();
        return Load(driver);
    }
    case HelperOp::GetMtrOnline: {
        const std::int16_t port = in.I16();
        std::vector<char> driverName(JX_NAME_SIZE + 1, '\0');
        std::vector<char> meterName(JX_NAME_SIZE + 1, '\0');
        const std::string driverIn = in.Text();
        const std::string meterIn = in.Text();
        // At most JX_NAME_SIZE - 1 characters go into zeroed buffers that are two bytes longer, so
        // both names stay terminated. The driver may overwrite them, and they are sent back even
        // when it fails.
        driverIn.copy(driverName.data(), JX_NAME_SIZE - 1);
        meterIn.copy(meterName.data(), JX_NAME_SIZE - 1);
        const std::int32_t result = getMtrOnline_ ? getMtrOnline_(driverName.data(), port, meterName.data()) : 1;
        // Set anew by each attempt: after a failed one, Unload does not call JX_SetMtrOffline.
        online_ = result == 0;
        out.I32(result);
        out.Text(TextOf(driverName));
        out.Text(TextOf(meterName));
        break;
    }
    case HelperOp::GetKey: {
        std::int32_t value = in.I32();
        std::vector<char> identification(JX_TEXT_BUFFER_SIZE, '\0');
        const std::int32_t result = getKey_ ? getKey_(&value, identification.data()) : 1;
        out.I32(result);
        out.I32(value);
        out.Text(TextOf(identification));
        break;
    }
    case HelperOp::ErrorCode: {
        ERRORREC record{};
        const std::int32_t result = errorCode_ ? errorCode_(&record) : 1;
        out.I32(result);
        out.I16(record.number);
        out.I16(record.classId);
        out.I32(record.systemError);
        break;
    }
    case HelperOp::GetErrorMsg: {
        std::vector<char> message(JX_ERROR_TEXT_SIZE, '\0');
        const std::int32_t result = getErrorMsg_ ? getErrorMsg_(message.data()) : 1;
        out.I32(result);
        out.Text(TextOf(message));
        break;
    }
    case HelperOp::CallDriver:
        return CallDriver(DriverCall::Read(in));
    case HelperOp::Unload:
        Unload();
        out.I32(0);
        break;
    }
    return out.Bytes();
}

// Drops the previous driver first, so a failed load leaves none loaded. Each reply has the same
// three fields, a number, a message and the loader's detail; number 0 means loaded.
std::string HelperSession::Load(const std::string& driver)
{
    Unload();
    WireWriter out;
    try {
        const std::string path = ResolveDriverPath(driver, binDir_);
        const DWORD error = library_.Load(path);
        if (error != ERROR_SUCCESS) {
            VelComConException failure = VelComConException::LoadFailure(LoadReason(error));
            out.I16(failure.Number());
            out.Text(failure.Message());
            out.Text(library_.ErrorText());
            return out.Bytes();
        }
        getMtrOnline_ = library_.Function<PFN_JX_GetMtrOnline>("JX_GetMtrOnline");
        getKey_ = library_.Function<PFN_JX_GetKey>("JX_GetKey");
        errorCode_ = library_.Function<PFN_JX_ErrorCode>("JX_ErrorCode");
        getErrorMsg_ = library_.Function<PFN_JX_GetErrorMsg>("JX_GetErrorMsg");
        // A library without these two is turned away. JX_ErrorCode and JX_GetErrorMsg may be
        // missing, and Handle then answers result 1.
        if (!getMtrOnline_ || !getKey_) {
            const std::string name = std::filesystem::path(path).filename().string();
            Unload();
            VelComConException failure = VelComConException::NotADriver(name);
            out.I16(failure.Number());
            out.Text(failure.Message());
            out.Text("");
            return out.Bytes();
        }
        out.I16(0);
        out.Text("");
        out.Text("");
    } catch (const VelComConException& e) {
        out.I16(e.Number());
        out.Text(e.Message());
        out.Text("");
    }
    return out.Bytes();
}

void HelperSession::Unload()
{
    // The meter goes offline while the driver's code is still mapped. JX_SetMtrOffline is looked
    // up here and may be missing.
    if (online_ && library_.IsLoaded()) {
        if (auto setOffline = library_.Function<PFN_JX_SetMtrOffline>("JX_SetMtrOffline")) {
            setOffline();
        }
    }
    online_ = false;
    // These pointers lead into the library, so they must not outlive it: a null makes Handle
    // answer 1 instead of jumping into unmapped code.
    getMtrOnline_ = nullptr;
    getKey_ = nullptr;
    errorCode_ = nullptr;
    getErrorMsg_ = nullptr;
    library_.Close();
}

} // namespace velcom32
