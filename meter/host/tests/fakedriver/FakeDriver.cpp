// A driver for the host's tests. Its answers come from a script, a file named
// by BEACON_FAKEDRIVER_SCRIPT with one "name value" line each:
//   online.result 0|1       JX_GetMtrOnline's result (default 0)
//   online.driver TEXT      driver name it writes (default "VelFAKE32.so")
//   online.meter TEXT       meter name it writes (default "Fake Meter")
//   online.refuse TEXT      answers 1 when the host names this meter
//   key wrong               JX_GetKey answers a wrong value (it fails without
//                           the installation's "DriverKey")
//   records N               JX_GetMeasData writes N records (value = position)
//   count.over 1            JX_GetMeasData answers one more than it was given room for
//   crash FUNCTION          that export ends the process with a segmentation fault
//   error CLASS NUMBER SYSTEMERROR TEXT   the last error after a failed call
// Built in variants that lack JX_GetKey (FAKE_NO_GETKEY) or JX_GetMtrOnline
// (FAKE_NO_ONLINE).
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "drivers/api/JxDriverApi.h"
#include "platform/registry/RegKey.h"

namespace {

std::map<std::string, std::string> ReadScript()
{
    std::map<std::string, std::string> script;
    const char* path = std::getenv("BEACON_FAKEDRIVER_SCRIPT");
    if (!path) {
        return script;
    }
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto blank = line.find(' ');
        if (blank != std::string::npos) {
            script[line.substr(0, blank)] = line.substr(blank + 1);
        }
    }
    return script;
}

std::string Answer(const char* name, const char* fallback)
{
    const auto script = ReadScript();
    const auto it = script.find(name);
    return it == script.end() ? fallback : it->second;
}

void CrashIfScripted(const char* function)
{
    if (Answer("crash", "") == function) {
        std::raise(SIGSEGV);
    }
}

void CopyText(char* target, const std::string& text, std::size_t size)
{
    std::strncpy(target, text.c_str(), size - 1);
    target[size - 1] = '\0';
}

} // namespace

#ifndef FAKE_NO_ONLINE
JX_EXPORT int32_t JX_GetMtrOnline(char* driverName, int16_t comPort, char* meterName)
{
    CrashIfScripted("JX_GetMtrOnline");
    (void)comPort;
    if (Answer("online.refuse", "\n") == meterName) {
        return 1;
    }
    CopyText(driverName, Answer("online.driver", "VelFAKE32.so"), JX_NAME_SIZE);
    CopyText(meterName, Answer("online.meter", "Fake Meter"), JX_NAME_SIZE);
    return std::atoi(Answer("online.result", "0").c_str());
}
#endif

#ifndef FAKE_NO_GETKEY
JX_EXPORT int32_t JX_GetKey(int32_t* value, char* identification)
{
    CrashIfScripted("JX_GetKey");
    DWORD key = 0;
    if (platform::registry::RegGetDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\VELCOM32", JX_DRIVER_KEY_VALUE, key) !=
        ERROR_SUCCESS) {
        return 1;
    }
    *value = JxKeyAnswer(*value, key) + (Answer("key", "") == "wrong" ? 1 : 0);
    CopyText(identification, "Fake driver", JX_TEXT_BUFFER_SIZE);
    return 0;
}
#endif

JX_EXPORT int32_t JX_GetMeasData(int16_t parameterId, int16_t* count, int16_t* days, MEASUREMENTREC* records,
                                 int16_t mealFactor, JX_HWND hwndProgress, int32_t flags)
{
    CrashIfScripted("JX_GetMeasData");
    (void)parameterId, (void)days, (void)mealFactor, (void)hwndProgress, (void)flags;
    if (Answer("count.over", "0") == "1") {
        *count = static_cast<int16_t>(*count + 1);
        return 0;
    }
    const int wanted = std::atoi(Answer("records", "0").c_str());
    const int written = wanted < *count ? wanted : *count;
    for (int i = 0; i < written; ++i) {
        std::memcpy(records[i].date, "20260101", 8);
        std::memcpy(records[i].time, "120000", 6);
        records[i].value = static_cast<float>(i + 1);
    }
    *count = static_cast<int16_t>(written);
    return 0;
}

JX_EXPORT int32_t JX_SetMtrOffline(void)
{
    CrashIfScripted("JX_SetMtrOffline");
    return 0;
}

JX_EXPORT int32_t JX_ErrorCode(ERRORREC* record)
{
    std::istringstream error(Answer("error", "0 0 0"));
    int classId = 0, number = 0, systemError = 0;
    error >> classId >> number >> systemError;
    record->classId = static_cast<int16_t>(classId);
    record->number = static_cast<int16_t>(number);
    record->systemError = systemError;
    return 0;
}

JX_EXPORT int32_t JX_GetErrorMsg(char* message)
{
    std::istringstream error(Answer("error", "0 0 0"));
    std::string skip, text;
    error >> skip >> skip >> skip;
    std::getline(error >> std::ws, text);
    CopyText(message, text, JX_ERROR_TEXT_SIZE);
    return 0;
}

#ifdef FAKE_UNRESOLVED
// A symbol no library defines: the loader refuses this variant.
extern "C" int32_t JxFakeNeverDefined(void);
JX_EXPORT int32_t JX_PutTherapyPlan(void) { return JxFakeNeverDefined(); }
#endif
