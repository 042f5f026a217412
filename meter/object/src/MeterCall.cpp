/*
 * Turns the outcome of a driver host call into success, a tolerated failure or an ExMeter, and an
 * ExMeter into error-log lines. A nonzero call result makes CheckCallResult fetch the host's error
 * record and judge it; a caller that must look at the record first takes these two steps itself.
 * Log messages grow through AppendWithin, so the byte limit holds after each append.
 */
#include "MeterCall.h"

#include <cstdio>

#include "common/errorlog/ErrorLog.h"
#include "platform/com/Activation.h"
#include "platform/sys/Utf.h"

namespace velmeter {

using namespace VELMETERLib;

namespace {

constexpr std::size_t kMessageBytes = 255;

// Appends as much of `text` as fits below the message limit, whole characters only.
void AppendWithin(std::string& message, std::string_view text)
{
    if (message.size() >= kMessageBytes) return;
    message += platform::sys::Utf8PrefixWithinBytes(text, kMessageBytes - message.size());
}

} // namespace

std::string HostCallMessage(const char* operation, const char* callText)
{
    return std::string(operation) + ": Caught unhandled exception from VELCOM " + callText + ".";
}

void ThrowHostFault(HRESULT hr, const std::string& message)
{
    // Only the online/offline pair changes here; a busy mark stays until the operation frame sets
    // the state idle.
    if (hr == RPC_E_SERVERFAULT) SetMeterState(METER_OFFLINE);
    ThrowMeterError(E_MTR_VELCOM_EXCEPTION, message);
}

bool CheckCallResult(std::int32_t nCallResult, bool strict, const char* callText, HRESULT defaultCode)
{
    if (nCallResult == 0) return true;
    return JudgeHostError(ReadHostError(callText), strict, callText, defaultCode);
}

HostError ReadHostError(const char* callText)
{
    VELCOM32Lib::ERRORINFO info{};
    // Starts as failed, so a call that returns without setting it counts as an unreadable record.
    std::int32_t readResult = 1;
    GuardHostCall(callText, [&] { return SharedCom32()->ErrorCode(&info, &readResult); });
    // Freed before the check below can throw, because the returned HostError does not carry the
    // text.
    SysFreeString(info.wsSystemError);
    if (readResult == 1) ThrowMeterError(E_MTR_ERRORCODE_FAILED, callText);
    return {info.sClassId, info.sNumber};
}

bool JudgeHostError(const HostError& error, bool strict, const char* callText, HRESULT defaultCode)
{
    if (!strict) {
        // With strict false, class EC_DLL and number 104 give false, while 106 goes on to the
        // throw with defaultCode.
        if (error.classId == EC_DLL && error.number >= 102 && error.number <= 105) return false;
        if (error.classId == EC_METER && error.number == 527) ThrowMeterError(S_MTR_OUT_OF_RANGE, callText);
    }
    throw ExMeter(defaultCode, callText, error.classId, error.number);
}

void* AllocOutputArray(std::size_t bytes)
{
    void* block = CoTaskMemAlloc(bytes);
    if (!block) ThrowMeterError(E_OUTOFMEMORY);
    return block;
}

// Null is accepted, which OutputArray relies on after Release.
void FreeTaskMemory(void* block) { CoTaskMemFree(block); }

const char* MeterErrorName(HRESULT code)
{
    switch (code) {
    case E_OUTOFMEMORY: return "E_OUTOFMEMORY";
    case E_MTR_METER_ERR: return "E_MTR_METER_ERR";
    case E_MTR_METER_OFFLINE: return "E_MTR_METER_OFFLINE";
    case E_MTR_METER_BUSY: return "E_MTR_METER_BUSY";
    case E_MTR_VELCOM_EXCEPTION: return "E_MTR_VELCOM_EXCEPTION";
    default: return nullptr;
    }
}

MeterLogLine MeterLogLineOf(const ExMeter& error)
{
    MeterLogLine line;
    // The error's own text goes in first and so has priority: 250 bytes of it leave room for "
    // Clas" of the class suffix and nothing of the ID.
    AppendWithin(line.message, error.Message());
    const HRESULT code = error.GetCode();
    if (const char* name = MeterErrorName(code)) {
        line.code = name;
    } else {
        char text[16];
        std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(code));
        line.code = text;
    }
    if (code == E_MTR_METER_ERR) {
        AppendWithin(line.message, " Class: " + std::to_string(error.ClassId()));
        AppendWithin(line.message, ", ID: " + std::to_string(error.Number()));
    } else if (code == E_MTR_VELCOM_EXCEPTION) {
        AppendWithin(line.message, "  Meter driver: ");
        AppendWithin(line.message, ConnectedDriverName());
    }
    return line;
}

void ReportMeterError(const ExMeter& error)
{
    const MeterLogLine line = MeterLogLineOf(error);
    WriteErrorLog(line.code.c_str(), line.message.c_str()); // the writer's own failures are not reported
}

void ReportWrittenBefore(const ExMeter& error, const char* operation, const std::vector<std::string>& written)
{
    if (written.empty()) return;
    MeterLogLine line = MeterLogLineOf(error);
    // The failure's text is dropped because ReportMeterError writes it in a line of its own; the
    // code field ties the two lines together.
    line.message.clear();
    std::string list;
    for (const std::string& call : written) list += (list.empty() ? "" : ", ") + call;
    AppendWithin(line.message, std::string(operation) + ": written before the failure: " + list);
    WriteErrorLog(line.code.c_str(), line.message.c_str());
}

} // namespace velmeter
