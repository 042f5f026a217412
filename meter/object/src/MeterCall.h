#pragma once
// The pieces every meter operation is built from: the frame that turns an
// ExMeter into a logged result, the guard around each host call, the check of
// the call's result and the output arrays in task memory.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ExMeter.h"
#include "MeterState.h"
#include "SharedHost.h"
#include "VelMeter/MeterErrors.h"

namespace velmeter {

// "<operation>: Caught unhandled exception from VELCOM <call>."
std::string HostCallMessage(const char* operation, const char* callText);

// A failing HRESULT from the host counts as an exception escaping the call:
// E_MTR_VELCOM_EXCEPTION with `message`. A helper that died (RPC_E_SERVERFAULT)
// has unloaded the driver, so the meter counts as offline from then on.
void ThrowHostFault(HRESULT hr, const std::string& message);

// Makes one host call inside the guard: any exception from it, or a failing
// HRESULT, becomes E_MTR_VELCOM_EXCEPTION with `message`.
template <class Call>
void GuardHostCall(const std::string& message, Call&& call)
{
    HRESULT hr = S_OK;
    try {
        hr = call();
    } catch (...) {
        ThrowMeterError(VELMETERLib::E_MTR_VELCOM_EXCEPTION, message);
    }
    if (FAILED(hr)) ThrowHostFault(hr, message);
}

// The check after a host call. True when the call succeeded; false when it
// failed with a "not supported" error that tolerant mode (strict false)
// accepts. Otherwise throws: S_MTR_OUT_OF_RANGE for the meter's out-of-range
// refusal in tolerant mode, E_MTR_ERRORCODE_FAILED when the error record
// cannot be read, else `defaultCode` with the record's class and number.
bool CheckCallResult(std::int32_t nCallResult, bool strict, const char* callText,
                     HRESULT defaultCode = VELMETERLib::E_MTR_METER_ERR);

// The host's error record after a failed call: class and number; throws
// E_MTR_ERRORCODE_FAILED when it cannot be read.
struct HostError {
    std::int16_t classId;
    std::int16_t number;
};
HostError ReadHostError(const char* callText);
// What CheckCallResult decides for a failure already read.
bool JudgeHostError(const HostError& error, bool strict, const char* callText,
                    HRESULT defaultCode = VELMETERLib::E_MTR_METER_ERR);

// Task memory for an output array; E_OUTOFMEMORY as an ExMeter when none.
void* AllocOutputArray(std::size_t bytes);
void FreeTaskMemory(void* block);

// An output array of `count` zeroed records, freed unless handed out.
template <class T>
class OutputArray {
public:
    explicit OutputArray(std::size_t count) : data_(static_cast<T*>(AllocOutputArray(count * sizeof(T))))
    {
        std::memset(static_cast<void*>(data_), 0, count * sizeof(T));
    }
    ~OutputArray() { FreeTaskMemory(data_); }
    OutputArray(const OutputArray&) = delete;
    OutputArray& operator=(const OutputArray&) = delete;

    T& operator[](std::size_t i) { return data_[i]; }
    T* Release()
    {
        T* out = data_;
        data_ = nullptr;
        return out;
    }

private:
    T* data_;
};

// Hands out an array, or frees what an output holds after a failure.
template <class T>
HRESULT SettleOutputs(HRESULT hr, T** array, std::int16_t* count)
{
    if (FAILED(hr)) {
        FreeTaskMemory(*array);
        *array = nullptr;
        *count = 0;
    }
    return hr;
}

// The name of a code as the error log writes it ("E_MTR_METER_ERR"); null
// for codes the log writes in hexadecimal.
const char* MeterErrorName(HRESULT code);

// Writes the exception's line to the error log: a code field of at most 31
// characters and a message of at most 255 bytes, cut between characters.
void ReportMeterError(const ExMeter& error);
// The code field and message ReportMeterError writes.
struct MeterLogLine {
    std::string code;
    std::string message;
};
MeterLogLine MeterLogLineOf(const ExMeter& error);

// After a write that failed part way: a second line with the failure's code
// field and "<operation>: written before the failure: " and the call texts of
// what the driver had taken; nothing when `written` is empty.
void ReportWrittenBefore(const ExMeter& error, const char* operation, const std::vector<std::string>& written);

// The operation frame around a guarded block: an ExMeter that leaves `body`
// is logged, its code returned, and the state word set idle again unless the
// code is E_MTR_METER_BUSY (the refused call leaves the holder's mark).
// `afterReport` runs after the log line, for a line of its own.
template <class Body, class AfterReport>
HRESULT RunOperation(Body&& body, AfterReport&& afterReport)
{
    try {
        return body();
    } catch (const ExMeter& error) {
        ReportMeterError(error);
        afterReport(error);
        if (error.GetCode() != VELMETERLib::E_MTR_METER_BUSY) SetMeterState(METER_IDLE);
        return error.GetCode();
    }
}

template <class Body>
HRESULT RunOperation(Body&& body)
{
    return RunOperation(std::forward<Body>(body), [](const ExMeter&) {});
}

} // namespace velmeter
