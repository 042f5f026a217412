// A driver for the host's tests. Its answers come from a script, a file named
// by BEACON_FAKEDRIVER_SCRIPT with one "name value" line each:
//   online.result 0|1       JX_GetMtrOnline's result (default 0)
//   online.driver TEXT      driver name it writes (default "VelFAKE32.so")
//   online.meter TEXT       meter name it writes (default "Fake Meter")
//   online.refuse TEXT      answers 1 when the host names this meter
//   key wrong               JX_GetKey answers a wrong value (it fails without
//                           the installation's "DriverKey")
//   records N               JX_GetMeasData writes N records (value = position)
//   count.over 1            the reads with a count answer one more than they were given room for
//   count.negative 1        the reads with a count answer -1
//   crash FUNCTION          that export ends the process with a segmentation fault
//   fail FUNCTION           that export answers 1
//   fail.parameter N        JX_GetMeasData answers 1 for parameter N only
//   error CLASS NUMBER SYSTEMERROR TEXT   the last error after a failed call
//   config.N TEXT           JX_GetMtrConfig's text for item N (item 6 defaults to
//                           "1680"; an item without a line answers 1)
//   setup.N TEXT            JX_GetMtrSetup's text for item N (else what was put)
//   store FOLDER            where the Put calls keep what they were given and the
//                           Get calls read their records from, one file per list
//                           ("TimeBlocks", "BasalProfiles<profile>", ...), and
//                           where "calls" gets a line per call: the export's
//                           name, its item and whether it had a progress window
//                           (JX_GetMtrOnline: the port and the meter it was named)
//   progress N              the calls with a progress window send the range,
//                           position 0 and N steps to it
// Set-up items put are kept in the store as "MtrSetup<item>"; the meal factor
// of the last JX_GetMeasData as "MealFactor<parameter>" (decimal text).
// Built in variants that lack JX_GetKey (FAKE_NO_GETKEY), JX_GetMtrOnline
// (FAKE_NO_ONLINE) or the time-block, basal, diary and pump exports
// (FAKE_NO_LISTS).
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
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

// One function's scripted failure, or 0.
int32_t Failing(const char* function) { return Answer("fail", "") == function ? 1 : 0; }

std::string StorePath(const std::string& name)
{
    const std::string folder = Answer("store", "");
    return folder.empty() ? std::string() : folder + "/" + name;
}

void Keep(const std::string& name, const void* data, std::size_t bytes)
{
    const std::string path = StorePath(name);
    if (!path.empty()) {
        std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
    }
}

std::string Kept(const std::string& name)
{
    const std::string path = StorePath(name);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Notes one call in the store's "calls" (and crashes there when scripted to).
void Note(const char* function, int item, JX_HWND window)
{
    CrashIfScripted(function);
    const std::string path = StorePath("calls");
    if (!path.empty()) {
        std::ofstream(path, std::ios::app) << function << ' ' << item << ' ' << (window ? "window" : "none") << '\n';
    }
}

// Copies up to `room` kept records into `target`; the number copied.
int Recall(const std::string& name, void* target, std::size_t recordSize, int room)
{
    const std::string bytes = Kept(name);
    int count = static_cast<int>(bytes.size() / recordSize);
    if (count > room) {
        count = room;
    }
    std::memcpy(target, bytes.data(), static_cast<std::size_t>(count) * recordSize);
    return count;
}

// What a read with a count answers: the kept records, or one more than the room.
[[maybe_unused]] int32_t RecallCounted(const char* function, const std::string& name, int16_t* count, void* records,
                      std::size_t recordSize, JX_HWND window)
{
    Note(function, *count, window);
    if (Answer("count.over", "0") == "1" || Answer("count.negative", "0") == "1") {
        *count = Answer("count.negative", "0") == "1" ? int16_t{-1} : static_cast<int16_t>(*count + 1);
        return 0;
    }
    *count = static_cast<int16_t>(Recall(name, records, recordSize, *count));
    return Failing(function);
}

// The scripted progress messages to a window.
void SendProgress(JX_HWND window)
{
    const int steps = std::atoi(Answer("progress", "0").c_str());
    if (window == 0 || steps == 0) {
        return;
    }
    const auto* sink = reinterpret_cast<const JX_PROGRESSSINK*>(window);
    sink->send(sink->context, JX_PBM_SETRANGE, 0, static_cast<intptr_t>(steps) << 16);
    sink->send(sink->context, JX_PBM_SETPOS, 0, 0);
    for (int i = 0; i < steps; ++i) {
        sink->send(sink->context, JX_PBM_STEPIT, 0, 0);
    }
}

} // namespace

#ifndef FAKE_NO_ONLINE
JX_EXPORT int32_t JX_GetMtrOnline(char* driverName, int16_t comPort, char* meterName)
{
    CrashIfScripted("JX_GetMtrOnline");
    const std::string calls = StorePath("calls");
    if (!calls.empty()) {
        std::ofstream(calls, std::ios::app) << "JX_GetMtrOnline " << comPort << ' ' << meterName << '\n';
    }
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
    Note("JX_GetMeasData", *count, hwndProgress);
    SendProgress(hwndProgress);
    (void)days, (void)flags;
    const std::string factor = std::to_string(mealFactor);
    Keep("MealFactor" + std::to_string(parameterId), factor.data(), factor.size());
    if (Failing("JX_GetMeasData") || Answer("fail.parameter", "") == std::to_string(parameterId)) {
        return 1;
    }
    if (Answer("count.over", "0") == "1" || Answer("count.negative", "0") == "1") {
        *count = Answer("count.negative", "0") == "1" ? int16_t{-1} : static_cast<int16_t>(*count + 1);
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

JX_EXPORT int32_t JX_PutMeasData(int16_t parameterId, int16_t count, MEASUREMENTREC* records, int16_t mealFactor,
                                 JX_HWND hwndProgress)
{
    (void)parameterId, (void)mealFactor;
    Note("JX_PutMeasData", count, hwndProgress);
    SendProgress(hwndProgress);
    Keep("Measurements", records, sizeof(MEASUREMENTREC) * static_cast<std::size_t>(count));
    return Failing("JX_PutMeasData");
}

JX_EXPORT int32_t JX_GetMtrConfig(int16_t item, char* result)
{
    CrashIfScripted("JX_GetMtrConfig");
    const std::string name = "config." + std::to_string(item);
    const std::string text = Answer(name.c_str(), item == CI_MAXRECORDS ? "1680" : "\n");
    if (text == "\n") {
        return 1;
    }
    CopyText(result, text, JX_TEXT_BUFFER_SIZE);
    return Failing("JX_GetMtrConfig");
}

JX_EXPORT int32_t JX_GetMtrSetup(int16_t item, char* result)
{
    const std::string name = "setup." + std::to_string(item);
    const std::string kept = Kept("MtrSetup" + std::to_string(item));
    CopyText(result, Answer(name.c_str(), kept.c_str()), JX_TEXT_BUFFER_SIZE);
    return Failing("JX_GetMtrSetup");
}

JX_EXPORT int32_t JX_PutMtrSetup(int16_t item, const char* value)
{
    Keep("MtrSetup" + std::to_string(item), value, std::strlen(value));
    return Failing("JX_PutMtrSetup");
}

JX_EXPORT int32_t JX_ResetMtr(int16_t item)
{
    Note("JX_ResetMtr", item, 0);
    return Failing("JX_ResetMtr");
}

JX_EXPORT int32_t JX_SetPower(int16_t item)
{
    Note("JX_SetPower", item, 0);
    return Failing("JX_SetPower");
}

JX_EXPORT int32_t JX_DeleteParameterData(int16_t parameterId)
{
    Note("JX_DeleteParameterData", parameterId, 0);
    return Failing("JX_DeleteParameterData");
}

// The parameter records are ten bytes; the host's room is what CI_PARAMETERS told it.
JX_EXPORT int32_t JX_GetParameterConfig(int16_t entrySize, PARAMETERINFO* entries)
{
    const std::string bytes = Kept("ParameterConfig");
    std::memcpy(entries, bytes.data(), bytes.size());
    return entrySize < 10 ? 1 : Failing("JX_GetParameterConfig");
}

JX_EXPORT int32_t JX_GetParameterSetup(int16_t entrySize, PARAMETERSETUPINFO* entries)
{
    const std::string bytes = Kept("ParameterSetup");
    std::memcpy(entries, bytes.data(), bytes.size());
    return entrySize < 10 ? 1 : Failing("JX_GetParameterSetup");
}

// Keeps the entries up to the first empty one (the host does not say how many).
JX_EXPORT int32_t JX_PutParameterSetup(int16_t entrySize, PARAMETERSETUPINFO* entries)
{
    Note("JX_PutParameterSetup", entrySize, 0);
    std::size_t count = 0;
    while (entries[count].sSize != 0) {
        ++count;
    }
    Keep("ParameterSetup", entries, sizeof(PARAMETERSETUPINFO) * count);
    return Failing("JX_PutParameterSetup");
}

#ifndef FAKE_NO_LISTS
JX_EXPORT int32_t JX_GetTimeBlocks(int16_t entrySize, TIMEBLOCKREC* blocks, int16_t* count)
{
    (void)entrySize;
    return RecallCounted("JX_GetTimeBlocks", "TimeBlocks", count, blocks, sizeof(TIMEBLOCKREC), 0);
}

JX_EXPORT int32_t JX_PutTimeBlocks(int16_t entrySize, TIMEBLOCKREC* blocks, int16_t count)
{
    Note("JX_PutTimeBlocks", entrySize, 0);
    Keep("TimeBlocks", blocks, sizeof(TIMEBLOCKREC) * static_cast<std::size_t>(count));
    return Failing("JX_PutTimeBlocks");
}

JX_EXPORT int32_t JX_GetBasalProfiles(int16_t profile, int16_t count, BASALPROFILEREC* entries)
{
    Note("JX_GetBasalProfiles", count, 0);
    Recall("BasalProfiles" + std::to_string(profile), entries, sizeof(BASALPROFILEREC), count);
    return Failing("JX_GetBasalProfiles");
}

JX_EXPORT int32_t JX_PutBasalProfiles(int16_t profile, int16_t count, BASALPROFILEREC* entries)
{
    Keep("BasalProfiles" + std::to_string(profile), entries, sizeof(BASALPROFILEREC) * static_cast<std::size_t>(count));
    return Failing("JX_PutBasalProfiles");
}

JX_EXPORT int32_t JX_GetDiaryDefaults(int16_t count, DIARYDEFAULTREC* entries)
{
    Note("JX_GetDiaryDefaults", count, 0);
    Recall("DiaryDefaults", entries, sizeof(DIARYDEFAULTREC), count);
    return Failing("JX_GetDiaryDefaults");
}

JX_EXPORT int32_t JX_PutDiaryDefaults(int16_t count, DIARYDEFAULTREC* entries)
{
    Keep("DiaryDefaults", entries, sizeof(DIARYDEFAULTREC) * static_cast<std::size_t>(count));
    return Failing("JX_PutDiaryDefaults");
}

JX_EXPORT int32_t JX_GetBolus(int16_t* count, BOLUSREC* records, JX_HWND hwndProgress)
{
    SendProgress(hwndProgress);
    return RecallCounted("JX_GetBolus", "Bolus", count, records, sizeof(BOLUSREC), hwndProgress);
}

JX_EXPORT int32_t JX_GetTempBasal(int16_t* count, TEMPBASALREC* records, JX_HWND hwndProgress)
{
    SendProgress(hwndProgress);
    return RecallCounted("JX_GetTempBasal", "TempBasal", count, records, sizeof(TEMPBASALREC), hwndProgress);
}

JX_EXPORT int32_t JX_GetSqWaveBolus(int16_t* count, TEMPBASALREC* records, JX_HWND hwndProgress)
{
    SendProgress(hwndProgress);
    return RecallCounted("JX_GetSqWaveBolus", "SqWaveBolus", count, records, sizeof(TEMPBASALREC), hwndProgress);
}

#endif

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
