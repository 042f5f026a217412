/*
 * Moves one set-up item at a time to or from the shared driver host. Both directions build the
 * call text first, make the call inside GuardHostCall and then check its result, so the same text
 * names the call in whatever exception follows. Reading leaves the verdict to CheckCallResult,
 * while writing fetches the error record itself to look at it before JudgeHostError does.
 */
#include "SetupCall.h"

#include "MeterCall.h"

namespace velmeter {

using platform::com::Bstr;

const char* SetupItemName(std::int16_t item)
{
    switch (item) {
    case SI_DATE: return "SI_DATE";
    case SI_TIME: return "SI_TIME";
    case SI_LOWTARGET: return "SI_LOWTARGET";
    case SI_HIGHTARGET: return "SI_HIGHTARGET";
    case SI_HYPOTHRESHOLD: return "SI_HYPOTHRESHOLD";
    case SI_LANGUAGE: return "SI_LANGUAGE";
    case SI_DATEFORMAT: return "SI_DATEFORMAT";
    case SI_TIMEFORMAT: return "SI_TIMEFORMAT";
    case SI_DECIMALFORMAT: return "SI_DECIMALFORMAT";
    case SI_METERBACKLIGHT: return "SI_METERBACKLIGHT";
    case SI_BEEPER: return "SI_BEEPER";
    case SI_INSULINSTATUS: return "SI_INSULINSTATUS";
    case SI_INSULINTYPES: return "SI_INSULINTYPES";
    case SI_INSULININCREMENT: return "SI_INSULININCREMENT";
    case SI_INSULINPUMPSTATUS: return "SI_INSULINPUMPSTATUS";
    case SI_MESSAGESTATUS: return "SI_MESSAGESTATUS";
    case SI_TEXTMESSAGES: return "SI_TEXTMESSAGES";
    case SI_TEXTLANGUAGES: return "SI_TEXTLANGUAGES";
    case SI_TEXTEVENTS: return "SI_TEXTEVENTS";
    // An item without a name still gives a usable call text, "GetMtrSetup(SI_NONE)".
    default: return "SI_NONE";
    }
}

std::string GetSetupCallText(std::int16_t item) { return std::string("GetMtrSetup(") + SetupItemName(item) + ")"; }
std::string PutSetupCallText(std::int16_t item) { return std::string("PutMtrSetup(") + SetupItemName(item) + ")"; }

bool ReadSetupItem(const char* operation, std::int16_t item, bool strict, Bstr& text)
{
    const std::string callText = GetSetupCallText(item);
    // Nonzero until the host says otherwise, so an untouched result counts as a failed call.
    std::int32_t result = 1;
    GuardHostCall(HostCallMessage(operation, callText.c_str()),
                  [&] { return SharedCom32()->GetMtrSetup(item, text.GetAddress(), &result); });
    return CheckCallResult(result, strict, callText.c_str());
}

bool WriteSetupItem(const char* operation, std::int16_t item, std::u16string_view text, bool refusalTolerated)
{
    const std::string callText = PutSetupCallText(item);
    // A named local, so the text outlasts the host call that is given its pointer.
    const Bstr value(text);
    std::int32_t result = 1;
    GuardHostCall(HostCallMessage(operation, callText.c_str()),
                  [&] { return SharedCom32()->PutMtrSetup(item, value.Get(), &result); });
    if (result == 0) return true;
    const HostError error = ReadHostError(callText.c_str());
    // Must come before JudgeHostError, which passes over EC_DLL numbers 102 to 105: 104 throws
    // here, while 103 still returns false.
    if (!refusalTolerated && error.classId == EC_DLL && error.number == JX_ERR_DLL_INVALID_PARAMETER)
        throw ExMeter(VELMETERLib::E_MTR_METER_ERR, callText, error.classId, error.number);
    return JudgeHostError(error, false, callText.c_str());
}

} // namespace velmeter
