/*
 * Downloads of stored results share one path: check that the meter is online and idle, mark it
 * busy, make the host's list call, then fetch the records by position and convert them. The array
 * is handed to the caller's pointer only after the last record, and the outputs then go through
 * SettleOutputs. A record that will not convert is dropped from a measurement download but fails a
 * pump download as a whole. GetPumpMeas keeps the meter busy around the three pump methods, which
 * describe their host calls in a PumpKind and share DownloadPump.
 */
#include "CMeterData.h"

#include <cmath>

#include "MeterCall.h"
#include "RecordConversion.h"

namespace velmeter {

namespace {

using VELCOM32Lib::BOLUSINFO;
using VELCOM32Lib::MEASUREMENTINFO;
using VELCOM32Lib::PARAMETERINFO;
using VELCOM32Lib::TEMPBASALINFO;

// Days asked for in every measurement download: all of them.
constexpr std::int16_t kAllDays = -1;
// The meal factor travels as a 16-bit number.
constexpr double kMealFactorLimit = 32768.0;

// Fetches the measurement records 1 to count and converts each with `fill`,
// leaving out those whose conversion fails; the number kept is returned.
template <class Out, class Fill>
std::int16_t FetchMeasurements(const char* operation, std::int16_t count, Out* out, Fill&& fill)
{
    // Built once, since the text is the same for every position.
    const std::string message = HostCallMessage(operation, "GetMeasDataRecordAt()");
    std::int16_t kept = 0;
    // The host counts records from 1; a count of 0 fetches nothing and returns 0.
    for (std::int16_t position = 1; position <= count; ++position) {
        HostRecord<MEASUREMENTINFO> host;
        // The host reports success as 0, so starting at 1 keeps a call that writes no result from
        // passing as a success.
        std::int32_t result = 1;
        GuardHostCall(message, [&] { return SharedCom32()->GetMeasDataRecordAt(position, &host.record, &result); });
        CheckCallResult(result, true, "GetMeasDataRecordAt()");
        // `kept` advances only after a good conversion, so the next record reuses the slot of a
        // failed one. With 5 records and a failure at position 3, positions 1, 2, 4 and 5 fill
        // out[0] to out[3] and 4 is returned. `out` needs room for `count` elements all the same.
        if (SUCCEEDED(fill(&out[kept], &host.record))) ++kept;
    }
    return kept;
}

// One kind of pump download: the list call, then each record converted into
// the element of its index; a conversion failure fails the whole kind.
template <class Record>
struct PumpKind {
    // The four texts name the operation and its steps in error messages; the calls themselves go
    // through the two member pointers.
    const char* operation;
    const char* listCall;
    const char* recordCall;
    const char* fillText;
    // The first argument goes in as 0 and comes back as the number of records.
    HRESULT (ICom32::*list)(std::int16_t*, JX_HWND, std::int32_t*);
    // Reads from the list that the `list` call set up, by position from 1.
    HRESULT (ICom32::*at)(std::int16_t, Record*, std::int32_t*);
};

// Sets no meter state and does not clear the outputs: GetPumpMeas must have done both before it
// gets here.
template <class Record, class Fill>
HRESULT DownloadPump(const PumpKind<Record>& kind, _S_PUMP_DATA** ppPumpMeas, std::int16_t* pNumMeas, Fill&& fill)
{
    const HRESULT hr = RunOperation([&]() -> HRESULT {
        std::int16_t count = 0; // 0: the host sizes the list by the driver's capacity
        std::int32_t result = 1;
        GuardHostCall(HostCallMessage(kind.operation, kind.listCall),
                      [&] { return (SharedCom32()->*kind.list)(&count, 0, &result); });
        // The check is tolerant, so a driver without this kind of data gives a success code of its
        // own instead of an error.
        if (!CheckCallResult(result, false, kind.listCall)) return S_MTR_NOT_SUPPORTED;
        // An empty list is a success and leaves the null pointer and zero count that GetPumpMeas
        // set.
        if (count <= 0) return S_OK;
        OutputArray<_S_PUMP_DATA> out(static_cast<std::size_t>(count));
        const std::string message = HostCallMessage(kind.operation, kind.recordCall);
        for (std::int16_t position = 1; position <= count; ++position) {
            HostRecord<Record> host;
            GuardHostCall(message, [&] { return (SharedCom32()->*kind.at)(position, &host.record, &result); });
            CheckCallResult(result, true, kind.recordCall);
            // Position p fills element p - 1, so the array has no gaps and its size equals the
            // count reported.
            const HRESULT filled = fill(&out[static_cast<std::size_t>(position - 1)], &host.record);
            // Throwing here skips the Release below, so the caller never sees a partly filled
            // array.
            if (FAILED(filled)) ThrowMeterError(filled, kind.fillText);
        }
        *ppPumpMeas = out.Release();
        *pNumMeas = count;
        return S_OK;
    });
    return SettleOutputs(hr, ppPumpMeas, pNumMeas);
}

} // namespace

HRESULT CMeterData::GetBGMeas(_S_DIARY_DATA** ppBGMeas, std::int16_t* pNumMeas, double dCarbConv)
{
    // The cast below cuts off the fraction, and the 0.1 makes up for a value just under a whole
    // number: 11.95 becomes 12.05 and then 12, while 15.0 becomes 15.1 and then 15.
    const double factor = dCarbConv + 0.1;
    // The range has to be checked before the cast, because converting a double that does not fit
    // 16 bits is undefined. A dCarbConv of 0.5 gives 0.6 and is refused; so are NaN and infinity.
    if (!std::isfinite(factor) || factor < 1.0 || factor >= kMealFactorLimit) return E_MTR_INVALID_ARG;
    const auto mealFactor = static_cast<std::int16_t>(factor);
    *ppBGMeas = nullptr;
    *pNumMeas = 0;
    const char* const operation = "CMeterData::GetBGMeas";
    const HRESULT hr = RunOperation([&]() -> HRESULT {
        CheckMeterState(METER_ONLINE | METER_IDLE);
        SetMeterState(METER_BUSY);
        // Both go in as limits; `count` comes back as the number of records to fetch.
        std::int16_t count = VELCOM32Lib::MAXMEASRECS, days = kAllDays;
        std::int32_t result = 1;
        GuardHostCall(HostCallMessage(operation, "GetMeasData(MP_BG)"), [&] {
            return SharedCom32()->GetMeasData(MP_BG, &count, &days, mealFactor, 0, 0, &result);
        });
        // Strict, unlike the ketone and HbA1c download: a driver that cannot deliver glucose
        // results is an error here.
        CheckCallResult(result, true, "GetMeasData(MP_BG)");
        if (count > 0) {
            // Sized for every reported record; when conversions fail, *pNumMeas is smaller than
            // the array.
            OutputArray<_S_DIARY_DATA> out(static_cast<std::size_t>(count));
            *pNumMeas = FetchMeasurements(operation, count, &out[0], [](_S_DIARY_DATA* d, const MEASUREMENTINFO* m) {
                return Fill_S_DIARY_DATA(d, m);
            });
            *ppBGMeas = out.Release();
        }
        SetMeterState(METER_IDLE);
        return S_OK;
    });
    return SettleOutputs(hr, ppBGMeas, pNumMeas);
}

// Goes through the host's parameter table until an entry matches. It is a complete operation that
// ends idle, so GetParamMeas can start its own right after it.
HRESULT CMeterData::IsParamSupported(_E_MEAS_PARAM eParam)
{
    if (eParam != PARAM_KETONES && eParam != PARAM_HBA1C) return E_MTR_INVALID_ARG;
    const char* const operation = "CMeterData::IsParamSupported";
    return RunOperation([&]() -> HRESULT {
        CheckMeterState(METER_ONLINE | METER_IDLE);
        SetMeterState(METER_BUSY);
        std::int16_t count = 0;
        std::int32_t result = 1;
        GuardHostCall(HostCallMessage(operation, "GetParameterConfig()"),
                      [&] { return SharedCom32()->GetParameterConfig(&count, &result); });
        // Stands unless a matching entry is found, so a driver without the table and a table
        // without the parameter give the same answer.
        HRESULT answer = S_MTR_NOT_SUPPORTED;
        if (CheckCallResult(result, false, "GetParameterConfig()")) {
            const std::string message = HostCallMessage(operation, "GetParameterConfigRecordAt()");
            for (std::int16_t position = 1; position <= count && answer != S_OK; ++position) {
                PARAMETERINFO info{};
                GuardHostCall(message,
                              [&] { return SharedCom32()->GetParameterConfigRecordAt(position, &info, &result); });
                CheckCallResult(result, true, "GetParameterConfigRecordAt()");
                // An entry with room for 0 records does not count as support.
                if (info.sParameterId == eParam && info.sMaxRecords > 0) answer = S_OK;
            }
        }
        SetMeterState(METER_IDLE);
        return answer;
    });
}

HRESULT CMeterData::GetParamMeas(_E_MEAS_PARAM eParam, _S_PARAM_DATA** ppParamMeas, std::int16_t* pNumMeas)
{
    *ppParamMeas = nullptr;
    *pNumMeas = 0;
    // Must run before the busy span below, since both operations demand an idle meter. It also
    // refuses any parameter other than ketones and HbA1c, which is why two call texts are enough.
    const HRESULT supported = IsParamSupported(eParam);
    if (supported != S_OK) return supported;
    const char* const operation = "CMeterData::GetParamMeas";
    const char* const callText = eParam == PARAM_KETONES ? "GetMeasData(MP_KETONES)" : "GetMeasData(MP_HBA1C)";
    const HRESULT hr = RunOperation([&]() -> HRESULT {
        CheckMeterState(METER_ONLINE | METER_IDLE);
        SetMeterState(METER_BUSY);
        std::int16_t count = VELCOM32Lib::MAXMEASRECS, days = kAllDays;
        std::int32_t result = 1;
        GuardHostCall(HostCallMessage(operation, callText), [&] {
            // The parameter's number doubles as the host's measurement type. The meal factor is 0,
            // as these results carry no carbohydrates to convert.
            return SharedCom32()->GetMeasData(static_cast<std::int16_t>(eParam), &count, &days, 0, 0, 0, &result);
        });
        HRESULT answer = S_OK;
        // Tolerant, so "not supported" can still be the answer after the parameter table listed
        // the parameter.
        if (!CheckCallResult(result, false, callText)) {
            answer = S_MTR_NOT_SUPPORTED;
        } else if (count > 0) {
            OutputArray<_S_PARAM_DATA> out(static_cast<std::size_t>(count));
            *pNumMeas = FetchMeasurements(operation, count, &out[0], [&](_S_PARAM_DATA* d, const MEASUREMENTINFO* m) {
                return Fill_S_PARAM_DATA(eParam, d, m);
            });
            *ppParamMeas = out.Release();
        }
        SetMeterState(METER_IDLE);
        return answer;
    });
    return SettleOutputs(hr, ppParamMeas, pNumMeas);
}

HRESULT CMeterData::GetPumpMeas(_E_PUMP_DATA ePumpData, _S_PUMP_DATA** ppPumpMeas, std::int16_t* pNumMeas)
{
    *ppPumpMeas = nullptr;
    *pNumMeas = 0;
    return RunOperation([&]() -> HRESULT {
        CheckMeterState(METER_ONLINE | METER_IDLE);
        SetMeterState(METER_BUSY); // held across the whole kind's download
        // Remains the answer for a value that matches none of the cases.
        HRESULT hr = E_MTR_INVALID_ARG;
        switch (ePumpData) {
        // Each kind runs its own nested RunOperation and returns its failure as a code, so control
        // still reaches the line that sets the meter idle. These methods must not check for an
        // idle meter themselves: it is busy by now.
        case PUMP_BOLUS: hr = GetBolusMeas(ppPumpMeas, pNumMeas); break;
        case PUMP_TEMP_BASAL: hr = GetTempBasalMeas(ppPumpMeas, pNumMeas); break;
        case PUMP_SQ_WAVE_BOLUS: hr = GetSqWaveBolusMeas(ppPumpMeas, pNumMeas); break;
        }
        SetMeterState(METER_IDLE);
        return hr;
    });
}

HRESULT CMeterData::GetBolusMeas(_S_PUMP_DATA** ppPumpMeas, std::int16_t* pNumMeas)
{
    static const PumpKind<BOLUSINFO> kind{"CMeterData::GetBolusMeas", "GetBolus()", "GetBolusRecordAt()",
                                          "Fill_S_PUMP_DATA(BOLUS)", &ICom32::GetBolus, &ICom32::GetBolusRecordAt};
    return DownloadPump(kind, ppPumpMeas, pNumMeas,
                        [](_S_PUMP_DATA* d, const BOLUSINFO* r) { return Fill_S_PUMP_DATA(d, r); });
}

HRESULT CMeterData::GetTempBasalMeas(_S_PUMP_DATA** ppPumpMeas, std::int16_t* pNumMeas)
{
    // Temporary basal rates and square-wave boluses share one host record type, so the conversion
    // is told by its last argument which of the two it has.
    static const PumpKind<TEMPBASALINFO> kind{"CMeterData::GetTempBasalMeas", "GetTempBasal()",
                                              "GetTempBasalRecordAt()",       "Fill_S_PUMP_DATA(TEMP_BASAL)",
                                              &ICom32::GetTempBasal,          &ICom32::GetTempBasalRecordAt};
    return DownloadPump(kind, ppPumpMeas, pNumMeas, [](_S_PUMP_DATA* d, const TEMPBASALINFO* r) {
        return Fill_S_PUMP_DATA(d, r, PUMP_TEMP_BASAL);
    });
}

HRESULT CMeterData::GetSqWaveBolusMeas(_S_PUMP_DATA** ppPumpMeas, std::int16_t* pNumMeas)
{
    static const PumpKind<TEMPBASALINFO> kind{"CMeterData::GetSqWaveBolusMeas", "GetSqWaveBolus()",
                                              "GetSqWaveBolusRecordAt()",       "Fill_S_PUMP_DATA(SQ_WAVE_BOLUS)",
                                              &ICom32::GetSqWaveBolus,          &ICom32::GetSqWaveBolusRecordAt};
    return DownloadPump(kind, ppPumpMeas, pNumMeas, [](_S_PUMP_DATA* d, const TEMPBASALINFO* r) {
        return Fill_S_PUMP_DATA(d, r, PUMP_SQ_WAVE_BOLUS);
    });
}

} // namespace velmeter
