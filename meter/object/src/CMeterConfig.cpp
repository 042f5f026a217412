/*
 * Reads configuration texts from the connected meter through the shared host object. Both public
 * methods take the same path: check for online and idle, mark the meter busy, fetch through
 * ReadConfig, fill the outputs and mark it idle again. Past the pointer check, outputs are cleared
 * before the operation and again after a failure, so no partial result stands beside an error
 * code.
 */
#include "CMeterConfig.h"

#include "MeterCall.h"

namespace velmeter {

using namespace VELMETERLib;
using platform::com::Bstr;

namespace {

// One configuration text, strictly or tolerantly checked; false when the
// item is tolerated as not supported.
bool ReadConfig(const char* operation, std::int16_t item, const char* callText, bool strict, Bstr& text)
{
    // Starts non-zero because 0 means success; a call that leaves it unwritten is not taken for a
    // good one.
    std::int32_t result = 1;
    GuardHostCall(HostCallMessage(operation, callText),
                  [&] { return SharedCom32()->GetMtrConfig(item, text.GetAddress(), &result); });
    return CheckCallResult(result, strict, callText);
}

// The text read as a decimal number: leading blanks and a sign allowed,
// reading stops at the first non-digit, no digits give 0.
std::int16_t LeadingNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    int sign = 1;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++] == '-' ? -1 : 1;
    long value = 0;
    // " -12x" gives -12. The limit stops reading once value has six digits, which keeps the long
    // from overflowing.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000; ++i) value = value * 10 + (text[i] - '0');
    return static_cast<std::int16_t>(sign * value);
}

} // namespace

HRESULT CMeterConfig::GetMeterIdent(BSTR* ppszModel, BSTR* ppszSerialNo)
{
    if (!ppszModel) return E_MTR_INVALID_ARG;
    *ppszModel = nullptr;
    if (ppszSerialNo) *ppszSerialNo = nullptr;
    const char* const operation = "CMeterConfig::GetMeterIdent";
    const HRESULT hr = RunOperation([&]() -> HRESULT {
        CheckMeterState(METER_ONLINE | METER_IDLE);
        SetMeterState(METER_BUSY);
        Bstr model, serial;
        ReadConfig(operation, CI_MODELNUM, "GetMtrConfig(CI_MODELNUM)", true, model);
        // Read even when the caller passed no pointer for it, so a failure here fails the whole
        // call.
        ReadConfig(operation, CI_SERIALNUM, "GetMtrConfig(CI_SERIALNUM)", true, serial);
        *ppszModel = model.Copy();
        if (ppszSerialNo) *ppszSerialNo = serial.Copy();
        SetMeterState(METER_IDLE);
        return S_OK;
    });
    // Either string may still be null here, which SysFreeString accepts.
    if (FAILED(hr)) {
        SysFreeString(*ppszModel);
        *ppszModel = nullptr;
        if (ppszSerialNo) {
            SysFreeString(*ppszSerialNo);
            *ppszSerialNo = nullptr;
        }
    }
    return hr;
}

HRESULT CMeterConfig::GetMaxPumpProfiles(std::int16_t* pMaxProfiles)
{
    if (!pMaxProfiles) return E_MTR_INVALID_ARG;
    *pMaxProfiles = 0;
    const HRESULT hr = RunOperation([&]() -> HRESULT {
        CheckMeterState(METER_ONLINE | METER_IDLE);
        SetMeterState(METER_BUSY);
        Bstr text;
        const bool supported = ReadConfig("CMeterConfig::GetMaxPumpProfiles", CI_MAXPUMPPROFILES,
                                          "GetMtrConfig(CI_MAXPUMPPROFILES)", false, text);
        // If unsupported, the 0 set above stays. S_MTR_NOT_SUPPORTED is a success code, so FAILED
        // alone does not reveal this case to the caller.
        if (supported) *pMaxProfiles = LeadingNumber(text.ToUtf8());
        SetMeterState(METER_IDLE);
        return supported ? S_OK : S_MTR_NOT_SUPPORTED;
    });
    if (FAILED(hr)) *pMaxProfiles = 0;
    return hr;
}

} // namespace velmeter
