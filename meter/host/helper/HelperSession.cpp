#include "HelperSession.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "DriverPath.h"
#include "HelperWire.h"
#include "VelComConException.h"

namespace velcom32 {

namespace {

// The loader's failures as the host reports them (200 + reason).
int LoadReason(DWORD error)
{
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

// A zero-filled text buffer whose last byte stays zero whatever the driver writes.
std::string TextOf(std::vector<char>& buffer)
{
    buffer.back() = '\0';
    return std::string(buffer.data());
}

} // namespace

HelperSession::~HelperSession() { Unload(); }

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
        driverIn.copy(driverName.data(), JX_NAME_SIZE - 1);
        meterIn.copy(meterName.data(), JX_NAME_SIZE - 1);
        const std::int32_t result = getMtrOnline_ ? getMtrOnline_(driverName.data(), port, meterName.data()) : 1;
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
    case HelperOp::Unload:
        Unload();
        out.I32(0);
        break;
    }
    return out.Bytes();
}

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
    if (online_ && library_.IsLoaded()) {
        if (auto setOffline = library_.Function<PFN_JX_SetMtrOffline>("JX_SetMtrOffline")) {
            setOffline();
        }
    }
    online_ = false;
    getMtrOnline_ = nullptr;
    getKey_ = nullptr;
    errorCode_ = nullptr;
    getErrorMsg_ = nullptr;
    library_.Close();
}

} // namespace velcom32
