// Driver of the Halvex meters over their byte protocol: ENQ wake-up, CRC-16
// commands and blocks in acknowledged chunks. The meter's kind, read from its
// device information, decides model, capacity and which result memory holds
// which measured parameter.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "drivers/api/JxDriverApi.h"
#include "drivers/common/DriverRegistry.h"
#include "drivers/framedtext/FramedDriver.h"
#include "drivers/framedtext/LastError.h"
#include "drivers/framedtext/MeasurementSelection.h"
#include "drivers/common/ReferenceDate.h"
#include "drivers/framedtext/VelHVX32/HalvexCodec.h"
#include "drivers/framedtext/VelHVX32/HalvexLink.h"
#include "platform/sys/Clock.h"

using namespace beacon::framedtext;
using namespace beacon::halvex;

namespace {

const char kMeterName[] = "Halvex Dravo";
const char kFileName[] = "VelHVX32.dll";
const char kClsid[] = "{F60A77A0-52C7-11d2-AA93-0000C07BC9DC}";

// The state that all exports share. link keeps a reference to error, so error must be declared
// before it and the struct must not be copied or moved. info has kind 0, which no table row
// matches, until a meter has been identified.
struct Halvex {
    LastError error;
    HalvexLink link{error};
    DeviceInfo info;
    std::vector<uint8_t> parameterSet; // as read, written back whole
    bool parameterSetRead = false;
};

// Built on the first call and kept until the library ends. Nothing locks it during use, so exports
// must be called one at a time.
Halvex& meter()
{
    static Halvex instance;
    return instance;
}

// Null before a successful JX_GetMtrOnline and for a kind the table lacks, so each caller has to
// handle null.
const KindInfo* kind() { return kindInfo(meter().info.kind); }

int32_t noResponse()
{
    recordNoResponse(meter().error);
    return 1;
}

int32_t notInMeter()
{
    recordNotInMeter(meter().error, true);
    return 1;
}

// The window value is really the address of a JX_PROGRESSSINK; 0 means the caller wants no
// progress.
void progress(JX_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (!window) return;
    const auto* sink = reinterpret_cast<const JX_PROGRESSSINK*>(window);
    if (sink->send) sink->send(sink->context, message, wParam, lParam);
}

void startProgress(JX_HWND window)
{
    // The upper end, 320, sits in the upper 16 bits and the lower end, 0, in the lower 16.
    progress(window, JX_PBM_SETRANGE, 0, static_cast<intptr_t>(kMaxRecords) << 16);
    progress(window, JX_PBM_SETPOS, 0, 0);
}

char digit(int memory) { return static_cast<char>('0' + memory); }

// The set begins with hour, minute, day, month, years since 1996, format and language, followed by
// four bytes of packed patient number. These are the 11 bytes of kSetMin, so once the length test
// has passed, the fixed indexes used on the set are in range. A failed or short answer leaves the
// kept copy as it was.
bool readParameterSet()
{
    Halvex& m = meter();
    std::vector<uint8_t> payload;
    if (!m.link.ask('P', 'S', kInfoCapacity, payload)) return false;
    if (payload.size() < kSetMin) {
        recordNoResponse(m.error);
        return false;
    }
    m.parameterSet = std::move(payload);
    m.parameterSetRead = true;
    return true;
}

// A whole number of exactly `width` digits.
std::optional<int> digits(const char* text, size_t at, size_t width)
{
    int value = 0;
    const char* begin = text + at;
    const auto [end, ec] = std::from_chars(begin, begin + width, value);
    // from_chars accepts a minus sign, so "-123" would otherwise pass as four digits. The callers
    // compare the text's length first, which keeps begin + width inside it.
    if (ec != std::errc() || end != begin + width || *begin == '-' || *begin == '+') return std::nullopt;
    return value;
}

// SUB "TD" with hour, minute, day, month and year from the parameter set,
// the item's own fields replaced.
int32_t putDateOrTime(int16_t item, const char* value)
{
    Halvex& m = meter();
    const size_t size = std::strlen(value);
    std::optional<int> a, b, c;
    bool ok = false;
    if (item == SI_DATE && size == 8) {
        a = digits(value, 0, 4), b = digits(value, 4, 2), c = digits(value, 6, 2);
        using namespace std::chrono;
        // The year is sent as one byte counted from 1996, hence the upper limit of 1996 + 255 =
        // 2251.
        ok = a && b && c &&
             year_month_day{year{*a}, month{static_cast<unsigned>(*b)}, day{static_cast<unsigned>(*c)}}.ok() &&
             *a >= kFirstYear && *a <= kFirstYear + 255;
    } else if (item == SI_TIME && size == 6) {
        a = digits(value, 0, 2), b = digits(value, 2, 2), c = digits(value, 4, 2);
        // Seconds must be valid but are not sent, as the command has no field for them.
        ok = a && b && c && *a < 24 && *b < 60 && *c < 60;
    }
    if (!ok) {
        recordInvalidParameter(m.error);
        return 1;
    }
    // Reads the set again even when a copy is kept: setting the date sends the hour and minute
    // along, and setting the time sends the date, so those fields must be current. The value has
    // been checked by now, so a bad one causes no traffic.
    if (!readParameterSet()) return 1;
    std::vector<uint8_t> td(m.parameterSet.begin(), m.parameterSet.begin() + 5);
    if (item == SI_DATE) {
        // 20240315 is sent as day 15, month 3 and year 2024 - 1996 = 28.
        td[2] = static_cast<uint8_t>(*c);
        td[3] = static_cast<uint8_t>(*b);
        td[4] = static_cast<uint8_t>(*a - kFirstYear);
    } else {
        td[0] = static_cast<uint8_t>(*a);
        td[1] = static_cast<uint8_t>(*b);
    }
    return m.link.write('T', 'D', td) ? 0 : 1;
}

// Date format and time format share byte 5 of the set, so writing either item changes both. "1" is
// stored as 1 and "2" as 0, which JX_GetMtrSetup turns back into the same texts.
int32_t putFormat(const char* value)
{
    Halvex& m = meter();
    if (std::strcmp(value, "1") != 0 && std::strcmp(value, "2") != 0) {
        recordInvalidParameter(m.error);
        return 1;
    }
    // The whole set goes back to the meter, clock bytes included, so it is read just before; an
    // older copy would return an old time.
    if (!readParameterSet()) return 1;
    m.parameterSet[5] = value[0] == '1' ? 1 : 0;
    return m.link.write('P', 'S', m.parameterSet) ? 0 : 1;
}

int32_t putPatientId(const char* value)
{
    Halvex& m = meter();
    long id = -1;
    const char* end = value + std::strlen(value);
    const auto [stop, ec] = std::from_chars(value, end, id);
    std::vector<uint8_t> ui(4);
    char text[16] = {};
    // An empty text fails in from_chars, and trailing characters leave stop short of end. The
    // upper limit is the largest number with eight digits.
    if (ec != std::errc() || stop != end || id < 0 || id > 99'999'999) {
        recordInvalidParameter(m.error);
        return 1;
    }
    // Padding to eight digits is what packDigits demands: 42 becomes "00000042" and then the bytes
    // 00 00 00 42.
    std::snprintf(text, sizeof text, "%08ld", id);
    packDigits(text, ui.data());
    return m.link.write('U', 'I', ui) ? 0 : 1;
}

// Start of the parameter-entry exports: the last error cleared, then class 5
// number 106 for entries too small to hold.
bool beginEntries(int16_t entrySize, const void* entries)
{
    Halvex& m = meter();
    m.error.clear();
    // entrySize is the caller's distance between two entries and may be larger than the structure
    // copied; bytes beyond the structure are left alone.
    if (entrySize >= 10 && entries) return true;
    recordArgumentSize(m.error);
    return false;
}

// A CAN command, so true means that the meter has also sent the DC1 ending the deletion.
bool deleteMemory(int memory) { return meter().link.command(kCan, 'D', digit(memory)); }

} // namespace

// Results and the earlier device information are emptied first, so after a failure the caller
// holds empty names and kind() is null. On success the port stays open for the other exports until
// JX_SetMtrOffline. A kind missing from the table still counts as online.
JX_EXPORT int32_t JX_GetMtrOnline(char* driverName, int16_t comPort, char* meterName)
{
    Halvex& m = meter();
    m.error.clear();
    copyText(driverName, JX_NAME_SIZE, "");
    copyText(meterName, JX_NAME_SIZE, "");
    m.info = DeviceInfo{};
    std::vector<uint8_t> payload;
    std::optional<DeviceInfo> info;
    // open records no error, and ask or a short answer may leave different ones; the branch below
    // gives them all the same "no response".
    if (m.link.open(comPort) && m.link.ask('D', 'I', kInfoCapacity, payload)) info = parseDeviceInfo(payload);
    if (!info) {
        // Whatever answered (a meter of another family echoing the command
        // reads as an oversized block), no Halvex meter is online.
        m.link.close();
        return noResponse();
    }
    m.info = *info;
    copyText(driverName, JX_NAME_SIZE, kFileName);
    copyText(meterName, JX_NAME_SIZE, kMeterName);
    return 0;
}

JX_EXPORT int32_t JX_SetMtrOffline(void)
{
    Halvex& m = meter();
    // The result of the sign-off is ignored and the error cleared afterwards, so going offline
    // succeeds even when the meter is silent or was never connected.
    if (m.link.isOpen()) m.link.command(kCan, 'T', 'O');
    m.link.close();
    m.error.clear();
    return 0;
}

// Answers from the device information read at connect and from fixed values, with no traffic. For
// a kind without a table row the model, capacity and parameter count are empty texts, still with
// result 0.
JX_EXPORT int32_t JX_GetMtrConfig(int16_t item, char* result)
{
    Halvex& m = meter();
    m.error.clear();
    copyText(result, JX_TEXT_BUFFER_SIZE, "");
    const KindInfo* k = kind();
    switch (item) {
    case CI_SWVERSION: copyText(result, JX_TEXT_BUFFER_SIZE, m.info.version); return 0;
    case CI_HWVERSION: return notInMeter();
    case CI_SERIALNUM: copyText(result, JX_TEXT_BUFFER_SIZE, m.info.serial); return 0;
    case CI_MODELNUM: copyText(result, JX_TEXT_BUFFER_SIZE, k ? k->model : ""); return 0;
    case CI_MAXRECORDS: copyText(result, JX_TEXT_BUFFER_SIZE, k ? k->maxRecords : ""); return 0;
    case CI_PARAMETERS: copyText(result, JX_TEXT_BUFFER_SIZE, k ? k->parameters : ""); return 0;
    case CI_TRANSMITTIME: copyText(result, JX_TEXT_BUFFER_SIZE, "10"); return 0;
    case CI_CLSID: copyText(result, JX_TEXT_BUFFER_SIZE, kClsid); return 0;
    default: recordNotInDll(m.error); return 1;
    }
}

JX_EXPORT int32_t JX_GetMtrSetup(int16_t item, char* result)
{
    Halvex& m = meter();
    m.error.clear();
    copyText(result, JX_TEXT_BUFFER_SIZE, "");
    // Relies on the item numbers from SI_UNITS to SI_HYPOTHRESHOLD being consecutive. These items
    // are reported as absent from the meter, while other unknown numbers are reported as absent
    // from the driver.
    if (item >= SI_UNITS && item <= SI_HYPOTHRESHOLD) return notInMeter();
    const bool known = item == SI_DATE || item == SI_TIME || item == SI_LANGUAGE || item == SI_DATEFORMAT ||
                       item == SI_TIMEFORMAT || item == SI_PATIENTID;
    if (!known) {
        recordNotInDll(m.error);
        return 1;
    }
    // The first item asked for reads the whole set, and later ones are served from the kept copy.
    // The date, time and format writers read it again before they send.
    if (!m.parameterSetRead && !readParameterSet()) return 1;
    const std::vector<uint8_t>& ps = m.parameterSet;
    char text[32] = {};
    switch (item) {
    case SI_DATE: {
        // A year byte of 0 is replaced by the PC's current year; 28 gives 1996 + 28 = 2024.
        const int year = ps[4] ? kFirstYear + ps[4] : platform::sys::GetLocalTime().wYear;
        std::snprintf(text, sizeof text, "%04d%02d%02d", year, ps[3], ps[2]);
        break;
    }
    case SI_TIME: std::snprintf(text, sizeof text, "%02d%02d00", ps[0], ps[1]); break;
    case SI_LANGUAGE: std::snprintf(text, sizeof text, "%d", ps[6]); break;
    case SI_DATEFORMAT:
    case SI_TIMEFORMAT: std::snprintf(text, sizeof text, "%s", ps[5] ? "1" : "2"); break;
    // Only the patient number can arrive here, since the test for known items has turned away the
    // rest.
    default: std::snprintf(text, sizeof text, "%s", unpackDigits(&ps[7], 4).c_str()); break;
    }
    copyText(result, JX_TEXT_BUFFER_SIZE, text);
    return 0;
}

JX_EXPORT int32_t JX_PutMtrSetup(int16_t item, const char* value)
{
    Halvex& m = meter();
    m.error.clear();
    if (item >= SI_UNITS && item <= SI_HYPOTHRESHOLD) return notInMeter();
    // The language is missing on purpose of this list's use: it can be read but a write is
    // answered as not in the driver.
    const bool known = item == SI_DATE || item == SI_TIME || item == SI_DATEFORMAT || item == SI_TIMEFORMAT ||
                       item == SI_PATIENTID;
    if (!known) {
        recordNotInDll(m.error);
        return 1;
    }
    // Must come before the helpers, which measure or compare the text without testing for null.
    if (!value) {
        recordInvalidParameter(m.error);
        return 1;
    }
    if (item == SI_DATE || item == SI_TIME) return putDateOrTime(item, value);
    if (item == SI_PATIENTID) return putPatientId(value);
    return putFormat(value);
}

JX_EXPORT int32_t JX_ResetMtr(int16_t item)
{
    Halvex& m = meter();
    m.error.clear();
    switch (item) {
    case RI_MEMORY: {
        static constexpr int kOrder[] = {0, 2, 1};
        const KindInfo* k = kind();
        bool all = k != nullptr;
        // The deletion stands before && all, so a failure in one memory does not keep the others
        // from being cleared. Memories beyond memoryCount are skipped: a kind with one memory gets
        // only digit 0. Without a known kind nothing is sent and the call fails.
        for (int memory : kOrder)
            if (k && memory < k->memoryCount) all = deleteMemory(memory) && all;
        if (all) return 0;
        return noResponse();
    }
    // Clearing the last error at the start was the whole job.
    case RI_ERROR: return 0;
    case RI_COMPLETE:
        // When this fails, the "no response" recorded by the link is replaced by the communication
        // error below.
        if (m.link.command(kCan, 'R', 'S')) return 0;
        m.error.record(EC_COMMS, JX_ERR_COMMS_ERROR, JX_TEXT_COMMS_ERROR);
        return 1;
    case RI_DEFAULTS: return notInMeter();
    default: recordNotInDll(m.error); return 1;
    }
}

JX_EXPORT int32_t JX_SetPower(int16_t item)
{
    Halvex& m = meter();
    m.error.clear();
    if (item == PI_OFF) return JX_SetMtrOffline();
    if (item == PI_ON || item == PI_REDUCED) return notInMeter();
    recordNotInDll(m.error);
    return 1;
}

// count is the room in records on entry and the number delivered on return. The one memory holding
// the parameter is read whole, decoded, then sorted and cut down by selectMeasurements. On failure
// count and records keep what the caller put there.
JX_EXPORT int32_t JX_GetMeasData(int16_t parameterId, int16_t* count, int16_t* days, MEASUREMENTREC* records,
                                 int16_t mealFactor, JX_HWND hwndProgress, int32_t flags)
{
    Halvex& m = meter();
    m.error.clear();
    // Null records are accepted with a count of 0; the memory is then still read, but nothing is
    // copied.
    if (!count || *count < 0 || (*count > 0 && !records)) {
        recordInvalidParameter(m.error);
        return 1;
    }
    const size_t wanted = std::min<size_t>(static_cast<size_t>(*count), kMaxRecords);
    startProgress(hwndProgress);
    const beacon::drivers::ReferenceDate reference =
        beacon::drivers::ReferenceDate::now(beacon::drivers::timeDelayHours());
    const KindInfo* k = kind();
    const int memory = k ? memoryOf(*k, parameterId) : -1;
    if (memory < 0) {
        recordInvalidParameter(m.error);
        return 1;
    }
    std::vector<uint8_t> payload;
    // Set only for this exchange and removed right after, failed or not, so later commands do not
    // call a sink whose owner may be gone.
    m.link.setProgress(hwndProgress);
    const bool read = m.link.ask('P', digit(memory), kMemoryCapacity, payload);
    m.link.setProgress(0);
    if (!read) return 1;
    // Bytes after the last whole record are ignored: 20 bytes hold two records.
    const size_t stored = std::min(payload.size() / kRecordSize, kMaxRecords);
    std::vector<MEASUREMENTREC> list;
    list.reserve(stored);
    for (size_t i = 0; i < stored; ++i)
        list.push_back(decodeRecord(&payload[i * kRecordSize], m.info.kind, parameterId, mealFactor, reference));
    progress(hwndProgress, JX_PBM_STEPIT, 0, 0);
    selectMeasurements(list, (flags & FF_SORTMEAS) != 0, wanted, days ? *days : -1);
    // The list has been cut to at most wanted records, which is no more than the caller's count,
    // so the copy fits. The test for an empty list also covers null records.
    if (!list.empty()) std::memcpy(records, list.data(), list.size() * sizeof(MEASUREMENTREC));
    *count = static_cast<int16_t>(list.size());
    return 0;
}

JX_EXPORT int32_t JX_PutMeasData(int16_t parameterId, int16_t count, MEASUREMENTREC* records, int16_t mealFactor,
                                 JX_HWND hwndProgress)
{
    Halvex& m = meter();
    m.error.clear();
    startProgress(hwndProgress);
    const KindInfo* k = kind();
    const int memory = k ? memoryOf(*k, parameterId) : -1;
    if (memory < 0) return notInMeter();
    int16_t capacity = 0;
    // Stays 0 when no entry names the parameter, and then any count is refused.
    for (int i = 0; i < k->entryCount; ++i)
        if (k->entries[i].sParameterId == parameterId) capacity = k->entries[i].sMaxRecords;
    if (count < 1 || count > capacity || !records) {
        recordInvalidParameter(m.error);
        return 1;
    }
    // The block is complete before the link is used, so a single refused record means that nothing
    // is sent. Three records go out in the order 2, 1, 0.
    std::vector<uint8_t> payload(static_cast<size_t>(count) * kRecordSize);
    for (int16_t i = 0; i < count; ++i) {
        if (recordProblem(records[i])) {
            recordInvalidParameter(m.error);
            return 1;
        }
        // The block begins with the last record.
        encodeRecord(records[count - 1 - i], mealFactor, &payload[static_cast<size_t>(i) * kRecordSize]);
    }
    m.link.setProgress(hwndProgress);
    const bool sent = m.link.write('P', digit(memory), payload);
    m.link.setProgress(0);
    if (!sent) return 1;
    progress(hwndProgress, JX_PBM_STEPIT, 0, 0);
    return 0;
}

JX_EXPORT int32_t JX_DeleteParameterData(int16_t parameterId)
{
    Halvex& m = meter();
    m.error.clear();
    const KindInfo* k = kind();
    const int memory = k ? memoryOf(*k, parameterId) : -1;
    // A parameter the meter has no memory for counts as already deleted, so this succeeds without
    // traffic.
    if (memory < 0) return 0;
    return deleteMemory(memory) ? 0 : 1;
}

JX_EXPORT int32_t JX_GetParameterConfig(int16_t entrySize, PARAMETERINFO* entries)
{
    if (!beginEntries(entrySize, entries)) return 1;
    const KindInfo* k = kind();
    // Steps in bytes by the caller's entrySize, as ordinary indexing would step by the structure's
    // own size. The caller needs room for entryCount entries; CI_PARAMETERS gives that number as
    // text. Without a known kind nothing is written and the result is still 0.
    auto* bytes = reinterpret_cast<unsigned char*>(entries);
    for (int i = 0; k && i < k->entryCount; ++i)
        std::memcpy(bytes + static_cast<size_t>(i) * static_cast<size_t>(entrySize), &k->entries[i],
                    sizeof(PARAMETERINFO));
    return 0;
}

JX_EXPORT int32_t JX_GetParameterSetup(int16_t entrySize, PARAMETERSETUPINFO* entries)
{
    Halvex& m = meter();
    if (!beginEntries(entrySize, entries)) return 1;
    const KindInfo* k = kind();
    auto* bytes = reinterpret_cast<unsigned char*>(entries);
    // Entries follow the memory order, which for kind 1 differs from that of
    // JX_GetParameterConfig. Each takes one exchange, so entries already written remain when a
    // later one fails.
    for (int memory = 0; k && memory < k->memoryCount; ++memory) {
        std::vector<uint8_t> answer;
        // A count the meter does not give fails the call rather than report -1 records.
        if (!m.link.ask('N', digit(memory), kCountCapacity, answer)) return 1;
        if (answer.size() < kCountMin) return noResponse();
        // The count arrives low byte first: 2C 01 is 300.
        const PARAMETERSETUPINFO entry{10, k->memory[memory], 0, 0, static_cast<int16_t>(answer[0] | answer[1] << 8)};
        std::memcpy(bytes + static_cast<size_t>(memory) * static_cast<size_t>(entrySize), &entry, sizeof entry);
    }
    return 0;
}

// Ignores its arguments, which lets the three exports below pass a null pointer.
JX_EXPORT int32_t JX_PutParameterSetup(int16_t, PARAMETERSETUPINFO*)
{
    meter().error.clear();
    return notInMeter();
}
JX_EXPORT int32_t JX_PutCorrectionPlan(void) { return JX_PutParameterSetup(0, nullptr); }
JX_EXPORT int32_t JX_PutPumpProfile(void) { return JX_PutParameterSetup(0, nullptr); }
JX_EXPORT int32_t JX_PutTherapyPlan(void) { return JX_PutParameterSetup(0, nullptr); }

// Does not clear the error, unlike the exports that talk to the meter, so it can be read
// repeatedly after a failed call.
JX_EXPORT int32_t JX_ErrorCode(ERRORREC* record)
{
    if (record) *record = meter().error.rec();
    return 0;
}

JX_EXPORT int32_t JX_GetErrorMsg(char* message)
{
    copyText(message, JX_ERROR_TEXT_SIZE, meter().error.text());
    return 0;
}

JX_EXPORT int32_t JX_GetKey(int32_t* value, char* identification)
{
    // Leaves the last error as it stands.
    uint32_t installationKey = 0;
    if (!beacon::drivers::driverKey(installationKey)) return 1;
    // value is both input and output: the caller's number goes into the answer that then replaces
    // it. When no driver key is available, the call has returned before writing anything.
    if (value) *value = JxKeyAnswer(*value, installationKey);
    copyText(identification, JX_TEXT_BUFFER_SIZE, std::string("Halvex meter family, driver ") + kFileName);
    return 0;
}
