/*
 * Brings the meter online and offline through the shared host object and keeps the meter state in
 * step. Connect drops an existing connection, tries the asked port first and then scans the
 * others; the first port that answers wins. The driver name the host reports is stored at that
 * moment. Disconnect moves the state to offline only after the host's result has been checked.
 */
#include "CMeterConnection.h"

#include "MeterCall.h"
#include "platform/com/Bstr.h"
#include "platform/serial/Port.h"

namespace velmeter {

using namespace VELMETERLib;
using platform::com::Bstr;

namespace {

constexpr std::int16_t kFirstPort = 1;
constexpr std::int16_t kLastPort = 4;
const char* const kOperation = "CMeterConnection::Connect";

} // namespace

// Tests by opening: a port that cannot be opened counts as absent, and Connect skips it.
bool PortExists(std::int16_t port)
{
    return platform::serial::Port::open("COM" + std::to_string(port)) != nullptr;
}

bool CMeterConnection::TryPort(std::int16_t port, bool asked)
{
    // The asked port's message ends with a line feed, the scan's does not.
    const std::string message = HostCallMessage(kOperation, "GetMtrOnline()") + (asked ? "\n" : "");
    Bstr driverName("");
    Bstr meterName("");
    std::int32_t result = 1;
    GuardHostCall(message, [&] {
        return SharedCom32()->GetMtrOnline(driverName.GetAddress(), port, meterName.GetAddress(), &result);
    });
    if (result == 0) {
        SetConnectedDriverName(driverName.Get());
        return true;
    }
    // After a failed scan attempt the host's error record is fetched and dropped; only its string
    // needs freeing. Neither the record nor readResult affects the outcome.
    if (!asked) {
        VELCOM32Lib::ERRORINFO info{};
        std::int32_t readResult = 1;
        GuardHostCall(message, [&] { return SharedCom32()->ErrorCode(&info, &readResult); });
        SysFreeString(info.wsSystemError);
    }
    return false;
}

HRESULT CMeterConnection::Connect(std::int16_t* pPort, std::int32_t* pPortChanged)
{
    if (!pPort || !pPortChanged || *pPort < kFirstPort || *pPort > kLastPort) return E_MTR_INVALID_ARG;
    *pPortChanged = 0;
    return RunOperation([&]() -> HRESULT {
        // Has to come before Disconnect, which itself requires the idle state.
        if (IsMeterState(METER_BUSY)) SetMeterState(METER_IDLE); // only here is a left-over mark cleared
        if (IsMeterState(METER_ONLINE)) Disconnect();             // logs its own failure
        CheckMeterState(METER_IDLE);
        SetMeterState(METER_BUSY);
        // Kept apart because *pPort is overwritten when another port answers.
        const std::int16_t asked = *pPort;
        if (PortExists(asked) && TryPort(asked, true)) {
            SetMeterState(METER_ONLINE | METER_IDLE);
            return S_OK;
        }
        // Ascending, without the asked port: if 3 was asked, the order is 1, 2, 4.
        for (std::int16_t port = kFirstPort; port <= kLastPort; ++port) {
            if (port == asked || !PortExists(port)) continue;
            if (TryPort(port, false)) {
                *pPort = port;
                *pPortChanged = 1;
                SetMeterState(METER_ONLINE | METER_IDLE);
                return S_OK;
            }
        }
        SetMeterState(METER_IDLE);
        return E_MTR_NO_METER; // returned, not thrown: no log line
    });
}

HRESULT CMeterConnection::Disconnect()
{
    // Makes a repeated call harmless: no host call and no state change.
    if (IsMeterState(METER_OFFLINE)) return S_OK;
    return RunOperation([&]() -> HRESULT {
        CheckMeterState(METER_IDLE);
        SetMeterState(METER_BUSY);
        std::int32_t result = 1;
        GuardHostCall(HostCallMessage("CMeterConnection::Disconnect", "SetMtrOffline()"),
                      [&] { return SharedCom32()->SetMtrOffline(&result); });
        CheckCallResult(result, true, "SetMtrOffline()");
        SetMeterState(METER_OFFLINE | METER_IDLE);
        return S_OK;
    });
}

} // namespace velmeter
